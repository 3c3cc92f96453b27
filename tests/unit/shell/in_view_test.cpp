// SPDX-License-Identifier: MIT
// The focused item inside the page's view and popup lists inside the window.
#include <gtest/gtest.h>

#include "shell/in_view.h"

namespace {

TEST(InView, TheFocusLiesARowsGapFromTheEdgesAndTheScrollStaysInRange) {
    // A view from 0 to 540, a margin of 48, scrolled to 100 of at most 400.
    const struct {
        float top, bottom;  // the item as drawn at scroll 100
        float scroll;
    } cases[] = {
        {200, 236, 100},  // well inside: no change
        {48, 84, 100},    // on the margin exactly
        {504, 540, 148},  // flush with the bottom edge: up by the margin
        {520, 556, 164},  // partly below
        {900, 936, 400},  // far below: as far as the page goes
        {10, 46, 0},      // under the top margin, near the page's top: the page from its top
        {-300, -264, 0},  // far above: the page's top
        {300, 800, 352},  // taller than the room: its top at the margin
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(zephr::scroll_to_show(c.top, c.bottom, 0, 540, 48, 100, 400), c.scroll)
            << c.top << ".." << c.bottom;
    // Far down a long page, an item under the top margin comes just down to it.
    EXPECT_FLOAT_EQ(zephr::scroll_to_show(10, 46, 0, 540, 48, 1000, 2000), 962);
    // A page that does not scroll stays put whatever is asked.
    EXPECT_FLOAT_EQ(zephr::scroll_to_show(520, 556, 0, 540, 48, 0, 0), 0);
}

TEST(InView, APopupListOpensBelowElseAboveElseInsideTheWindow) {
    // A window from 0 to 540, a gap of 6 below the field, a margin of 8.
    const struct {
        float field_top, field_bottom, wanted;
        float top, height;
    } cases[] = {
        {100, 136, 200, 142, 200},  // room below
        {400, 436, 200, 194, 200},  // no room below (the old place, 442..642, was cut): above
        {504, 540, 148, 350, 148},  // a field flush with the bottom edge: above it
        {250, 286, 320, 212, 320},  // room on neither side: inside the window, over the field
        {20, 56, 700, 8, 524},      // longer than the window: as high as it, scrolling
        {100, 136, 390, 142, 390},  // ending exactly on the bottom margin: still below
        {100, 136, 392, 140, 392},  // two more would reach into the margin: lifted out of it
    };
    for (const auto& c : cases) {
        const zephr::PopupPlace p =
            zephr::place_popup(c.field_top, c.field_bottom, c.wanted, 6, 0, 540, 8);
        EXPECT_FLOAT_EQ(p.top, c.top) << c.field_top << " " << c.wanted;
        EXPECT_FLOAT_EQ(p.height, c.height) << c.field_top << " " << c.wanted;
        EXPECT_GE(p.top, 8);
        EXPECT_LE(p.top + p.height, 532);
    }
}

}  // namespace
