// SPDX-License-Identifier: MIT
// Writing what the renderer drew to a PNG file.
#pragma once

#include <SDL3/SDL_render.h>

namespace zephr {

// Reads the whole current render target and writes it to `path`; false when the read or
// the write failed, with SDL's error saying why.
bool save_render_target_png(SDL_Renderer* renderer, const char* path);

// A hidden window is told no output's density on Wayland (it is on no output), so its frames
// would be drawn at 1 pixel per point. For screenshots, each frame is then drawn into a texture
// at the density the shown window would have, and read from there; where the window already
// has that density (X11, always 1) nothing changes.
class ScreenshotCanvas {
public:
    ScreenshotCanvas(SDL_Renderer* renderer, SDL_Window* window, float output_density);
    ~ScreenshotCanvas();
    ScreenshotCanvas(const ScreenshotCanvas&) = delete;
    ScreenshotCanvas& operator=(const ScreenshotCanvas&) = delete;

    // Before each frame is built: true when it is to be drawn into the texture, at density().
    bool begin_frame();
    float density() const { return output_density_; }
    // Makes the texture the render target, when this frame is drawn there.
    void target();
    // Back to the window, which presents.
    void release();

private:
    SDL_Renderer* renderer;
    SDL_Window* window;
    SDL_Texture* texture = nullptr;
    float output_density_ = 1;
    bool active_ = false;
};

}  // namespace zephr
