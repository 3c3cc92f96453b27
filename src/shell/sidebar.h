// The sidebar with its page entries, and the keyboard and gamepad focus moving between the
// sidebar and the current page. Called by App at fixed places of every frame.
#pragma once

namespace zephr {

class App;

// Before the root window: moves the focus between sidebar and page, switches pages.
void navigation_step(App& app);
// Into the root window: the sidebar's fill and its right edge line.
void draw_sidebar_background(App& app);
// Title, subtitle, one entry per page with the sliding indicator, and the footer line.
void draw_sidebar(App& app, float height);
// Inside the page's child window, before the page: scroll to top on request, right stick.
void page_area_hook(App& app);
// After the root window: remembers whether any popup is open.
void record_popups(App& app);

// The three raisers of the gamepad focus request.
void raise_gamepad_focus_on_show(App& app);
void raise_gamepad_focus_on_arrival(App& app);
void raise_gamepad_focus_after_run(App& app);

}  // namespace zephr
