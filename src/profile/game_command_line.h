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

// Whether a display option counts as on, along its chain of requirements.
bool option_on(const Ini& launcher_settings, const char* name);

// The game's arguments without the program name, mute switch included.
std::vector<std::string> arguments_for(const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder);

}  // namespace zephr
