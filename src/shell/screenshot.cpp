// SPDX-License-Identifier: MIT
#include "shell/screenshot.h"

#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_version.h>

#if !SDL_VERSION_ATLEAST(3, 4, 0)
#include <SDL3/SDL_error.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace zephr {
namespace {

bool write_png(SDL_Surface* surface, const char* path) {
#if SDL_VERSION_ATLEAST(3, 4, 0)
    return SDL_SavePNG(surface, path);
#else
    // SDL before 3.4 writes no PNG; libpng does, from RGBA rows.
    SDL_Surface* rgba = SDL_ConvertSurface(surface, SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return false;
    bool ok = false;
    FILE* file = std::fopen(path, "wb");
    if (!file) SDL_SetError("%s", std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (file && png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h),
                     8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < rgba->h; ++y)
            png_write_row(png, static_cast<png_const_bytep>(rgba->pixels) + y * rgba->pitch);
        png_write_end(png, nullptr);
        ok = true;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file && std::fclose(file) != 0) ok = false;
    SDL_DestroySurface(rgba);
    return ok;
#endif
}

}  // namespace

bool save_render_target_png(SDL_Renderer* renderer, const char* path) {
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    if (!surface) return false;
    bool ok = write_png(surface, path);
    SDL_DestroySurface(surface);
    return ok;
}

}  // namespace zephr
