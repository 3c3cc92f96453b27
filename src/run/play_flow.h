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
// can look for the program every frame without building paths. A launcher installed in
// .../usr/lib/quorvex (the Debian package's folder, which dpkg owns) also looks in
// .../usr/local/lib/quorvex, where an administrator's own game program belongs.
struct GameProgramNames {
    std::filesystem::path preferred;  // quorvex_app
    std::filesystem::path fallback;   // quorvex
    std::filesystem::path local_preferred;  // empty unless there is a local folder
    std::filesystem::path local_fallback;
    // What to say when none is there: the folders searched and where to put the program.
    std::string missing_text;
};
GameProgramNames game_program_names(const std::filesystem::path& base_folder);

// The administrator's folder for a launcher in `base_folder`: .../usr/local/lib/quorvex for
// .../usr/lib/quorvex (with or without a final slash), else empty.
std::filesystem::path local_game_folder(const std::filesystem::path& base_folder);

// "The game program wasn't found in FOLDER. Put quorvex_app (or quorvex) there.", with the
// folder as the launcher found it (through any link to the launcher); with a local folder,
// "...wasn't found in FOLDER or LOCAL. Put quorvex_app (or quorvex) in LOCAL."
std::string game_program_missing_text(const std::filesystem::path& base_folder);

// The game program to start: the first name anything is at, in the launcher's folder (both
// names) and then the local folder; else the fallback.
std::filesystem::path game_program_path(const GameProgramNames& names);
// The same for the launcher's own folder, for callers that hold no names.
std::filesystem::path game_program_path();

// Whether the game program is there under any name: one status query when it has the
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
