// SPDX-License-Identifier: MIT
#include "shell/window_fit.h"

#include <algorithm>

namespace zephr {

float fitted_scale(float display_scale, int usable_width, int usable_height) {
    float scale = display_scale > 0 ? display_scale : 1.0f;
    if (usable_width > 0) scale = std::min(scale, static_cast<float>(usable_width) / kLeastLayoutWidth);
    if (usable_height > 0)
        scale = std::min(scale, static_cast<float>(usable_height) / kLeastLayoutHeight);
    // A display smaller than the least layout at scale 1 still gets a drawing that can be
    // read; the window is then cut by the display, as any program's would be.
    return std::max(scale, 0.5f);
}

int least_window_side(int logical, float scale) {
    return static_cast<int>(static_cast<float>(logical) * scale);
}

}  // namespace zephr
