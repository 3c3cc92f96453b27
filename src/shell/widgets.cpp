// SPDX-License-Identifier: MIT
// The launcher's widgets. Sections:
//   [SECTION] Shared item behaviour, focus ring and text helpers
//   [SECTION] Buttons: button, nav_button, list_row, binding_button
//   [SECTION] toggle_switch
//   [SECTION] search_field
//   [SECTION] choice_list
//   [SECTION] Cards, divider and marks
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/frame_pacing.h"
#include "shell/in_view.h"
#include "shell/look.h"

namespace zephr {
namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] Shared item behaviour, focus ring and text helpers
// ---------------------------------------------------------------------------------------------

struct ItemState {
    // Stays false when ItemAdd rejects the item as clipped. The widget then returns before
    // drawing, and the three fields below keep their false defaults.
    bool visible = false;
    bool hovered = false;
    // The mouse button or activation key is down on the item. In button() it drives the slight
    // shrink while pressed.
    bool held = false;
    bool pressed = false;
};

// Gives animate() its target: 1 while the state holds, 0 otherwise.
float as_float(bool b) { return b ? 1.0f : 0.0f; }

// The items laid out in the frame numbered `frame`.
struct LayoutCount {
    // ImGui's frame numbers start at 0, so -1 matches none and the first item ever laid out starts
    // a fresh count.
    int frame = -1;
    int32_t items = 0;
} layout_count;

// Layout, item, focus request, button behaviour and the hand cursor, for every widget.
ItemState item_behaviour(const ImRect& bb, ImGuiID id, bool enabled, bool focusable) {
    ImGuiContext& g = *GImGui;
    ItemState s;
    // The first item of a new frame starts the count over, so nothing has to reset it between
    // frames. The count goes up before the clipping test below and so includes items scrolled out
    // of view.
    if (layout_count.frame != g.FrameCount) layout_count = {g.FrameCount, 0};
    ++layout_count.items;
    // The layout cursor moves on even for a clipped item. Without this the content height would
    // change with the scroll position.
    ImGui::ItemSize(bb.GetSize());
    // The extra flag ends up in LastItemData.ItemFlags, where last_item_nav_excluded() reads it
    // back for the focus ring.
    if (!ImGui::ItemAdd(bb, id, nullptr, focusable ? ImGuiItemFlags_None : ImGuiItemFlags_NoNav))
        return s;
    s.visible = true;
    // A pending focus request goes to the first focusable item that is not clipped. Items that
    // fail either test leave it pending for the next one, and clearing it here keeps later items
    // from taking it too.
    if (focusable && focus_next_item_pending()) {
        set_focus_next_item(false);
        focus_last_item();
    }
    // A disabled item runs no behaviour at all, so a click on it cannot take the active id
    // from another widget; it stays a navigation target when it is focusable.
    if (enabled) s.pressed = ImGui::ButtonBehavior(bb, id, &s.hovered, &s.held);
    // While the keyboard or gamepad owns the highlight, a mouse resting over the item does not
    // bring up the hand.
    if (s.hovered && !g.NavHighlightItemUnderNav) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return s;
}

// The accent ring around the item that has the keyboard or gamepad focus.
void focus_ring(ImGuiID id, const ImRect& bb, float radius, bool inset, bool nav_excluded) {
    ImGuiContext& g = *GImGui;
    // NavId is 0 when nothing has the focus, so an item without an id has to be turned away first
    // or it would match.
    if (id == 0 || g.NavId != id || !g.NavCursorVisible || nav_excluded) return;
    const float t = std::max(2.0f, px(kFocusRingWidth));
    // The stroke lies about centred on its path, so half the width is added or taken off. With t =
    // 2 an inset ring uses -1 and covers the two pixels inside the bounds; with a gap of 2 an
    // outer ring uses 3 and covers the pixels from 2 to 4 outside them.
    const float offset = inset ? -t / 2 : t / 2 + px(kFocusRingGap);
    ImRect ring = bb;
    ring.Expand(offset);
    ImRect clip = bb;
    // The clip reaches a little past the stroke. The false below replaces the window's clip
    // rectangle instead of intersecting with it, so a ring that reaches beyond the window's
    // content edge is not cut off.
    clip.Expand(std::max(offset, 0.0f) + t);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(clip.Min, clip.Max, false);
    // The corner radius grows or shrinks with the offset, which keeps the ring parallel to the
    // item's corners. The lower bound of 0 covers an inset larger than the radius.
    dl->AddRect(ring.Min, ring.Max, theme_colors()[kAccent], std::max(0.0f, radius + offset), 0, t);
    dl->PopClipRect();
}

// Looks at the most recently added item, so a widget must call it before it submits another one.
// Drawing straight into the draw list in between does no harm, as that adds no item.
bool last_item_nav_excluded() {
    return (GImGui->LastItemData.ItemFlags & ImGuiItemFlags_NoNav) != 0;
}

// A label (up to any "##") at x, vertically centred in [top, top + height), whole pixels.
void draw_label(ImDrawList* dl, const char* label, int face, float size, ImU32 colour, float x,
                float top, float height, const ImVec4* clip = nullptr) {
    // The font is pushed first because GetFontSize() then returns the scaled pixel size, which the
    // vertical centring needs; `size` is the value before scaling.
    ImGui::PushFont(face_font(face), size);
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const ImVec2 pos(std::round(x), std::round(top + (height - font_size) / 2));
    dl->AddText(font, font_size, pos, colour, label, ImGui::FindRenderedTextEnd(label), 0.0f, clip);
    ImGui::PopFont();
}

// The last argument of CalcTextSize leaves out everything from "##" on, so the measured width
// agrees with the text that is drawn.
ImVec2 label_size(const char* label, int face, float size) {
    ImGui::PushFont(face_font(face), size);
    const ImVec2 s = ImGui::CalcTextSize(label, nullptr, true);
    ImGui::PopFont();
    return s;
}

// Only reads the cursor. The layout moves on later, when the rectangle's size reaches ItemSize.
ImRect rect_at_cursor(float w, float h) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    return ImRect(pos, ImVec2(pos.x + w, pos.y + h));
}

}  // namespace

// The counter is reset only by the next item, so after a frame change it still holds the old
// frame's total. Comparing frame numbers turns that stale total into 0.
int32_t items_laid_out() {
    return layout_count.frame == ImGui::GetFrameCount() ? layout_count.items : 0;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Buttons: button, nav_button, list_row, binding_button
// ---------------------------------------------------------------------------------------------

bool button(const char* label, int style, bool enabled, Units min_width, Units height) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // ImGui sets SkipItems when nothing in the window can show, for instance when it is collapsed.
    // The widget then takes no space and is not counted either.
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(label);
    const float h = px(height);
    const float text_size = height >= 44_u ? 16.0f : 14.0f;
    const ImVec2 ts = label_size(label, kSemibold, text_size);
    // The button grows with its label and never gets narrower than min_width: a 90 px label with
    // 40 px of text room gives 130 px, or 160 px if that is the minimum.
    const float w = std::max(ts.x + px(kButtonTextRoom), px(min_width));
    const ImRect bb = rect_at_cursor(w, h);
    // `enabled` is passed twice, so a disabled button is also left out of keyboard and gamepad
    // navigation, unlike a waiting binding_button, which stays reachable.
    const ItemState s = item_behaviour(bb, id, enabled, enabled);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    // Animation values are stored under keys derived from the widget's id. Each animation within
    // one widget needs its own offset, or two of them would drive the same value.
    const float hover = animate(id + 1, as_float(s.hovered), 22);
    const float press = animate(id + 2, as_float(s.held), 30);
    ImU32 fill, text;
    switch (style) {
    case kButtonPrimary:
        fill = mix_colors(t[kPrimary], t[kPrimaryHovered], hover);
        text = t[kOnPrimary];
        break;
    case kButtonSecondary:
        fill = mix_colors(t[kControl], t[kControlHovered], hover);
        text = t[kText];
        break;
    default:
        // The remaining styles have no fill at rest; the control colour only fades in with the
        // hover.
        fill = with_alpha(t[kControl], hover);
        text = t[kText];
        break;
    }
    if (!enabled) {
        fill = with_alpha(fill, 0.4f);
        text = with_alpha(text, 0.4f);
    }
    ImRect drawn = bb;
    // A negative expansion draws the button 1.5% smaller on each side when fully held: 200 px wide
    // becomes 194. The hit box, the text and the ring keep using bb, so the press cannot slip off
    // the shrinking edge.
    drawn.Expand(ImVec2(-0.015f * w * press, -0.015f * h * press));
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(drawn.Min, drawn.Max, fill, drawn.GetHeight() / 2);
    ImGui::PushFont(face_font(kSemibold), text_size);
    const ImVec2 text_pos(std::floor(bb.Min.x + (w - ts.x) / 2),
                          std::floor(bb.Min.y + (h - ImGui::GetFontSize()) / 2));
    dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), text_pos, text, label,
                ImGui::FindRenderedTextEnd(label));
    ImGui::PopFont();
    focus_ring(id, bb, h / 2, false, last_item_nav_excluded());
    return s.pressed;
}

bool nav_button(const char* label, bool selected, bool focusable, Units width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(label);
    const ImRect bb = rect_at_cursor(px(width), px(kControlHeight));
    const ItemState s = item_behaviour(bb, id, true, focusable);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    // The selected entry gets no hover fill, since the sliding indicator already marks it. It is
    // still enabled, so pressing it again returns true.
    const float hover = animate(id + 1, as_float(s.hovered && !selected), 22);
    const float chosen = animate(id + 2, as_float(selected), 18);
    ImDrawList* dl = window->DrawList;
    // The selected look itself is the sidebar's sliding indicator.
    if (hover > 0) dl->AddRectFilled(bb.Min, bb.Max, with_alpha(t[kControl], 0.6f * hover), px(kControlRounding));
    // The colour blends all the way through the animation, but a font weight cannot, so it
    // switches once at the halfway point.
    draw_label(dl, label, chosen > 0.5f ? kSemibold : kRegular, 14,
               mix_colors(t[kSecondaryText], t[kText], chosen), bb.Min.x + px(kControlTextInset), bb.Min.y,
               bb.GetHeight());
    // The ring is inset to stay within the entry's bounds. When `focusable` is false the item
    // carries NoNav and shows no ring, even if NavId still names it.
    focus_ring(id, bb, px(kControlRounding), true, last_item_nav_excluded());
    return s.pressed;
}

bool list_row(const char* label, bool selected, Units width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(label);
    const ImRect bb = rect_at_cursor(px(width), px(kListRowHeight));
    const ItemState s = item_behaviour(bb, id, true, true);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    const float hover = animate(id + 1, as_float(s.hovered), 22);
    const float chosen = animate(id + 2, as_float(selected), 18);
    // Hover is a translucent layer, and the selection blends over it. At chosen = 1 the hover part
    // has no weight left, so a selected row looks the same under the mouse.
    const ImU32 fill = mix_colors(with_alpha(t[kControl], 0.7f * hover), t[kControlHovered], chosen);
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, fill, px(kListRowRounding));
    draw_label(dl, label, selected ? kSemibold : kRegular, 14, t[kText], bb.Min.x + px(kCompactTextInset),
               bb.Min.y, bb.GetHeight());
    focus_ring(id, bb, px(kListRowRounding), true, last_item_nav_excluded());
    return s.pressed;
}

bool binding_button(const char* label, bool waiting, Units width, ImRect* rect_out,
                    const char* id_text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    // The label is part of the id unless id_text is given. A caller whose label changes, for
    // example while waiting, needs a fixed id_text, or the button would lose its focus and its
    // animations with every new label.
    const ImGuiID id = window->GetID(id_text ? id_text : label);
    const ImRect bb = rect_at_cursor(px(width), px(kBindingButtonHeight));
    // Written before the visibility test, so the caller gets the rectangle of a clipped button
    // too. It stays untouched only when the whole window skips its items.
    if (rect_out) *rect_out = bb;
    // While waiting, the button ignores presses but remains focusable, so the focus does not jump
    // elsewhere in the meantime.
    const ItemState s = item_behaviour(bb, id, !waiting, true);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    const float hover = animate(id + 1, as_float(s.hovered), 22);
    const float wait = animate(id + 2, as_float(waiting), 20);
    const ImU32 fill =
        mix_colors(mix_colors(t[kControl], t[kControlHovered], hover), t[kAccentWash], wait);
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, fill, px(kControlRounding));
    if (wait > 0.01f) dl->AddRect(bb.Min, bb.Max, with_alpha(t[kAccent], wait), px(kControlRounding), 0, px(1.5f));
    const ImVec4 clip(bb.Min.x, bb.Min.y, bb.Max.x - px(8), bb.Max.y);
    draw_label(dl, label, kRegular, 13, waiting ? t[kAccent] : t[kText], bb.Min.x + px(kCompactTextInset),
               bb.Min.y, bb.GetHeight(), &clip);
    focus_ring(id, bb, px(kControlRounding), false, last_item_nav_excluded());
    return s.pressed;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] toggle_switch
// ---------------------------------------------------------------------------------------------

bool toggle_switch(const char* id_text, bool on) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(id_text);
    const float w = px(kSwitchWidth), h = px(kSwitchHeight);
    const ImRect bb = rect_at_cursor(w, h);
    const ItemState s = item_behaviour(bb, id, true, true);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    // The switch never changes `on` itself. It reports the press, the caller flips its value, and
    // the knob slides once the new value is passed in.
    const float on_value = animate(id + 1, as_float(on), 18);
    const float hover = animate(id + 2, as_float(s.hovered), 22);
    const float eased = ease_out(on_value);
    const ImU32 off = mix_colors(t[kControlStrong], t[kFaintText], 0.35f * hover);
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, mix_colors(off, t[kPrimary], eased), h / 2);

    const float r = h / 2 - px(2);
    // The knob's centre travels from h / 2 to w - h / 2. For a 44 by 24 px switch that is x = 12
    // when off and x = 32 when on, which leaves the same margin at both ends.
    const ImVec2 centre(bb.Min.x + h / 2 + (w - h) * eased, bb.Min.y + h / 2);
    dl->AddCircleFilled(ImVec2(centre.x, centre.y + px(1)), r, IM_COL32(0, 0, 0, 30), 32);
    const ImU32 knob = dark_theme() ? t[kText] : IM_COL32_WHITE;
    dl->AddCircleFilled(centre, r, mix_colors(knob, t[kBackground], on_value), 32);
    focus_ring(id, bb, h / 2, false, last_item_nav_excluded());
    return s.pressed;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] search_field
// ---------------------------------------------------------------------------------------------

bool search_field(const char* id_text, char* buffer, size_t capacity, const char* hint,
                  Units width, OnscreenKeyboard* keyboard) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(id_text);
    const float width_px = px(width);
    const ImRect bb = rect_at_cursor(width_px, px(kControlHeight));
    const ThemeColors& t = theme_colors();
    ImDrawList* dl = window->DrawList;

    // The ids of "##text" and "##clear" are hashed under this field's id, so several fields in one
    // window do not collide. input_id has to be computed inside this push to equal the id
    // InputTextWithHint gets below.
    ImGui::PushOverrideID(id);
    const ImGuiID input_id = window->GetID("##text");
    // The east face button leaves the field and keeps the text (ImGui's own cancel reverts it).
    if (g.ActiveId == input_id && ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false))
        ImGui::ClearActiveID();
    // Opening needs the navigation cursor on this field and a fresh press. The false arguments
    // ignore key repeat, so a held button counts once.
    if (keyboard && !keyboard->open && g.NavId == input_id && g.NavCursorVisible &&
        (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) &&
        (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceDown, false) ||
         ImGui::IsKeyPressed(ImGuiKey_GamepadFaceUp, false))) {
        keyboard->open_for(buffer, capacity, input_id, ImGui::GetFrameCount());
        // The north button would also start ImGui's own editing (and ask the system for text
        // input): the press is the on-screen keyboard's alone.
        if (g.NavActivateId == input_id) g.NavActivateId = 0;
    }
    // Several fields can share one on-screen keyboard. The buffer's address tells which of them it
    // is editing, so each field needs a buffer of its own.
    const bool served = keyboard && keyboard->open && keyboard->buffer == buffer;
    if (served) keyboard->field_top = bb.Min.y;
    const bool editing = g.ActiveId == input_id || served;
    // The whole rectangle is tested, not the input item, so the lens and the clear button light
    // the field as well. The flag keeps it lit while the input itself is active, for example
    // during a text selection by dragging.
    const bool mouse_over = ImGui::IsMouseHoveringRect(bb.Min, bb.Max) &&
                            ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const float active = animate(id + 1, as_float(editing || mouse_over), 22);
    dl->AddRectFilled(bb.Min, bb.Max, mix_colors(t[kControl], t[kControlHovered], active), px(kControlRounding));

    const ImVec2 lens(bb.Min.x + px(19), bb.Min.y + bb.GetHeight() / 2 - px(1));
    dl->AddCircle(lens, px(5), t[kSecondaryText], 0, px(kThinLine));
    dl->AddLine(ImVec2(lens.x + px(3.6f), lens.y + px(3.6f)),
                ImVec2(lens.x + px(7.5f), lens.y + px(7.5f)), t[kSecondaryText], px(kMarkLine));

    ImGui::PushFont(face_font(kRegular), 14);
    const float text_top = std::round(bb.Min.y + (bb.GetHeight() - ImGui::GetFontSize()) / 2);
    ImGui::SetCursorScreenPos(ImVec2(bb.Min.x + px(kSearchIconRoom), text_top));
    // The field paints its own fill and focus ring, so ImGui's frame and navigation cursor are
    // made transparent. Six colours are pushed in all, and PopStyleColor(6) below must match that
    // number.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_NavCursor, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, t[kFaintText]);
    // While the on-screen keyboard serves the field, the text is drawn here below with its
    // caret, scrolled to keep the caret in view.
    ImGui::PushStyleColor(ImGuiCol_Text, served ? IM_COL32(0, 0, 0, 0) : t[kText]);
    const float text_left = bb.Min.x + px(kSearchIconRoom), view_width = width_px - px(70);
    ImGui::SetNextItemWidth(view_width);
    bool changed = ImGui::InputTextWithHint("##text", hint, buffer, capacity);
    if (served) {
        // The field's clear button may have emptied the text under the caret this frame.
        keyboard->caret = std::min(keyboard->caret, std::strlen(buffer));
        // The caret is a byte offset, so its x is the width of the text before it. This must
        // follow the clamp above, or the range could run past the end of the string.
        const float caret_x = ImGui::CalcTextSize(buffer, buffer + keyboard->caret).x;
        const float text_width = ImGui::CalcTextSize(buffer).x;
        keyboard->field_scroll =
            scroll_to_caret(keyboard->field_scroll, caret_x, text_width, view_width - px(2));
        const ImVec4 clip(text_left, bb.Min.y, text_left + view_width, bb.Max.y);
        // A null font and size 0 mean the current ones, so this has to happen before PopFont.
        dl->AddText(nullptr, 0, ImVec2(text_left - keyboard->field_scroll, text_top), t[kText],
                    buffer, nullptr, 0, &clip);
        // Text and caret share the same scroll. With the text's left edge at 100, a scroll of 30
        // and 80 px of text before it, the caret stands at 150.
        const float x = std::round(text_left - keyboard->field_scroll + caret_x);
        dl->AddRectFilled(ImVec2(x, text_top), ImVec2(x + std::max(1.0f, px(1.5f)), text_top + ImGui::GetFontSize()),
                          t[kAccent]);
    }
    // ImGui's own editing would hold a copy of the text that the on-screen keyboard changes
    // underneath it.
    if (served && g.ActiveId == input_id) ImGui::ClearActiveID();
    // The input does not go through item_behaviour(), so it answers a pending focus request here.
    // LastItemData still describes it at this point; the clear button below would replace it.
    const bool input_visible = g.LastItemData.ID == input_id &&
                               (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_Visible);
    if (input_visible && focus_next_item_pending()) {
        set_focus_next_item(false);
        focus_last_item();
    }
    ImGui::PopStyleColor(6);
    ImGui::PopFont();

    if (buffer[0] != '\0') {
        const ImRect clear(ImVec2(bb.Max.x - px(kSearchIconRoom), bb.Min.y), bb.Max);
        const ImGuiID clear_id = window->GetID("##clear");
        ImGui::SetCursorScreenPos(clear.Min);
        // The clear button is for the mouse only: it is not focusable, so keyboard and gamepad
        // navigation pass over it.
        const ItemState s = item_behaviour(clear, clear_id, true, false);
        if (s.visible) {
            cross_mark(s.hovered ? t[kText] : t[kSecondaryText], clear.GetCenter(), 10_u);
            if (s.pressed) {
                buffer[0] = '\0';
                // If ImGui still holds an editing state for the input, it has its own copy of the
                // old text. Reloading makes it take over the emptied buffer, or the old text could
                // come back.
                if (ImGuiInputTextState* state = ImGui::GetInputTextState(input_id))
                    state->ReloadUserBufAndMoveToEnd();
                changed = true;
            }
        }
    }
    ImGui::PopID();

    // The field as one item in the layout, whatever its parts moved the cursor to.
    ImGui::SetCursorScreenPos(bb.Min);
    ImGui::ItemSize(bb.GetSize());
    // The focus belongs to the inner input, so the ring follows input_id but surrounds the whole
    // field. The last argument is a plain false because the last item may be the clear button,
    // whose NoNav flag would suppress the ring.
    focus_ring(input_id, bb, px(kControlRounding), false, false);
    return changed;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] choice_list
// ---------------------------------------------------------------------------------------------

namespace {

// Both forms of choice_list: `label(i)` gives choice i's text for i below `count`.
template <typename Label>
bool choice_list_of(const char* id_text, int32_t count, Label label, int32_t& index, Units width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiID id = window->GetID(id_text);
    const ImGuiID popup_id = ImHashStr("##choices", 0, id);
    // Must differ from the hover key id + 1, since the fade of the list is stored separately.
    const ImGuiID opening_key = id + 3;
    const ImRect bb = rect_at_cursor(px(width), px(kControlHeight));
    const ItemState s = item_behaviour(bb, id, true, true);
    if (!s.visible) return false;

    const ThemeColors& t = theme_colors();
    const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
    const float hover = animate(id + 1, as_float(s.hovered || open), 22);
    ImDrawList* dl = window->DrawList;
    dl->AddRectFilled(bb.Min, bb.Max, mix_colors(t[kControl], t[kControlHovered], hover), px(kControlRounding));
    // An index outside the choices is allowed: the field then shows no text, and no row in the
    // list is marked.
    if (index >= 0 && index < count) {
        const ImVec4 clip(bb.Min.x, bb.Min.y, bb.Max.x - px(30), bb.Max.y);
        draw_label(dl, label(index), kRegular, 14, t[kText], bb.Min.x + px(kControlTextInset), bb.Min.y,
                   bb.GetHeight(), &clip);
    }
    chevron(t[kSecondaryText], true, ImVec2(bb.Max.x - px(18), bb.GetCenter().y), 8_u);
    focus_ring(id, bb, px(kControlRounding), false, last_item_nav_excluded());

    if (s.pressed) {
        ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
        // Starts the fade again from 0 at each opening; otherwise the value left at 1 by the last
        // one would show the list at once.
        set_animation(opening_key, 0);
    }

    bool picked = false;
    const float w = bb.GetWidth();
    // The list opens where all of it is inside the window: below the field, else above it,
    // else over it with a scroll of its own. A row outside the window could be picked unseen.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float pad = px(kChoiceListPadding);
    // Five rows of 36 px with 6 px of padding ask for 192 px. Longer lists are capped, and the
    // rest is reached by scrolling.
    const float wanted = std::min(static_cast<float>(count) * px(kListRowHeight) + 2 * pad, px(kChoiceListMaxHeight));
    const PopupPlace place = place_popup(bb.Min.y, bb.Max.y, wanted, px(6), viewport->Pos.y,
                                         viewport->Pos.y + viewport->Size.y, px(8));
    // The right edge is fitted first: in a window 800 px wide, a 300 px list for a field at x =
    // 600 moves to 500. The outer max comes last, so a list wider than the window keeps its left
    // edge visible.
    const float left = std::max(viewport->Pos.x, std::min(bb.Min.x, viewport->Pos.x + viewport->Size.x - w));
    ImGui::SetNextWindowPos(ImVec2(left, place.top));
    // The width is fixed, while the height follows the content up to the room that was found. Both
    // settings apply to the next window only, and BeginPopupEx drops them when the popup is
    // closed.
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, place.height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pad, pad));
    const bool began = ImGui::BeginPopupEx(
        popup_id, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    if (began) {
        for (int32_t i = 0; i < count; ++i) {
            // Choices with the same text would otherwise share an id.
            ImGui::PushID(i);
            if (list_row(label(i), i == index, units_of_px(w) - 12_u)) {
                // Picking the row that is already selected also counts, so the function can return
                // true with `index` unchanged.
                index = i;
                picked = true;
                ImGui::CloseCurrentPopup();
            }
            // Takes effect only as the popup appears, so the list opens with the focus on the
            // current choice and later movement is left alone.
            if (i == index) ImGui::SetItemDefaultFocus();
            // Moving onto the first or last row scrolls the list to its end, margin and all: a
            // scroll that only brings the row in view leaves its ring on the list's edge.
            if ((i == 0 || i == count - 1) && GImGui->NavJustMovedToId == ImGui::GetItemID())
                ImGui::SetScrollY(i == 0 ? 0.0f : ImGui::GetScrollMaxY());
            ImGui::PopID();
        }
        // The list fades in under a cover in the popup's own colour.
        const float opening = ease_out(animate(opening_key, 1, 20));
        // Drawn after the rows and therefore on top of them. The cover's opacity is 1 - opening,
        // and once the animation reaches 1 it is no longer drawn.
        if (opening < 1) {
            ImGuiWindow* popup = ImGui::GetCurrentWindow();
            ImDrawList* pdl = popup->DrawList;
            pdl->PushClipRect(popup->Rect().Min, popup->Rect().Max, false);
            pdl->AddRectFilled(popup->Rect().Min, popup->Rect().Max,
                               with_alpha(ImGui::GetColorU32(ImGuiCol_PopupBg), 1 - opening),
                               ImGui::GetStyle().PopupRounding);
            pdl->PopClipRect();
        }
        ImGui::EndPopup();
    }
    return picked;
}

}  // namespace

bool choice_list(const char* id_text, const std::vector<std::string>& choices, int32_t& index,
                 Units width) {
    // The text pointers belong to the vector's strings and are used only during this call.
    // choice_list_of asks only for indices from 0 to count - 1, so the unchecked access stays in
    // range and an empty vector is never indexed.
    return choice_list_of(id_text, static_cast<int32_t>(choices.size()),
                          [&](int32_t i) { return choices[i].c_str(); }, index, width);
}

bool choice_list(const char* id_text, const char* const* choices, int32_t count, int32_t& index,
                 Units width) {
    return choice_list_of(id_text, count, [&](int32_t i) { return choices[i]; }, index, width);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Cards, divider and marks
// ---------------------------------------------------------------------------------------------

void card_begin(Card& card) {
    // The card's height is known only after its content, yet its fill must lie beneath. The
    // content therefore goes to channel 1, and card_end() adds the fill to channel 0. ImGui's draw
    // lists do not support nested splits, so one card must end before another begins in the same
    // window.
    card.draw_list = ImGui::GetWindowDrawList();
    card.corner = ImGui::GetCursorScreenPos();
    card.width_px = ImGui::GetContentRegionAvail().x;
    card.draw_list->ChannelsSplit(2);
    card.draw_list->ChannelsSetCurrent(1);
}

void card_end(Card& card) {
    // The pointer is cleared at the end, so a second card_end() on the same card does nothing
    // instead of merging twice.
    if (!card.draw_list) return;
    card.draw_list->ChannelsSetCurrent(0);
    // The layout cursor now stands below the content, and that gives the card's lower edge.
    const float bottom = ImGui::GetCursorScreenPos().y;
    card.draw_list->AddRectFilled(card.corner, ImVec2(card.corner.x + card.width_px, bottom),
                                  theme_colors()[kCard], px(kCardRounding));
    card.draw_list->ChannelsMerge();
    card.draw_list = nullptr;
}

void divider(Units width) {
    const float width_px = px(width);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // Whole pixels keep the line sharp: a scale of 1.5 gives 1 px, 2 gives 2 px, and anything
    // below 1 still gives 1 px.
    const float h = std::max(1.0f, std::floor(ui_scale()));
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(pos.x + px(kRowInset), pos.y),
                                              ImVec2(pos.x + width_px - px(kRowInset), pos.y + h),
                                              theme_colors()[kDivider]);
    // The line is drawn short of both ends, but the full width is reserved in the layout.
    ImGui::Dummy(ImVec2(width_px, h));
}

void check_mark(ImU32 colour, ImVec2 c, Units size) {
    // Half the mark's width. At 10 px, g is 5 and the stroke runs from (-5, 0) through (-1.5,
    // 3.25) to (5, -3) around c, with y growing downwards.
    const float g = px(size) / 2;
    const ImVec2 points[3] = {ImVec2(c.x - g, c.y), ImVec2(c.x - 0.3f * g, c.y + 0.65f * g),
                              ImVec2(c.x + g, c.y - 0.6f * g)};
    ImGui::GetWindowDrawList()->AddPolyline(points, 3, colour, ImDrawFlags_None, px(kMarkLine));
}

void cross_mark(ImU32 colour, ImVec2 c, Units size) {
    // Each arm reaches 0.45 of the size from the centre in both directions, so a 10 px cross spans
    // 9 px before the line's own width.
    const float d = 0.45f * px(size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddLine(ImVec2(c.x - d, c.y - d), ImVec2(c.x + d, c.y + d), colour, px(kMarkLine));
    dl->AddLine(ImVec2(c.x - d, c.y + d), ImVec2(c.x + d, c.y - d), colour, px(kMarkLine));
}

void chevron(ImU32 colour, bool down, ImVec2 c, Units size) {
    const float g = px(size) / 2;
    // The sign of `tip` turns the mark over. For 8 px pointing down, g is 4 and tip is 2: the ends
    // lie 2 px above c and the point 2 px below, so the mark stays centred on c either way.
    const float tip = down ? g / 2 : -g / 2;
    const ImVec2 points[3] = {ImVec2(c.x - g, c.y - tip), ImVec2(c.x, c.y + tip),
                              ImVec2(c.x + g, c.y - tip)};
    ImGui::GetWindowDrawList()->AddPolyline(points, 3, colour, ImDrawFlags_None, px(kThinLine));
}

}  // namespace zephr
