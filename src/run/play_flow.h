// The road from the wish to play to the game's start: the Play button and --play.
#pragma once

#include <filesystem>

namespace zephr {

// The game program next to the launcher: quorvex_app, else quorvex.
std::filesystem::path game_program_path();

// --play: checks the stored set, starts the game without a window, waits for it and returns
// its exit status (255 after a signal), or 1 with a message box when it cannot start.
int direct_play();

}  // namespace zephr
