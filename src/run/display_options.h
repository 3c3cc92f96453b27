// The game's display options as launcher.ini stores them (section "video", one key per
// option), with their chains of requirements.
#pragma once

#include <vector>

#include "profile/game_profile.h"

namespace zephr {

class Ini;

// Whether the option counts as on: its stored value (or its default), and off whenever an
// option it requires, along the whole chain, is off. Unknown names are off.
bool display_option_on(const std::vector<ProfileOption>& options, const Ini& launcher_settings,
                       const char* name);

// Stores the switch's new value; turning an option on also stores "1" for the option it
// requires, turning it off stores "0" for every option that requires it. Does not save.
void switch_display_option(const std::vector<ProfileOption>& options, Ini& launcher_settings,
                           const char* name, bool on);

}  // namespace zephr
