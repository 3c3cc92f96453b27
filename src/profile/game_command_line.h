// SPDX-License-Identifier: MIT
// The game's command line, rebuilt from launcher.ini for every start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "profile/game_profile.h"

namespace zephr {

class Ini;

// The profile's argument builder: --rom, --eeprom, --settings, then --fullscreen.
std::vector<std::string> build_args(const ArgsRequest& request);

// The profile option of that name (exact comparison), or null.
const ProfileOption* find_profile_option(const std::vector<ProfileOption>& options,
                                        const char* name);

// Whether a display option counts as on: its stored value in section "video" (or its
// default), and off whenever an option it requires, along the whole chain, is off. Names
// that are no option are off. The Game page's switches and the command line both ask here.
bool option_on(const std::vector<ProfileOption>& options, const Ini& launcher_settings,
               const char* name);

// The game's arguments without the program name, mute switch included. A relative ROM-set
// path is made absolute against the working folder, where the check found it: the game runs
// inside the data folder and would look for it there.
std::vector<std::string> arguments_for(const GameProfile& profile, const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder);
std::vector<std::string> arguments_for(const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder);

}  // namespace zephr
