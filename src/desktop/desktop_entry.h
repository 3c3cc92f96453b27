// SPDX-License-Identifier: MIT
// The text of the desktop entries and of the Steam link, built from strings only: no file,
// no environment, no SDL. The files and the commands around them are in desktop_entries.h
// and steam.h.
#pragma once

#include <string>
#include <string_view>

namespace zephr {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF):
// a desktop entry must be, and a path in it that is not cannot be read back.
bool valid_utf8(std::string_view text);

// `value` as an entry's value: `\` doubled, everything else as it is. False when no entry
// can carry it (a line break or another control character, or bytes that are not UTF-8);
// `out` is then left alone.
bool escape_entry_value(std::string_view value, std::string& out);

// `path` as one quoted argument of an Exec= line: between double quotes, with `"`, `` ` ``,
// `$` and `\` escaped by a backslash, `%` doubled, and the value's own escaping of `\` on
// top, so that a desktop reads back exactly `path`. A path free of those characters comes
// out as `"` + path + `"`. False, leaving `out` alone, when escape_entry_value refuses it.
bool quote_exec_argument(std::string_view path, std::string& out);

// The launcher's application identifier, given to SDL: it is the class of the launcher's window
// (X11) and its app id (Wayland), so a desktop entry that names it in StartupWMClass is the one
// a dock shows for the window. The installed desktop entry and icon carry it as their name.
inline constexpr const char* kLauncherAppId = "org.quorvex.launcher";

// One desktop entry, byte for byte; the Icon= line only when `icon` is not empty and the
// StartupWMClass= line last, only when `window_class` is not empty. The fields are written as
// given: `exec` and `icon` come already escaped.
std::string desktop_entry_text(std::string_view name, std::string_view comment,
                               std::string_view exec, std::string_view icon,
                               std::string_view window_class = {});

// "steam://addnonsteamgame/" + `path` with every byte but ASCII letters, digits and "-._~"
// written as %XX (upper-case hexadecimal).
std::string steam_link(std::string_view path);

// The last component of `path`; empty when it ends in "/" or is empty.
std::string last_path_component(std::string_view path);

}  // namespace zephr
