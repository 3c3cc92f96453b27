// SPDX-License-Identifier: MIT
// Writing what the renderer drew to a PNG file.
#pragma once

#include <SDL3/SDL_render.h>

namespace zephr {

// Reads the whole current render target and writes it to `path`; false when the read or
// the write failed, with SDL's error saying why.
bool save_render_target_png(SDL_Renderer* renderer, const char* path);

}  // namespace zephr
