// SPDX-License-Identifier: MIT
// The drawing scale gives way where the least layout at the display's scale would not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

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

// The window may not shrink below the least layout at the drawing's scale: the least side
// grows with the scale (at 2, twice the layout, not the layout alone).
TEST(WindowFit, TheLeastWindowSideIsTheLayoutAtTheScale) {
    const struct {
        int logical;
        float scale;
        int pixels;
    } cases[] = {
        {zephr::kLeastLayoutWidth, 1.0f, zephr::kLeastLayoutWidth},
        {zephr::kLeastLayoutWidth, 2.0f, 2 * zephr::kLeastLayoutWidth},
        {zephr::kLeastLayoutHeight, 2.0f, 2 * zephr::kLeastLayoutHeight},
        {zephr::kLeastLayoutHeight, 1.5f, 3 * zephr::kLeastLayoutHeight / 2},
        {zephr::kLeastLayoutHeight, 0.5f, zephr::kLeastLayoutHeight / 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zephr::least_window_side(c.logical, c.scale), c.pixels) << c.logical << " at " << c.scale;
}

// The same output gives the same drawing and window on every driver: Wayland counts in points
// and reports a display scale that holds the pixel density, X11 in pixels with a density of 1.
// Sizes are checked in pixels (window coordinates times the density).
TEST(WindowFit, EveryDriverDrawsAnOutputAlike) {
    const struct {
        const char* output;
        int pixels_w, pixels_h;
        float scale;
        float drawn;       // pixels per interface unit
        int window_w, window_h;  // pixels
        bool reaches;      // the window reaches a side of the output
    } cases[] = {
        {"1920x1200 at 150 %", 1920, 1200, 1.5f, 1.5f, 1470, 990, false},
        {"2560x1600 at 200 %", 2560, 1600, 2.0f, 2.0f, 1960, 1320, false},
        {"3840x2160 at 200 %", 3840, 2160, 2.0f, 2.0f, 1960, 1320, false},
        {"1280x800 at 100 %", 1280, 800, 1.0f, 1.0f, 980, 660, false},
        {"1280x800 at 125 %", 1280, 800, 1.25f, 1.25f, 1225, 800, true},
        {"1280x800 at 200 %", 1280, 800, 2.0f, 800.0f / 540, 1280, 800, true},
    };
    for (const auto& c : cases) {
        // X11: pixels, the content scale is the display's scale.
        const zephr::WindowPlan x11 = zephr::plan_window(
            980, 660, zephr::content_scale(c.scale, 1.0f), c.pixels_w, c.pixels_h, true);
        // Wayland: points; the display scale is the content scale times the density, which
        // here is the output's scale.
        const float density = c.scale;
        const int points_w = static_cast<int>(c.pixels_w / density);
        const int points_h = static_cast<int>(c.pixels_h / density);
        const zephr::WindowPlan wl = zephr::plan_window(
            980, 660, zephr::content_scale(c.scale * 1.0f, density), points_w, points_h, false);
        for (const auto& [driver, plan, d] : {std::tuple{"x11", x11, 1.0f}, std::tuple{"wayland", wl, density}}) {
            SCOPED_TRACE(std::string(c.output) + " on " + driver);
            EXPECT_NEAR(plan.scale * d, c.drawn, 0.02f * c.drawn);
            EXPECT_NEAR(plan.width * d, c.window_w, 0.02f * c.window_w);
            EXPECT_NEAR(plan.height * d, c.window_h, 0.02f * c.window_h);
            EXPECT_EQ(plan.maximize, c.reaches);
        }
    }
}

// Where the work area is not known, a window near the output's size is left to the compositor
// to fit; where it is known, only one that reaches it.
TEST(WindowFit, MaximizedWhenTheWorkAreaCannotHoldIt) {
    const struct {
        int usable_w, usable_h;
        bool known;
        bool maximize;
    } cases[] = {
        {1280, 800, false, false},  // 980 x 660 leaves room for a panel and a title bar
        {1024, 800, false, true},   // 980 of 1024 wide: a dock or the frame would cut it
        {1200, 720, false, true},   // 660 of 720 high: a panel would cover it
        {1200, 740, false, false},
        {1280, 660, true, true},    // exactly the work area's height
        {1280, 661, true, false},
        {0, 0, true, false},        // nothing known at all: the window keeps its size
        {0, 0, false, false},
    };
    for (const auto& c : cases) {
        const zephr::WindowPlan plan = zephr::plan_window(980, 660, 1.0f, c.usable_w, c.usable_h, c.known);
        EXPECT_EQ(plan.maximize, c.maximize) << c.usable_w << "x" << c.usable_h << (c.known ? " known" : "");
    }
}

TEST(WindowFit, ContentScaleTakesTheDensityOutOnce) {
    const struct {
        float display_scale, density, content;
    } cases[] = {
        {2.0f, 2.0f, 1.0f}, {1.5f, 1.0f, 1.5f}, {2.5f, 1.25f, 2.0f},
        {0.0f, 2.0f, 1.0f},   // no scale reported
        {-1.0f, 1.0f, 1.0f}, {1.5f, 0.0f, 1.5f},  // no density reported
        {std::nanf(""), 1.0f, 1.0f}, {2.0f, std::nanf(""), 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(zephr::content_scale(c.display_scale, c.density), c.content)
            << c.display_scale << " / " << c.density;
}

}  // namespace
