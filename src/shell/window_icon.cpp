// SPDX-License-Identifier: MIT
#include "shell/window_icon.h"

#include <SDL3/SDL_surface.h>
#include <png.h>

#include <cstring>

// The icon drawn for the desktop at build time, pulled into read-only data as the fonts are.
__asm__(".section .rodata\n.balign 16\n"
        ".global zephr_window_icon_start\nzephr_window_icon_start:\n"
        ".incbin \"" QUORVEX_WINDOW_ICON "\"\n"
        ".global zephr_window_icon_end\nzephr_window_icon_end:\n.previous\n");
extern "C" const unsigned char zephr_window_icon_start[], zephr_window_icon_end[];

namespace zephr {

bool set_window_icon(SDL_Window* window) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, zephr_window_icon_start,
                                          static_cast<size_t>(zephr_window_icon_end - zephr_window_icon_start)))
        return false;
    image.format = PNG_FORMAT_RGBA;
    // Our own file of a known small size; anything else is not ours.
    if (image.width == 0 || image.width > 512 || image.height == 0 || image.height > 512) {
        png_image_free(&image);
        return false;
    }
    SDL_Surface* surface = SDL_CreateSurface(static_cast<int>(image.width), static_cast<int>(image.height),
                                             SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        png_image_free(&image);
        return false;
    }
    bool ok = png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr) != 0 &&
              SDL_SetWindowIcon(window, surface);
    SDL_DestroySurface(surface);
    return ok;
}

}  // namespace zephr
