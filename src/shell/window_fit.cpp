// SPDX-License-Identifier: MIT
#include "shell/window_fit.h"

#include <algorithm>
#include <cmath>

#include "shell/command_line.h"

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

float content_scale(float display_scale, float pixel_density) {
    if (!(display_scale > 0) || !std::isfinite(display_scale)) return 1.0f;
    if (!(pixel_density > 0) || !std::isfinite(pixel_density)) return display_scale;
    return display_scale / pixel_density;
}

namespace {

// Where the work area is not known, this much of each side of the output is left to panels
// and the window's frame: a window reaching further is handed to the compositor to fit.
constexpr float kUnknownWorkArea = 0.9f;

bool reaches(int side, int usable, bool known) {
    if (usable <= 0) return false;
    return known ? side >= usable : static_cast<float>(side) > kUnknownWorkArea * static_cast<float>(usable);
}

}  // namespace

WindowPlan plan_window(int width, int height, float content, int usable_width, int usable_height,
                       bool work_area_known) {
    WindowPlan plan;
    plan.scale = fitted_scale(content, usable_width, usable_height);
    window_pixel_size(width, height, plan.scale, usable_width, usable_height, plan.width, plan.height);
    plan.maximize = reaches(plan.width, usable_width, work_area_known) ||
                    reaches(plan.height, usable_height, work_area_known);
    return plan;
}

}  // namespace zephr
