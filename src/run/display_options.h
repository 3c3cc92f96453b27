// SPDX-License-Identifier: MIT
// Switching the game's display options as launcher.ini stores them (section "video", one key
// per option); whether one counts as on is `option_on` of the game's command line.
#pragma once

#include <vector>

#include "profile/game_profile.h"

namespace zephr {

class Ini;

// Stores the switch's new value; turning an option on also stores "1" for the option it
// requires, turning it off stores "0" for every option that requires it. Does not save.
void switch_display_option(const std::vector<ProfileOption>& options, Ini& launcher_settings,
                           const char* name, bool on);

}  // namespace zephr
