// SPDX-License-Identifier: MIT
#include "shell/screenshot.h"

#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_version.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <string_view>

#if SDL_VERSION_ATLEAST(3, 4, 0)
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_properties.h>
#else
#include <png.h>
#endif

#include "base/regular_file.h"

namespace zephr {
namespace {

// The picture goes only into a regular file: a FIFO or a device at the path would stop the
// window until something read it, and a final link is not followed.
int open_picture(const char* path) {
    const int fd = open_for_writing(path, kWriteCreate | kWriteEmptied, 0644);
    if (fd < 0) SDL_SetError("%s", error_reason(errno).c_str());
    return fd;
}

bool write_png(SDL_Surface* surface, const char* path) {
#if SDL_VERSION_ATLEAST(3, 4, 0)
    // SDL encodes into memory; the bytes then go through the checked descriptor.
    SDL_IOStream* memory = SDL_IOFromDynamicMem();
    if (!memory) return false;
    bool ok = SDL_SavePNG_IO(surface, memory, false);
    const Sint64 size = ok ? SDL_TellIO(memory) : -1;
    const void* bytes = SDL_GetPointerProperty(SDL_GetIOProperties(memory),
                                               SDL_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
    ok = ok && size >= 0 && bytes;
    const int fd = ok ? open_picture(path) : -1;
    if (fd >= 0) {
        ok = write_all(fd, std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size)));
        if (!ok) SDL_SetError("%s", error_reason(errno).c_str());
        if (::close(fd) != 0 && ok) {
            SDL_SetError("%s", error_reason(errno).c_str());
            ok = false;
        }
    } else {
        ok = false;
    }
    SDL_CloseIO(memory);
    return ok;
#else
    // SDL before 3.4 writes no PNG; libpng does, from RGBA rows.
    SDL_Surface* rgba = SDL_ConvertSurface(surface, SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return false;
    bool ok = false;
    const int fd = open_picture(path);
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !file) {
        SDL_SetError("%s", error_reason(errno).c_str());
        ::close(fd);
    }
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
    if (file && std::fclose(file) != 0) {
        SDL_SetError("%s", std::strerror(errno));
        ok = false;
    }
    SDL_DestroySurface(rgba);
    return ok;
#endif
}

}  // namespace

ScreenshotCanvas::ScreenshotCanvas(SDL_Renderer* r, SDL_Window* shown, float output_density)
    : renderer(r), window(shown), output_density_(output_density > 0 ? output_density : 1.0f) {}

ScreenshotCanvas::~ScreenshotCanvas() {
    if (texture) SDL_DestroyTexture(texture);
}

bool ScreenshotCanvas::begin_frame() {
    // What the renderer draws into now, per window coordinate. It may change while the window
    // stays hidden (a compositor first tells it the output's scale, then 1), so it is looked
    // at every frame.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_GetRenderOutputSize(renderer, &pw, &ph);
    const float drawn_density = w > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    active_ = false;
    if (std::fabs(output_density_ - drawn_density) < 0.01f || w <= 0 || h <= 0) return false;
    const int tw = static_cast<int>(std::lround(w * output_density_));
    const int th = static_cast<int>(std::lround(h * output_density_));
    float have_w = 0, have_h = 0;
    if (texture) SDL_GetTextureSize(texture, &have_w, &have_h);
    if (!texture || static_cast<int>(have_w) != tw || static_cast<int>(have_h) != th) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    }
    // Without a texture the frame is drawn as the window has it.
    active_ = texture != nullptr;
    return active_;
}

void ScreenshotCanvas::target() {
    if (active_) SDL_SetRenderTarget(renderer, texture);
}

void ScreenshotCanvas::release() {
    if (active_) SDL_SetRenderTarget(renderer, nullptr);
}

bool save_render_target_png(SDL_Renderer* renderer, const char* path) {
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    if (!surface) return false;
    bool ok = write_png(surface, path);
    SDL_DestroySurface(surface);
    return ok;
}

}  // namespace zephr
