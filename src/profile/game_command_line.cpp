// SPDX-License-Identifier: MIT
#include "profile/game_command_line.h"

#include <cstring>

#include "settings/ini.h"

namespace zephr {
namespace {

// The path the check used: relative paths are resolved against the working folder.
std::string absolute_rom_path(const std::string& stored) {
    if (stored.empty()) return stored;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(stored, ec);
    return ec ? stored : absolute.string();
}

}  // namespace

const ProfileOption* find_profile_option(const std::vector<ProfileOption>& options,
                                        const char* name) {
    for (const ProfileOption& option : options)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

std::vector<std::string> build_args(const ArgsRequest& request) {
    std::vector<std::string> args = {
        "--rom",      request.rom_path,
        "--eeprom",   (request.data_folder / "saves" / "eeprom.bin").string(),
        "--settings", (request.data_folder / "settings.ini").string(),
    };
    if (request.option_on && request.option_on("fullscreen")) args.push_back("--fullscreen");
    return args;
}

bool option_on(const std::vector<ProfileOption>& options, const Ini& launcher_settings,
               const char* name) {
    // The profile's requirements never form a cycle; the step bound keeps a faulty one finite.
    for (size_t steps = 0; name && steps <= options.size(); ++steps) {
        const ProfileOption* option = find_profile_option(options, name);
        if (!option) return false;
        const std::string stored = launcher_settings.get("video", option->name);
        if (!(option->default_on ? stored != "0" : stored == "1")) return false;
        name = option->requires_option;
        if (!name) return true;
    }
    return false;
}

std::vector<std::string> arguments_for(const GameProfile& profile, const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder) {
    ArgsRequest request;
    request.rom_path = absolute_rom_path(launcher_settings.get("game", profile.rom_key));
    request.data_folder = data_folder;
    request.option_on = [&profile, &launcher_settings](const char* name) {
        return option_on(profile.options, launcher_settings, name);
    };
    std::vector<std::string> args = profile.build_args(request);
    if (profile.mute_option && launcher_settings.get("audio", "muted") == "1")
        args.push_back(profile.mute_option);
    return args;
}

std::vector<std::string> arguments_for(const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder) {
    return arguments_for(game_profile(), launcher_settings, data_folder);
}

}  // namespace zephr
