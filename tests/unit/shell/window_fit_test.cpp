// The drawing scale gives way where the least layout at the display's scale would not fit.
#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/window_fit.h"

namespace {

TEST(WindowFit, TheLeastLayoutAlwaysFitsTheUsableArea) {
    const struct {
        float display_scale;
        int usable_w, usable_h;  // 0: not known
        float scale;
    } cases[] = {
        {2.0f, 1280, 800, 800.0f / 540},   // a handheld at scale 2: about 1.48
        {1.5f, 1280, 800, 800.0f / 540},   // 1.5 would make the window 810 high
        {1.0f, 1280, 800, 1.0f},
        {2.0f, 3840, 2160, 2.0f},
        {2.0f, 1920, 1080, 2.0f},          // exactly the least layout's height
        {1.25f, 0, 0, 1.25f},
        {0.0f, 0, 0, 1.0f},                // no scale reported
        {-3.0f, 1280, 800, 1.0f},
        {3.0f, 2000, 5000, 2.5f},          // the width limits
        {1.0f, 320, 240, 0.5f},            // far too small a display: still readable
    };
    for (const auto& c : cases) {
        const float s = zephr::fitted_scale(c.display_scale, c.usable_w, c.usable_h);
        EXPECT_FLOAT_EQ(s, c.scale) << c.display_scale << " on " << c.usable_w << "x" << c.usable_h;
        if (c.usable_w >= 400 && c.usable_h >= 270) {
            EXPECT_LE(zephr::least_window_side(zephr::kLeastLayoutWidth, s), c.usable_w);
            EXPECT_LE(zephr::least_window_side(zephr::kLeastLayoutHeight, s), c.usable_h);
            // The default window at that scale is cut to the usable area, never beyond it.
            int pw = 0, ph = 0;
            zephr::window_pixel_size(980, 660, s, c.usable_w, c.usable_h, pw, ph);
            EXPECT_LE(pw, c.usable_w);
            EXPECT_LE(ph, c.usable_h);
            // And what the pages get is at least the least layout.
            EXPECT_GE(static_cast<float>(ph) / s, zephr::kLeastLayoutHeight - 1.0f);
        }
    }
}

}  // namespace
