// SPDX-License-Identifier: MIT
#include "shell/sidebar.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_timer.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "shell/app.h"
#include "shell/frame_pacing.h"
#include "shell/in_view.h"
#include "shell/look.h"
#include "shell/widgets.h"

namespace zephr {

// Neither shoulder, or both at once, leaves the page as it is. Otherwise it steps by one and stops
// at the ends without wrapping: with 5 pages, right from page 4 gives 5, which is clamped back to
// 4.
int32_t shoulder_page(int32_t page, int32_t page_count, bool right_shoulder, bool left_shoulder) {
    if (right_shoulder == left_shoulder) return page;
    const int32_t next = page + (right_shoulder ? 1 : -1);
    // The inner max keeps the upper bound at 0 or more when there are no pages; std::clamp needs
    // its bounds in order.
    return std::clamp(next, 0, std::max(page_count - 1, 0));
}

// Judges a press that the previous navigation_step noted, because only now can it be seen whether
// the focus moved. With Left pressed on item 7 and 7 still focused in the page, the focus goes
// back to the sidebar; had it moved to 9, nothing is left to do. An id of 0 means no Left press
// was noted.
PendingMoves settle_pending_moves(uint32_t left_press_nav_id, uint32_t focused_id,
                                  bool focus_in_sidebar, bool enter_page_requested) {
    PendingMoves m;
    if (left_press_nav_id != 0 && left_press_nav_id == focused_id) {
        // Left did not move the focus.
        if (focus_in_sidebar) m.scroll_page_to_top = enter_page_requested;
        else m.back_to_sidebar = true;
    } else {
        // Right on a sidebar entry cannot reach the page's own window: enter it explicitly.
        m.scroll_page_to_top = enter_page_requested && focus_in_sidebar;
    }
    return m;
}

// Only a focus that has just arrived on an entry switches the page. Without the id comparison, a
// focus resting on an entry would undo a page change made by other means, such as a shoulder
// button.
bool page_follows_entry(uint32_t last_nav_id, uint32_t focused_id, bool focus_in_sidebar,
                        bool cursor_visible) {
    if (last_nav_id == focused_id || !focus_in_sidebar) return false;
    return cursor_visible;
}

// The limit is inclusive: an arrival at 1999 ms still shows the cursor, one at 2000 ms does not.
bool gamepad_arrival_shows_cursor(bool shown, uint64_t ticks_ms) { return shown && ticks_ms <= 1999; }

namespace {

bool any_pressed(std::initializer_list<ImGuiKey> keys, bool repeat) {
    for (ImGuiKey k : keys)
        if (ImGui::IsKeyPressed(k, repeat)) return true;
    return false;
}

}  // namespace

// Settles the moves noted by the last call before it notes new ones. The requests it leaves are
// carried out by draw_sidebar and page_area_hook while the frame is built.
void navigation_step(App& app) {
    ImGuiContext& g = *GImGui;
    // The west face button is the launcher's own (it clears a binding, deletes a character):
    // the interface library's tap on it, which toggles to a menu layer that no window has,
    // would send the focus up to the sidebar on its release.
    g.NavWindowingToggleLayer = false;
    bool pad_held = false;
    // Relies on the gamepad keys being contiguous in the library's enum, from the first button to
    // the right stick.
    for (int k = ImGuiKey_GamepadStart; k <= ImGuiKey_GamepadRStickDown && !pad_held; ++k)
        pad_held = ImGui::IsKeyDown(static_cast<ImGuiKey>(k));
    const bool capturing = app.capturing_pad();
    if (pad_held) {
        // Held input keeps frames coming, which repeats and the right stick's scrolling need to
        // advance.
        request_frames(2);
    } else if (!capturing && app.navigation.pad_capture_ended) {
        // Cleared only once every gamepad input is let go; until then the early return below keeps
        // the button just captured from also navigating.
        app.navigation.pad_capture_ended = false;
        show_nav_cursor(true);
    }

    // The request stays pending over frames where nothing has the focus yet, as there is no item
    // to show the cursor on.
    if (app.navigation.gamepad_focus_pending && g.NavId != 0) {
        show_nav_cursor(true);
        app.navigation.gamepad_focus_pending = false;
        // Only the first focus is remembered as the start; a later one resets it to 0.
        app.navigation.start_focus_id = app.navigation.first_focus_pending ? g.NavId : 0;
        app.navigation.first_focus_pending = false;
    }

    // Arrows and Escape belong to the text field here. Noted presses are dropped too, or a stale
    // one could move the focus once typing ends.
    if (g.IO.WantTextInput) {
        app.navigation.left_press_nav_id = 0;
        app.navigation.scroll_page_to_top = false;
        app.navigation.enter_page_requested = false;
        return;
    }

    const ImGuiID focused = g.NavId;
    const PendingMoves moves = settle_pending_moves(app.navigation.left_press_nav_id, focused,
                                                    app.navigation.focus_in_sidebar, app.navigation.enter_page_requested);
    app.navigation.scroll_page_to_top = moves.scroll_page_to_top;
    app.navigation.left_press_nav_id = 0;
    app.navigation.enter_page_requested = false;

    // A move settled above is dropped here, not postponed: its notes are already cleared.
    if (capturing || app.navigation.pad_capture_ended || app.game_running() || app.navigation.popup_open ||
        app.onscreen_keyboard.open) {
        app.navigation.scroll_page_to_top = false;
        return;
    }

    const bool cursor = nav_cursor_visible();
    if (app.navigation.focus_in_sidebar && cursor &&
        any_pressed({ImGuiKey_RightArrow, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadLStickRight},
                    true)) {
        app.navigation.enter_page_requested = true;
        // The press is settled by the next call, so a further frame must come even if nothing else
        // asks for one.
        request_frames(3);
    }
    if (moves.back_to_sidebar) app.navigation.focus_sidebar_requested = true;
    if (cursor &&
        any_pressed({ImGuiKey_LeftArrow, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadLStickLeft}, true)) {
        app.navigation.left_press_nav_id = focused;
        request_frames(3);
    }

    // Shoulders do not repeat, so holding one turns a single page.
    const bool r1 = ImGui::IsKeyPressed(ImGuiKey_GamepadR1, false);
    const bool l1 = ImGui::IsKeyPressed(ImGuiKey_GamepadL1, false);
    if (r1 != l1) {
        app.page = shoulder_page(app.page, app.page_count(), r1, l1);
        app.navigation.focus_sidebar_requested = true;
    }
    if (any_pressed({ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}, false))
        app.navigation.focus_sidebar_requested = true;
}

void draw_sidebar_background(App&) {
    const ImGuiViewport* v = ImGui::GetMainViewport();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ThemeColors& t = theme_colors();
    dl->AddRectFilled(v->Pos, ImVec2(v->Pos.x + px(kSidebarWidth), v->Pos.y + v->Size.y), t[kSidebar]);
    // The divider covers the last pixel column inside the sidebar's width, so it takes nothing
    // from the page.
    dl->AddRectFilled(ImVec2(v->Pos.x + px(kSidebarWidth) - 1, v->Pos.y),
                      ImVec2(v->Pos.x + px(kSidebarWidth), v->Pos.y + v->Size.y), t[kDivider]);
}

void draw_sidebar(App& app, float height) {
    ImGuiContext& g = *GImGui;
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const ThemeColors& t = theme_colors();
    const float text_left = origin.x + px(kSidebarTextLeft);
    ImGui::SetCursorScreenPos(ImVec2(text_left, origin.y + px(kSidebarTitleTop)));
    draw_text("Quorvex", kSemibold, t[kText], 17);
    ImGui::SetCursorScreenPos(ImVec2(text_left, origin.y + px(kSidebarSubtitleTop)));
    draw_text(app.profile->subtitle, kRegular, t[kSecondaryText], 12.5f);

    // The indicator slides to the selected row instead of jumping.
    const float row = animate(ImGui::GetID("nav-indicator"), static_cast<float>(app.page), 18);
    const float entry_left = origin.x + px(kSidebarEntryLeft);
    const float entries_top = origin.y + px(kSidebarEntriesTop);
    // The row is fractional while it slides: 1.5 puts the indicator halfway between the second and
    // third entries.
    const ImVec2 indicator(entry_left, entries_top + row * px(kSidebarEntryPitch));
    ImGui::GetWindowDrawList()->AddRectFilled(
        indicator, ImVec2(indicator.x + px(kSidebarEntryWidth), indicator.y + px(kControlHeight)), t[kControlHovered],
        px(kControlRounding));

    // Taken before the loop, since a click or a focus move inside it may change app.page; every
    // entry is then judged against the same selection.
    const int32_t current = app.page;
    const ImGuiID focus_id = g.NavId;
    bool on_sidebar = false;
    for (int32_t i = 0; i < app.page_count(); ++i) {
        ImGui::SetCursorScreenPos(ImVec2(entry_left, entries_top + i * px(kSidebarEntryPitch)));
        ImGui::PushID(i);
        const char* label = app.page_label(i);
        // Must be computed inside the PushID scope and from the label passed to nav_button, or it
        // would not match the focused id.
        const ImGuiID entry_id = ImGui::GetID(label);
        const bool selected = i == current;
        // While the focus is in the page only the current entry can take it, so a move out of
        // the page to the left lands there.
        if (nav_button(label, selected, selected || app.navigation.focus_in_sidebar, kSidebarEntryWidth)) app.page = i;
        if (focus_id != 0 && entry_id == focus_id) {
            on_sidebar = true;
            if (page_follows_entry(app.navigation.last_nav_id, focus_id, app.navigation.focus_in_sidebar,
                                   nav_cursor_visible()))
                app.page = i;
        }
        if (app.navigation.focus_sidebar_requested && selected) {
            focus_last_item();
            app.navigation.focus_sidebar_requested = false;
        }
        ImGui::PopID();
    }
    // Stored after the loop because page_follows_entry compares each entry with the previous
    // frame's focus.
    app.navigation.last_nav_id = focus_id;
    app.navigation.focus_in_sidebar = on_sidebar;

    ImGui::SetCursorScreenPos(ImVec2(text_left, origin.y + height - px(kSidebarFooterRise)));
    draw_text("Not affiliated with Ardentis.", kRegular, t[kFaintText], 11.5f, kSidebarEntryWidth);
}

// Has to run inside the page's window and before its first item, which is the one focus_next_item
// is meant for.
void page_area_hook(App& app) {
    if (app.navigation.scroll_page_to_top) {
        ImGui::SetScrollY(0);
        focus_next_item();
        app.navigation.scroll_page_to_top = false;
    }
    const float d = ImGui::GetKeyData(ImGuiKey_GamepadRStickDown)->AnalogValue -
                    ImGui::GetKeyData(ImGuiKey_GamepadRStickUp)->AnalogValue;
    if (d != 0 && !app.navigation.popup_open) {
        // Scaling by the frame's time keeps the speed independent of the frame rate; a stick
        // pushed halfway scrolls at half speed.
        const float scroll = ImGui::GetScrollY() + d * px(kStickScrollPerSecond) * ImGui::GetIO().DeltaTime;
        ImGui::SetScrollY(std::clamp(scroll, 0.0f, ImGui::GetScrollMaxY()));
    }
}

void keep_focus_in_view(App& app, float view_bottom) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Only a focus that moved (or showed its cursor) is brought into view: the right stick
    // and the mouse wheel may scroll it away again.
    if (g.NavWindow != window || g.NavId == 0 || !g.NavCursorVisible) {
        // Forgetting the id lets the same item be brought into view again when the focus or its
        // cursor returns.
        app.navigation.focus_in_view_id = 0;
        return;
    }
    if (g.NavId == app.navigation.focus_in_view_id) return;
    app.navigation.focus_in_view_id = g.NavId;
    ImRect item = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
    // A scroll asked for this frame (entering the page at its top, say) is where the item will
    // be; the positions drawn are at the scroll before it.
    float base = window->Scroll.y;
    // FLT_MAX means no scroll is pending. Otherwise the target is turned into a scroll position:
    // target 300 with ratio 0.5 in a 400 high window gives 100.
    if (window->ScrollTarget.y < FLT_MAX)
        base = std::clamp(window->ScrollTarget.y -
                              window->ScrollTargetCenterRatio.y * window->InnerRect.GetHeight(),
                          0.0f, window->ScrollMax.y);
    // Moves the rectangle to where the pending scroll will put it: at scroll 250 going to 0, an
    // item drawn at 40 is treated as being at 290.
    item.TranslateY(window->Scroll.y - base);
    // A row's gap between the focus and the window's edge, so the next row shows what comes.
    const float scroll = scroll_to_show(item.Min.y, item.Max.y, window->InnerRect.Min.y,
                                        std::min(view_bottom, window->InnerRect.Max.y), px(kFocusViewMargin),
                                        base, window->ScrollMax.y);
    // Compared with the pending position, not the current one, so a requested scroll that already
    // shows the item is left alone.
    if (scroll != base) {
        ImGui::SetScrollY(scroll);
        request_frames(3);
    }
}

// The answer is kept for navigation_step and page_area_hook, which hold back while any popup is
// open.
void record_popups(App& app) {
    app.navigation.popup_open =
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// Only sets the request; navigation_step shows the cursor once something has the focus. With no
// gamepad connected, a pending request is withdrawn.
void raise_gamepad_focus_on_show(App& app) { app.navigation.gamepad_focus_pending = SDL_HasGamepad(); }

// Unlike the other two, this never withdraws a request that is already pending.
void raise_gamepad_focus_on_arrival(App& app) {
    if (gamepad_arrival_shows_cursor(app.shown, interface_ticks_ms())) app.navigation.gamepad_focus_pending = true;
}

void raise_gamepad_focus_after_run(App& app) {
    app.navigation.gamepad_focus_pending = app.shown && SDL_HasGamepad();
}

}  // namespace zephr
