#include "profile/game_command_line.h"

#include <cstring>

#include "settings/ini.h"

namespace zephr {

std::vector<std::string> build_args(const ArgsRequest& request) {
    std::vector<std::string> args = {
        "--rom",      request.rom_path,
        "--eeprom",   (request.data_folder / "saves" / "eeprom.bin").string(),
        "--settings", (request.data_folder / "settings.ini").string(),
    };
    if (request.option_on && request.option_on("fullscreen")) args.push_back("--fullscreen");
    return args;
}

bool option_on(const Ini& launcher_settings, const char* name) {
    const GameProfile& profile = game_profile();
    for (const ProfileOption& option : profile.options) {
        if (std::strcmp(option.name, name) != 0) continue;
        std::string stored = launcher_settings.get("video", option.name);
        bool on = option.default_on ? stored != "0" : stored == "1";
        if (!on) return false;
        if (!option.requires_option) return true;
        return option_on(launcher_settings, option.requires_option);
    }
    return false;
}

std::vector<std::string> arguments_for(const Ini& launcher_settings,
                                       const std::filesystem::path& data_folder) {
    const GameProfile& profile = game_profile();
    ArgsRequest request;
    request.rom_path = launcher_settings.get("game", profile.rom_key);
    request.data_folder = data_folder;
    request.option_on = [&launcher_settings](const char* name) {
        return option_on(launcher_settings, name);
    };
    std::vector<std::string> args = profile.build_args(request);
    if (profile.mute_option && launcher_settings.get("audio", "muted") == "1")
        args.push_back(profile.mute_option);
    return args;
}

}  // namespace zephr
