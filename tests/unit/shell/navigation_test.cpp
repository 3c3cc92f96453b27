// SPDX-License-Identifier: MIT
// The decisions of the sidebar navigation, apart from ImGui.
#include <gtest/gtest.h>

#include "shell/sidebar.h"

namespace {

// Checks the navigation's decision functions with plain numbers and flags, so no ImGui context or
// frame is needed. Tables cover the page a shoulder button leads to and what becomes of last
// frame's Left and Right; single calls cover when the page follows the focus and when a gamepad
// shows the cursor. Each call stands alone, with no state carried between them.
TEST(Navigation, ShouldersStepOnePageAndStopAtTheEnds) {
    struct Case {
        int page, count;
        bool right, left;
        int expected;
    } cases[] = {
        {0, 3, true, false, 1},  {1, 3, true, false, 2},  {2, 3, true, false, 2},
        {2, 3, false, true, 1},  {0, 3, false, true, 0},  {1, 3, true, true, 1},
        {1, 3, false, false, 1}, {0, 1, true, false, 0},  {4, 5, true, false, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zephr::shoulder_page(c.page, c.count, c.right, c.left), c.expected)
            << "page " << c.page << " of " << c.count << " right " << c.right << " left " << c.left;
}

TEST(Navigation, LastFramesRequestsSettleOnceTheFocusIsKnown) {
    // The ids need only differ from each other and from 0, which stands for no press or no focus.
    constexpr uint32_t item = 0x1234, other = 0x5678;
    struct Case {
        const char* what;
        // left_press is the id that had the focus when Left was pressed. If it equals focused,
        // Left moved nothing: from the page that means going back to the sidebar, on a sidebar
        // entry it means nothing.
        uint32_t left_press, focused;
        bool in_sidebar, enter;
        bool scroll_to_top, back;
    } cases[] = {
        {"Left inside the page found nothing further left", item, item, false, false, false, true},
        {"Left inside the page moved the focus", item, other, false, false, false, false},
        {"Left on a sidebar entry stays there", item, item, true, false, false, false},
        {"Right on an entry enters the page", 0, item, true, true, true, false},
        {"Right and Left on an entry together: Right wins", item, item, true, true, true, false},
        {"Right is only honoured from the sidebar", 0, item, false, true, false, false},
        {"Nothing pending", 0, item, true, false, false, false},
        {"No focus at all is not a Left that stayed", 0, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto m = zephr::settle_pending_moves(c.left_press, c.focused, c.in_sidebar, c.enter);
        EXPECT_EQ(m.scroll_page_to_top, c.scroll_to_top) << c.what;
        EXPECT_EQ(m.back_to_sidebar, c.back) << c.what;
    }
}

// The two numbers must differ, and both flags must hold: the focus was already in the sidebar, and
// the cursor is shown. Each refused case breaks just one of these three conditions.
TEST(Navigation, ThePageFollowsTheFocusOnlyWhenItMovesAlongTheSidebarWithTheCursorShown) {
    EXPECT_TRUE(zephr::page_follows_entry(1, 2, true, true));
    EXPECT_FALSE(zephr::page_follows_entry(1, 2, true, false));  // a mouse click, say
    EXPECT_FALSE(zephr::page_follows_entry(2, 2, true, true));   // it stayed on the entry
    EXPECT_FALSE(zephr::page_follows_entry(1, 2, false, true));  // it came from the page
}

TEST(Navigation, OnlyAGamepadArrivingInTheFirstTwoSecondsShowsTheCursor) {
    EXPECT_TRUE(zephr::gamepad_arrival_shows_cursor(true, 0));
    EXPECT_TRUE(zephr::gamepad_arrival_shows_cursor(true, 1999));
    // The limit itself is outside: 1999 ms still counts, 2000 ms does not.
    EXPECT_FALSE(zephr::gamepad_arrival_shows_cursor(true, 2000));
    EXPECT_FALSE(zephr::gamepad_arrival_shows_cursor(true, 5000));
    EXPECT_FALSE(zephr::gamepad_arrival_shows_cursor(false, 100));  // the window is not shown yet
}

}  // namespace
