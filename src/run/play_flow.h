// SPDX-License-Identifier: MIT
// The road from the wish to play to the game's start, shared by the Play button and --play.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "run/game_process.h"

namespace zephr {

class Ini;

// The game program's two possible names in the launcher's folder, built once, so that a page
// can look for the program every frame without building paths.
struct GameProgramNames {
    std::filesystem::path preferred;  // quorvex_app
    std::filesystem::path fallback;   // quorvex
    // What to say when neither is there: the folder searched and what to put in it.
    std::string missing_text;
};
GameProgramNames game_program_names(const std::filesystem::path& base_folder);

// "The game program wasn't found in FOLDER. Put quorvex_app (or quorvex) there.", with the
// folder as the launcher found it (through any link to the launcher).
std::string game_program_missing_text(const std::filesystem::path& base_folder);

// The game program to start: the preferred name when anything is there, else the fallback.
std::filesystem::path game_program_path(const GameProgramNames& names);
// The same for the launcher's own folder, for callers that hold no names.
std::filesystem::path game_program_path();

// Whether the game program is there under either name: one status query when it has the
// preferred one. Allocates nothing.
bool game_program_present(const GameProgramNames& names);

// Starts the game as launcher.ini asks: makes the run folders in the data folder, calls
// `before_spawn` (may be empty) once they exist, then starts `game` in the data folder with
// its output in logs/game.log. False with `error` set when the start fails.
bool start_game(GameProcess& game, const Ini& launcher_settings, std::string& error,
                const std::function<void()>& before_spawn);

// Whether there is a file of any type at `program`; an error reading its status counts as
// none.
bool game_program_exists(const std::filesystem::path& program);

// --play: checks the stored set, starts the game without a window, waits for it and returns
// its exit status (255 after a signal), or 1 with a message box when it cannot start.
int direct_play();

}  // namespace zephr
