// SPDX-License-Identifier: MIT
// The two desktop entries in the user's applications folder, one that plays straight away
// and one that opens the launcher, and the game's icon beside them under an AppImage. They
// are the first half of adding the game to Steam (steam.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zephr {

struct DesktopEntries {
    bool ok = false;
    std::string launcher;                   // the file both entries run
    std::filesystem::path game_entry;       // applications folder / quorvex.desktop
    std::filesystem::path launcher_entry;   // applications folder / quorvex-launcher.desktop
};

// The file the entries run: APPIMAGE when set and not empty, else the target of
// /proc/self/exe; empty when neither can be told.
std::string launcher_location();

// Writes both entries (the launcher's only after the game's) from HOME, APPIMAGE and
// APPDIR. On failure `message` is replaced by the sentence the user reads and nothing is
// written when the reason is known before writing; on success it is left alone.
DesktopEntries install_desktop_entries(std::string& message);

// Creates or empties `file` and writes one entry into it; `exec` and `icon` come escaped
// (desktop_entry.h), `icon` empty for none, `window_class` empty for none. True when the
// whole entry reached the file. Only a regular file of the user's with no second hard link is
// written: a symbolic link at the name (not followed), a FIFO or another user's file is
// refused and left as it is.
bool write_desktop_entry(const std::filesystem::path& file, std::string_view name,
                         std::string_view comment, std::string_view exec, std::string_view icon,
                         std::string_view window_class = {});

}  // namespace zephr
