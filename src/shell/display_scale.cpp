// SPDX-License-Identifier: MIT
#include "shell/display_scale.h"

#include <SDL3/SDL.h>

#include <cstring>

#include "shell/window_fit.h"

namespace zephr {

bool work_area_known() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !(driver && std::strcmp(driver, "wayland") == 0);
}

SDL_Rect usable_bounds(SDL_DisplayID display) {
    SDL_Rect usable{};
    if (!SDL_GetDisplayUsableBounds(display, &usable)) usable = SDL_Rect{};
    return usable;
}

float display_pixel_density(SDL_DisplayID display) {
    const SDL_DisplayMode* mode = SDL_GetDesktopDisplayMode(display);
    return mode && mode->pixel_density > 0 ? mode->pixel_density : 1.0f;
}

// SDL gives a display's content scale in window coordinates already (on Wayland the density
// is in its desktop mode instead); only a window's display scale holds both.
float display_content_scale(SDL_DisplayID display) {
    return content_scale(SDL_GetDisplayContentScale(display), 1.0f);
}

float window_content_scale(SDL_Window* window) {
    return content_scale(SDL_GetWindowDisplayScale(window), SDL_GetWindowPixelDensity(window));
}

}  // namespace zephr
