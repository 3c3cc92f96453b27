// SPDX-License-Identifier: MIT
// What SDL says about the display, put in the window coordinates the interface is laid out in
// (see shell/window_fit.h).
#pragma once

#include <SDL3/SDL_video.h>

namespace zephr {

// False where SDL's usable bounds are the whole output (Wayland has no work area for clients).
bool work_area_known();
// The usable area in window coordinates; all 0 when SDL cannot tell.
SDL_Rect usable_bounds(SDL_DisplayID display);
// The display's pixels per window coordinate, before any window is on it.
float display_pixel_density(SDL_DisplayID display);
// The display's content scale in window coordinates, before any window is on it.
float display_content_scale(SDL_DisplayID display);
// The same for the display the window is on, as the window is told it.
float window_content_scale(SDL_Window* window);

}  // namespace zephr
