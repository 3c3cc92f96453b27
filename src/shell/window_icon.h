// SPDX-License-Identifier: MIT
// The window's own icon, for window managers and docks that take it from the window rather
// than from the desktop entry.
#pragma once

#include <SDL3/SDL_video.h>

namespace zephr {

// Sets the launcher's icon on the window; false (and the window keeps none) when it cannot.
bool set_window_icon(SDL_Window* window);

}  // namespace zephr
