// SPDX-License-Identifier: MIT
// The sidebar with its page entries, and the keyboard and gamepad focus moving between the
// sidebar and the current page. Called by App at fixed places of every frame.
#pragma once

#include <cstdint>

namespace zephr {

class App;

// Where the keyboard and gamepad focus is and where it is asked to go: kept between frames
// by the sidebar's navigation, which alone changes it but for pad_capture_ended, which
// whatever held the gamepad raises when it lets go.
struct NavigationState {
    bool gamepad_focus_pending = false;
    bool first_focus_pending = true;
    uint32_t start_focus_id = 0;
    bool focus_sidebar_requested = false;
    bool focus_in_sidebar = false;
    uint32_t last_nav_id = 0;
    bool scroll_page_to_top = false;
    bool enter_page_requested = false;
    uint32_t left_press_nav_id = 0;
    bool popup_open = false;
    uint32_t focus_in_view_id = 0;  // the focused item last brought into the page's view
    // A binding's wait or a gamepad's test has just ended, or the on-screen keyboard closed:
    // the navigation stays off until the gamepad is let go, then shows its cursor.
    bool pad_capture_ended = false;
};

// Before the root window: moves the focus between sidebar and page, switches pages.
void navigation_step(App& app);
// Into the root window: the sidebar's fill and its right edge line.
void draw_sidebar_background(App& app);
// Title, subtitle, one entry per page with the sliding indicator, and the footer line.
void draw_sidebar(App& app, float height);
// Inside the page's child window, before the page: scroll to top on request, right stick.
void page_area_hook(App& app);
// Inside the page's child window, after the page: a focus that the keyboard or a gamepad
// moved lies inside the view, a row's gap from its edges; the view ends at `view_bottom`
// (pixels on screen) when something is drawn over the window's lower part.
void keep_focus_in_view(App& app, float view_bottom);
// After the root window: remembers whether any popup is open.
void record_popups(App& app);

// The three raisers of the gamepad focus request.
void raise_gamepad_focus_on_show(App& app);
void raise_gamepad_focus_on_arrival(App& app);
void raise_gamepad_focus_after_run(App& app);

// The decisions of the navigation step, apart from ImGui, so they can be tested alone.

// The page after the shoulder buttons: one step towards the pressed side, no wrap-around;
// both or neither pressed leave it.
int32_t shoulder_page(int32_t page, int32_t page_count, bool right_shoulder, bool left_shoulder);

// What last frame's Left and Right requests mean now that the focus has settled.
struct PendingMoves {
    bool scroll_page_to_top = false;  // enter the page at its top, on its first item
    bool back_to_sidebar = false;     // Left found nothing further left in the page
};
PendingMoves settle_pending_moves(uint32_t left_press_nav_id, uint32_t focused_id,
                                  bool focus_in_sidebar, bool enter_page_requested);

// A sidebar entry that holds the focus: whether the page follows it (the focus moved to it
// from another entry while the navigation cursor shows).
bool page_follows_entry(uint32_t last_nav_id, uint32_t focused_id, bool focus_in_sidebar,
                        bool cursor_visible);

// Whether a gamepad that arrived at this tick count (ms since start) should show the cursor.
bool gamepad_arrival_shows_cursor(bool shown, uint64_t ticks_ms);

}  // namespace zephr
