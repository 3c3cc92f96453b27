// SPDX-License-Identifier: MIT
// The Play button: the shared start, with the window's own settings saved first so the game
// reads what the user has just chosen.
#include "run/game_run_state.h"
#include "run/play_flow.h"
#include "shell/app.h"

namespace zephr {

void App::play() {
    GameRunState& run = *game_run;
    run.start_error.clear();
    start_game(run.game_process, launcher_settings, run.start_error, [this] { game_settings.save(); });
}

}  // namespace zephr
