// SPDX-License-Identifier: MIT
#include "run/play_flow.h"

#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/regular_file.h"
#include "profile/game_command_line.h"
#include "settings/folders.h"
#include "settings/ini.h"

namespace zephr {
namespace {

constexpr const char* kTitle = "Quorvex";

// The data folder as the game must see it. The game runs inside that folder, so a relative
// QUORVEX_HOME would otherwise name the log file and every path on the game's command line
// relative to the folder itself (home/home/logs/game.log) and the start would fail.
std::filesystem::path game_data_folder() {
    std::filesystem::path folder = data_folder_path();
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    return ec ? folder : absolute;
}

// Creates the folders a run writes into; errors show up as the start's failure.
void make_run_folders(const GameProfile& profile, const std::filesystem::path& data_folder) {
    std::error_code ec;
    if (profile.uses_saves_folder) std::filesystem::create_directories(data_folder / "saves", ec);
    std::filesystem::create_directories(data_folder / "logs", ec);
}

// Under --play there may be no display for the box; the text then goes to standard error,
// so the reason for the exit status is not lost.
void show_message(SDL_MessageBoxFlags flags, const char* text) {
    if (!SDL_ShowSimpleMessageBox(flags, kTitle, text, nullptr))
        std::fprintf(stderr, "%s: %s\n", kTitle, text);
}

}  // namespace

namespace {

// SDL gives the folder with a trailing slash; sentences read better without it.
std::string without_final_slash(const std::filesystem::path& folder) {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::filesystem::path local_game_folder(const std::filesystem::path& base_folder) {
    constexpr std::string_view kPackaged = "/usr/lib/quorvex";
    const std::string folder = without_final_slash(base_folder);
    if (folder.size() < kPackaged.size() ||
        folder.compare(folder.size() - kPackaged.size(), kPackaged.size(), kPackaged) != 0)
        return {};
    return folder.substr(0, folder.size() - kPackaged.size()) + "/usr/local/lib/quorvex";
}

std::string game_program_missing_text(const std::filesystem::path& base_folder) {
    const std::string folder = without_final_slash(base_folder);
    const std::filesystem::path local = local_game_folder(base_folder);
    if (local.empty())
        return "The game program wasn't found in " + folder +
               ". Put quorvex_app (or quorvex) there.";
    return "The game program wasn't found in " + folder + " or " + local.string() +
           ". Put quorvex_app (or quorvex) in " + local.string() + ".";
}

GameProgramNames game_program_names(const std::filesystem::path& base_folder) {
    GameProgramNames names{base_folder / "quorvex_app", base_folder / "quorvex", {}, {},
                           game_program_missing_text(base_folder)};
    const std::filesystem::path local = local_game_folder(base_folder);
    if (!local.empty()) {
        names.local_preferred = local / "quorvex_app";
        names.local_fallback = local / "quorvex";
    }
    return names;
}

std::filesystem::path game_program_path(const GameProgramNames& names) {
    if (any_file_at(names.preferred)) return names.preferred;
    if (!names.local_preferred.empty()) {
        // The launcher's own folder first, under either name: a packaged game program there
        // is not overridden by one the administrator put aside.
        if (any_file_at(names.fallback)) return names.fallback;
        if (any_file_at(names.local_preferred)) return names.local_preferred;
        if (any_file_at(names.local_fallback)) return names.local_fallback;
    }
    return names.fallback;
}

std::filesystem::path game_program_path() {
    return game_program_path(game_program_names(base_folder_path()));
}

bool game_program_present(const GameProgramNames& names) {
    if (game_program_exists(names.preferred) || game_program_exists(names.fallback)) return true;
    return !names.local_preferred.empty() && (game_program_exists(names.local_preferred) ||
                                              game_program_exists(names.local_fallback));
}

bool game_program_exists(const std::filesystem::path& program) { return any_file_at(program); }

bool start_game(GameProcess& game, const Ini& launcher_settings, std::string& error,
                const std::function<void()>& before_spawn) {
    const std::filesystem::path data_folder = game_data_folder();
    make_run_folders(game_profile(), data_folder);
    if (before_spawn) before_spawn();
    const std::filesystem::path log_file = data_folder / "logs" / "game.log";
    const std::vector<std::string> args = arguments_for(launcher_settings, data_folder);
    return game.start(game_program_path(), args, data_folder, error, log_file);
}

int direct_play() {
    const GameProfile& profile = game_profile();
    Ini launcher_settings(game_data_folder() / "launcher.ini");
    launcher_settings.load();

    if (profile.has_rom_set) {
        std::string rom = launcher_settings.get("game", profile.rom_key);
        if (profile.check(rom).status == 2) {
            show_message(SDL_MESSAGEBOX_INFORMATION, profile.not_set_up_text);
            return 1;
        }
    }

    // The launcher's folder is where a packaged game program goes too (a link to the launcher
    // leads there), so the message names it rather than a bare error number.
    const GameProgramNames names = game_program_names(base_folder_path());
    if (!game_program_present(names)) {
        show_message(SDL_MESSAGEBOX_ERROR, names.missing_text.c_str());
        return 1;
    }

    GameProcess game;
    std::string error;
    if (!start_game(game, launcher_settings, error, {})) {
        show_message(SDL_MESSAGEBOX_ERROR, error.c_str());
        return 1;
    }
    while (game.running()) SDL_Delay(100);
    // A game ended by a signal reports -1; as a process exit status that is 255.
    int32_t code = game.exit_code();
    return code < 0 ? 255 : code;
}

}  // namespace zephr
