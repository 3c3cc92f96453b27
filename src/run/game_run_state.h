// SPDX-License-Identifier: MIT
// The game's run as the App keeps it: where the game program is, the process that runs it,
// whether it ran at the last frame (its end reloads settings.ini) and why the last start
// failed.
#pragma once

#include <string>

#include "run/game_process.h"
#include "run/play_flow.h"

namespace zephr {

struct GameRunState {
    GameProgramNames game_program;  // built once from the App's base_folder
    GameProcess game_process;
    bool was_running = false;
    std::string start_error;
};

}  // namespace zephr
