// SPDX-License-Identifier: MIT
// How large the window and its drawing may be on a display: the pages are laid out for at
// least kLeastLayoutWidth x kLeastLayoutHeight logical pixels, and the window never grows past
// the display's usable area, so on a small screen with a large scale the drawing scale gives.
//
// Every length here is in window coordinates: pixels on X11, points on Wayland, where SDL and
// the ImGui backend multiply by the pixel density themselves.
#pragma once

namespace zephr {

constexpr int kLeastLayoutWidth = 800;
constexpr int kLeastLayoutHeight = 540;

// The scale to draw at: the display's own (1 when it reports none), or the largest that still
// fits the least layout into the usable area when the display's own does not. A side of the
// usable area that is not known (0 or less) sets no limit.
float fitted_scale(float display_scale, int usable_width, int usable_height);

// The least window size at `scale`, as SDL is given it.
int least_window_side(int logical, float scale);

// The display's content scale in window coordinates: SDL's display scale holds the pixel
// density too, which SDL and the ImGui backend already apply, so it is taken out once here.
float content_scale(float display_scale, float pixel_density);

struct WindowPlan {
    float scale = 1;  // the interface scale, in window coordinates
    int width = 0, height = 0;
    // Opened maximized, so the window manager or compositor fits it under its panels and
    // inside its frame.
    bool maximize = false;
};

// The window for a requested size of `width` x `height` logical pixels at the display's
// content scale. `work_area_known` is false on a driver whose usable area is the whole output
// (Wayland): a window taking most of a side of it would then run under a panel.
WindowPlan plan_window(int width, int height, float content, int usable_width, int usable_height,
                       bool work_area_known);

}  // namespace zephr
