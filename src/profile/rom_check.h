// The ROM-set check: a complete set loader run to the end, whose images are thrown away.
#pragma once

#include <filesystem>
#include <string>

#include "profile/game_profile.h"

namespace zephr {

// The profile's check: status 0 with the set's name, or 2 with one sentence naming the fault.
CheckResult check_rom_set(const std::string& path);

// Looks for a usable folder named "rom" in `start` and the folders above it; empty when none.
std::string find_rom_set(const std::filesystem::path& start);

// --check: prints the check's message and returns 0 when usable, 2 when not.
int run_check_command(const std::string& path);

}  // namespace zephr
