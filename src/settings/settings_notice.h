// SPDX-License-Identifier: MIT
// What a page says about the settings file it writes, when there is something to say.
#pragma once

#include <cstddef>

namespace zephr {

class Ini;

// The one line for `settings` into `out`: that the file could not be read whole, so changes
// are not saved to it, or else that the last save failed and why, and where a save left the
// file perhaps damaged, where its old text was put. False, with `out` empty,
// when the file was read whole and the last save (if any) succeeded.
bool settings_notice(const Ini& settings, char* out, size_t size);

}  // namespace zephr
