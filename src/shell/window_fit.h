// SPDX-License-Identifier: MIT
// How large the window and its drawing may be on a display: the pages are laid out for at
// least kLeastLayoutWidth x kLeastLayoutHeight logical pixels, and the window never grows past
// the display's usable area, so on a small screen with a large scale the drawing scale gives.
#pragma once

namespace zephr {

constexpr int kLeastLayoutWidth = 800;
constexpr int kLeastLayoutHeight = 540;

// The scale to draw at: the display's own (1 when it reports none), or the largest that still
// fits the least layout into the usable area when the display's own does not. A side of the
// usable area that is not known (0 or less) sets no limit.
float fitted_scale(float display_scale, int usable_width, int usable_height);

// The least window size in pixels at `scale`, as SDL is given it.
int least_window_side(int logical, float scale);

}  // namespace zephr
