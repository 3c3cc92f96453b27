// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "shell/frame_pacing.h"
#include "shell/look.h"

namespace {

// A length in pixels (a px() result, a rectangle's width) is a float: it must not pass where
// units are wanted, nor a bare number, nor units where ImGui wants pixels.
static_assert(!std::is_convertible_v<float, zephr::Units>, "pixels would be scaled twice");
static_assert(!std::is_convertible_v<int, zephr::Units>, "a bare number says no unit");
static_assert(!std::is_convertible_v<zephr::Units, float>, "units would reach ImGui unscaled");

TEST(Look, PxRoundsHalvesAwayFromZero) {
    struct Case {
        float scale, v, expected;
    } cases[] = {{1, 36, 36}, {2, 36, 72}, {1.5f, 3, 5}, {1.5f, 1, 2}, {1.5f, -1, -2},
                 {1.25f, 2, 3}, {1.25f, 10, 13}, {1, 2.5f, 3}, {1, -2.5f, -3}, {1, 1.6f, 2}};
    for (const auto& c : cases) {
        ImGui::CreateContext();
        zephr::apply_style(c.scale);
        EXPECT_EQ(zephr::px(c.v), c.expected) << c.scale << " x " << c.v;
        EXPECT_EQ(zephr::px(zephr::Units(c.v)), c.expected) << c.scale << " x " << c.v;
        // A pixel length made units comes back whole.
        EXPECT_EQ(zephr::px(zephr::units_of_px(c.expected)), c.expected) << c.scale << " x " << c.v;
        ImGui::DestroyContext();
    }
}

TEST(Look, EaseOutIsClampedCubic) {
    EXPECT_EQ(zephr::ease_out(-1), 0);
    EXPECT_EQ(zephr::ease_out(2), 1);
    EXPECT_FLOAT_EQ(zephr::ease_out(0.5f), 0.875f);
}

TEST(Look, AnimationSettlesOnItsTargetWithinTheExpectedTime) {
    // A speed-18 value (the toggle switch) must settle within ln(500)/18 s at 60 frames/s.
    float v = 0;
    bool settled = false;
    int frames = 0;
    while (!settled && frames < 1000) {
        v = zephr::animate_step(v, 1, 18, 1.0f / 60, &settled);
        ++frames;
    }
    EXPECT_EQ(v, 1.0f);
    EXPECT_LE(frames / 60.0, std::log(500.0) / 18 + 1.0 / 60);
    EXPECT_GE(frames / 60.0, std::log(500.0) / 18 - 1.0 / 60);
}

TEST(Look, AnimateJumpsOnFirstUseAndAsksForFramesOnlyWhileMoving) {
    const ImGuiID key = 0xabcdef;
    zephr::begin_ui_frame(1.0f / 60);
    EXPECT_EQ(zephr::animate(key, 1, 18), 1.0f);  // first use: the end state at once
    EXPECT_FALSE(zephr::frames_pending());
    int frames = 0;
    float v = 1;
    do {
        zephr::begin_ui_frame(1.0f / 60);
        v = zephr::animate(key, 0, 18);
        ++frames;
        if (v != 0) {
            EXPECT_TRUE(zephr::frames_pending()) << "frame " << frames;
        }
    } while (v != 0 && frames < 100);
    EXPECT_EQ(v, 0.0f);  // settles on the target exactly
    EXPECT_LE(frames, 22);  // ln(500) / 18 s at 60 frames per second, and one frame more
    zephr::begin_ui_frame(1.0f / 60);
    EXPECT_EQ(zephr::animate(key, 0, 18), 0.0f);
    EXPECT_FALSE(zephr::frames_pending());  // settled: the loop may block again
}

// Under the frame clock a frame is 1/60 s however long it really took, so an animation or a
// page's timer ends after the same frames on every run; the real clock clamps a long frame.
TEST(FramePacing, TheFrameClockCountsEveryFrameAsASixtiethOfASecond) {
    const float real_lengths[] = {0.0002f, 1.0f / 60, 0.05f, 3.0f};
    for (const float dt : real_lengths) {
        zephr::use_frame_clock(true);
        EXPECT_EQ(zephr::interface_ticks_ms(), 0u) << dt;
        for (int i = 0; i < 90; ++i) {
            zephr::begin_ui_frame(dt);
            EXPECT_FLOAT_EQ(zephr::frame_time(), 1.0f / 60) << dt;
        }
        EXPECT_EQ(zephr::interface_ticks_ms(), 1500u) << dt;
        zephr::use_frame_clock(false);
        zephr::begin_ui_frame(dt);
        EXPECT_FLOAT_EQ(zephr::frame_time(), std::min(dt, 0.1f)) << dt;
    }
    // The real clock does not move with frames: ninety of them take nowhere near 1.5 s.
    const uint64_t before = zephr::interface_ticks_ms();
    for (int i = 0; i < 90; ++i) zephr::begin_ui_frame(3.0f);
    EXPECT_LT(zephr::interface_ticks_ms() - before, 1000u);
}

TEST(Look, ColourMixingIsPerChannelWithAlpha) {
    const ImU32 black = IM_COL32(0, 0, 0, 0), white = IM_COL32(255, 255, 255, 255);
    EXPECT_EQ(zephr::mix_colors(black, white, 0), black);
    EXPECT_EQ(zephr::mix_colors(black, white, 1), white);
    EXPECT_EQ(zephr::mix_colors(black, white, 0.5f), IM_COL32(128, 128, 128, 128));
    EXPECT_EQ(zephr::with_alpha(IM_COL32(10, 20, 30, 200), 0.55f), IM_COL32(10, 20, 30, 110));
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(ImU32 colour) {
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    auto linear = [](float v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.x) + 0.7152 * linear(c.y) + 0.0722 * linear(c.z);
}

double contrast(ImU32 a, ImU32 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Look, TheDarkFlagPicksAThemeWhoseTextReads) {
    using namespace zephr;
    set_dark_theme(true);
    const ThemeColors dark = theme_colors();
    set_dark_theme(false);
    const ThemeColors light = theme_colors();
    for (bool is_dark : {true, false}) {
        const ThemeColors& t = is_dark ? dark : light;
        SCOPED_TRACE(is_dark ? "dark" : "light");
        // Light text on a dark ground, or dark text on a light one.
        EXPECT_EQ(luminance(t[kBackground]) < luminance(t[kText]), is_dark);
        // Text reads on every surface it is drawn on; a secondary line and an error message
        // still read as small text; the marks and rings stand out as shapes.
        for (int ground : {kBackground, kSidebar, kCard, kControl, kControlHovered})
            EXPECT_GE(contrast(t[kText], t[ground]), 7.0) << "ground " << ground;
        for (int ground : {kBackground, kSidebar, kCard}) {
            EXPECT_GE(contrast(t[kSecondaryText], t[ground]), 4.5) << "ground " << ground;
            EXPECT_GE(contrast(t[kError], t[ground]), 4.5) << "ground " << ground;
            EXPECT_GE(contrast(t[kAccent], t[ground]), 3.0) << "ground " << ground;
            EXPECT_GE(contrast(t[kSuccess], t[ground]), 3.0) << "ground " << ground;
        }
        EXPECT_GE(contrast(t[kOnPrimary], t[kPrimary]), 7.0);
        EXPECT_GE(contrast(t[kOnPrimary], t[kPrimaryHovered]), 7.0);
        // Text, secondary text and faint text, in falling strength.
        EXPECT_GT(contrast(t[kText], t[kBackground]), contrast(t[kSecondaryText], t[kBackground]));
        EXPECT_GT(contrast(t[kSecondaryText], t[kBackground]), contrast(t[kFaintText], t[kBackground]));
        // Only the accent's wash and the overlay let what is under them show.
        for (int i = 0; i < kThemeColorCount; ++i) {
            const bool translucent = i == kAccentWash || i == kOverlay;
            EXPECT_EQ(((t[i] >> IM_COL32_A_SHIFT) & 0xff) < 0xff, translucent) << "colour " << i;
        }
    }
}

}  // namespace
