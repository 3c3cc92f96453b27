// SPDX-License-Identifier: MIT
#include "shell/keyboard_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/app.h"
#include "shell/look.h"

namespace zephr {
namespace {

// Units: the keys, their gaps, the panel's inner margin and the help line under the keys.
constexpr float kKeyHeight = 36;
constexpr float kKeyGap = 6;
constexpr float kMargin = 16;
// The widest a key of width 1 gets; on a wide panel the rows stay centred instead of stretching.
constexpr float kMaxKeyWidth = 60;
constexpr float kHelpGap = 10;
constexpr float kHelpSize = 12.5f;
constexpr float kHelpLine = 17;  // the legend's two lines, apart

// The legend's two lines, by the labels of the gamepad in the user's hands.
void write_legend(char (&first)[128], char (&second)[128], const App& app) {
    // snprintf cuts a line that outgrows its buffer and still ends it with a zero, so long button
    // labels shorten the legend and do no more.
    std::snprintf(first, sizeof first, "%s types  \u00b7  %s deletes, held down clears all  \u00b7  %s space",
                  app.pad_face_label(0), app.pad_face_label(2), app.pad_face_label(3));
    std::snprintf(second, sizeof second, "%s and %s move the cursor  \u00b7  Start done  \u00b7  %s closes",
                  app.pad_face_label(9), app.pad_face_label(10), app.pad_face_label(1));
}

// The rows have one gap fewer than there are keys above each other. draw_keyboard_panel steps down
// by the same sizes, so a change to the layout there has to be made here too.
float panel_height_px() {
    return px(kMargin) * 2 + kKeyboardRows * px(kKeyHeight) + (kKeyboardRows - 1) * px(kKeyGap) +
           px(kHelpGap) + 2 * std::round(kHelpLine * ui_scale());
}

// The page area, where the panel sits: right of the sidebar.
ImRect panel_rect(const OnscreenKeyboard& keyboard) {
    const ImGuiViewport* v = ImGui::GetMainViewport();
    const float bottom = v->Pos.y + v->Size.y;
    return ImRect(ImVec2(v->Pos.x + px(kSidebarWidth), bottom - keyboard_panel_height(keyboard)),
                  ImVec2(v->Pos.x + v->Size.x, bottom));
}

// What a key does to the served buffer; false when it closes the keyboard.
bool press(OnscreenKeyboard& keyboard, const ScreenKey& key) {
    // Changes the text only through the served buffer and caret; closing is left to the caller,
    // which learns of it from the result.
    switch (key.action) {
    case KeyAction::Type:
        // Types the label's first byte alone, so the label of a typing key has to be a single-byte
        // character.
        type_character(keyboard.buffer, keyboard.capacity, &keyboard.caret, key.label[0]);
        break;
    case KeyAction::Space: type_character(keyboard.buffer, keyboard.capacity, &keyboard.caret, ' '); break;
    case KeyAction::Delete: delete_character(keyboard.buffer, &keyboard.caret); break;
    case KeyAction::Done: return false;
    }
    return true;
}

// Repeats count as presses, so a held direction keeps moving the focus. Several keys of the list
// pressed in one frame give a single true: D-pad and stick together move one key, not two.
bool pressed_any(std::initializer_list<ImGuiKey> keys) {
    for (ImGuiKey k : keys)
        if (ImGui::IsKeyPressed(k, true)) return true;
    return false;
}

// The gamepad's presses of this frame; false when one closed the keyboard.
bool apply_gamepad(OnscreenKeyboard& keyboard) {
    // The moves come before the press further down, so a direction and the typing button in the
    // same frame type the key just moved to.
    if (pressed_any({ImGuiKey_GamepadDpadUp, ImGuiKey_GamepadLStickUp}))
        keyboard.focus = move_key_focus(keyboard.focus, KeyMove::Up);
    if (pressed_any({ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadLStickDown}))
        keyboard.focus = move_key_focus(keyboard.focus, KeyMove::Down);
    if (pressed_any({ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadLStickLeft}))
        keyboard.focus = move_key_focus(keyboard.focus, KeyMove::Left);
    if (pressed_any({ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadLStickRight}))
        keyboard.focus = move_key_focus(keyboard.focus, KeyMove::Right);
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadL1, true))
        keyboard.caret = caret_left(keyboard.buffer, keyboard.caret);
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadR1, true))
        keyboard.caret = caret_right(keyboard.buffer, keyboard.caret);
    // The delete button takes one character; held on, the whole text, once per hold.
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceLeft, false)) {
        // Without repeat, so holding the button on does not eat characters one by one before the
        // clear.
        delete_character(keyboard.buffer, &keyboard.caret);
        keyboard.cleared_in_hold = false;
    }
    // The flag stops the clear from running again in each later frame of the same hold; the next
    // press resets it. A hold thus deletes one character at once and the rest after
    // kClearHoldSeconds.
    if (ImGui::IsKeyDown(ImGuiKey_GamepadFaceLeft) && !keyboard.cleared_in_hold &&
        ImGui::GetKeyData(ImGuiKey_GamepadFaceLeft)->DownDuration >= kClearHoldSeconds) {
        clear_text(keyboard.buffer, &keyboard.caret);
        keyboard.cleared_in_hold = true;
    }
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceUp, true))
        type_character(keyboard.buffer, keyboard.capacity, &keyboard.caret, ' ');
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceDown, true)) {
        // The focus indexes the row directly, so it must always name an existing key;
        // move_key_focus and the mouse handling below are what set it here.
        const KeyRow& row = keyboard_row(keyboard.focus.row);
        if (!press(keyboard, row.keys[keyboard.focus.key])) return false;
    }
    // Checked last, so whatever else was pressed in the closing frame has already reached the
    // text.
    return !ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false) &&
           !ImGui::IsKeyPressed(ImGuiKey_GamepadStart, false) &&
           !ImGui::IsKeyPressed(ImGuiKey_Escape, false);
}

}  // namespace

// Zero while closed, so a layout can subtract it without asking whether the keyboard is open.
float keyboard_panel_height(const OnscreenKeyboard& keyboard) {
    return keyboard.open ? panel_height_px() : 0.0f;
}

// The viewport's bottom edge while the keyboard is closed.
float keyboard_panel_top(const OnscreenKeyboard& keyboard) {
    const ImGuiViewport* v = ImGui::GetMainViewport();
    return v->Pos.y + v->Size.y - keyboard_panel_height(keyboard);
}

// Handles the gamepad first and draws after it, so the frame already shows the moved focus. Mouse
// clicks are handled while the keys are drawn, since their boxes are worked out there.
void draw_keyboard_panel(App& app) {
    OnscreenKeyboard& keyboard = app.onscreen_keyboard;
    if (!keyboard.open) return;
    // The field's own clear button or typing may have shortened the text under the caret.
    keyboard.caret = std::min(keyboard.caret, std::strlen(keyboard.buffer));
    // The press that opened the keyboard is not also its first key.
    if (ImGui::GetFrameCount() != keyboard.opened_frame && !apply_gamepad(keyboard)) {
        keyboard.close();
        app.navigation.pad_capture_ended = true;  // the closing button is no press for the page
        // Nothing has been begun yet, so leaving here needs no matching End or PopFont.
        return;
    }

    const ImRect rect = panel_rect(keyboard);
    ImGui::SetNextWindowPos(rect.Min);
    ImGui::SetNextWindowSize(rect.GetSize());
    // The window takes no part in ImGui's own navigation, as the focus among the keys is kept in
    // keyboard.focus, and it does not take the window focus when it appears. The background is
    // drawn by hand below, to round only the top corners.
    ImGui::Begin("##keyboard", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    const ThemeColors& t = theme_colors();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(rect.Min, rect.Max, t[kCard], px(kCardRounding), ImDrawFlags_RoundCornersTop);
    // The divider stops short of both rounded corners and is at least one pixel thick at small
    // scales.
    dl->AddRectFilled(ImVec2(rect.Min.x + px(kCardRounding), rect.Min.y),
                      ImVec2(rect.Max.x - px(kCardRounding), rect.Min.y + std::max(1.0f, std::floor(ui_scale()))),
                      t[kDivider]);

    const float gap = px(kKeyGap), key_h = px(kKeyHeight);
    const float room = rect.GetWidth() - 2 * px(kMargin);
    // The step from one key to the next, gap included. The last key of a row needs no gap after
    // it, hence the room plus one gap. Rounding down keeps the row from outgrowing the room.
    const float unit = std::floor(std::min(px(kMaxKeyWidth) + gap, (room + gap) / kKeyboardWidth));
    // The keys cover kKeyboardWidth steps less the last gap, and half of what is left over goes to
    // each side.
    const float left = std::round(rect.Min.x + (rect.GetWidth() - unit * kKeyboardWidth + gap) / 2);
    const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                         ImGui::IsWindowHovered(ImGuiHoveredFlags_None);
    bool keep_open = true;
    ImGui::PushFont(face_font(kRegular), 16);
    const float font_size = ImGui::GetFontSize();
    for (int32_t r = 0; r < kKeyboardRows; ++r) {
        const KeyRow& row = keyboard_row(r);
        const float top = rect.Min.y + px(kMargin) + r * (key_h + gap);
        for (int32_t i = 0; i < row.count; ++i) {
            const ScreenKey& key = row.keys[i];
            // Both edges are rounded from the same grid, so neighbours stay exactly one gap apart.
            // With a step of 65 and a gap of 6, a key ending at 1.5 stops at 98 - 6 = 92 and the
            // next one starts at 98.
            const ImRect box(ImVec2(left + std::round(key.x * unit), top),
                             ImVec2(left + std::round((key.x + key.width) * unit) - gap, top + key_h));
            const bool focused = keyboard.focus.row == r && keyboard.focus.key == i;
            const bool hovered = ImGui::IsMouseHoveringRect(box.Min, box.Max) &&
                                 ImGui::IsWindowHovered(ImGuiHoveredFlags_None);
            if (hovered && clicked) {
                keyboard.focus = KeyFocus{r, i};
                // A key that closes the keyboard only clears keep_open: the drawing goes on to the
                // end, so that PopFont and End are still reached.
                keep_open = press(keyboard, key);
            }
            // Focus wins over hover. A key just clicked takes the focus colour in the next frame,
            // as `focused` was read before the click.
            const ImU32 fill = focused ? t[kPrimary] : hovered ? t[kControlHovered] : t[kControl];
            dl->AddRectFilled(box.Min, box.Max, fill, px(8));
            const ImVec2 size = ImGui::CalcTextSize(key.label);
            dl->AddText(ImVec2(std::round(box.GetCenter().x - size.x / 2),
                               std::round(box.GetCenter().y - font_size / 2)),
                        focused ? t[kOnPrimary] : t[kText], key.label);
            if (focused) {
                const float ring = std::max(2.0f, px(2.5f));
                ImRect outer = box;
                // The outline is drawn along its middle, so half its thickness is added to leave
                // about px(3) free between key and ring. The corner radius grows by the same
                // amount to stay parallel.
                outer.Expand(ring / 2 + px(3));
                dl->AddRect(outer.Min, outer.Max, t[kAccent], px(8) + ring / 2 + px(3), 0, ring);
            }
        }
    }
    ImGui::PopFont();
    // The loop's row step counts a gap after the last row too, which is taken off again here.
    const float help_top = rect.Min.y + px(kMargin) + kKeyboardRows * (key_h + gap) - gap + px(kHelpGap);
    ImGui::PushFont(face_font(kRegular), kHelpSize);
    char legend[2][128];
    write_legend(legend[0], legend[1], app);
    for (int line = 0; line < 2; ++line) {
        const ImVec2 help = ImGui::CalcTextSize(legend[line]);
        // Centred, but a line wider than the panel starts at the left margin and runs out on the
        // right, so its beginning stays readable.
        dl->AddText(ImVec2(std::round(std::max(rect.Min.x + px(kMargin), rect.GetCenter().x - help.x / 2)),
                           std::round(help_top + line * std::round(kHelpLine * ui_scale()))),
                    t[kSecondaryText], legend[line]);
    }
    ImGui::PopFont();
    ImGui::End();
    // A click elsewhere in the window puts the keyboard away, as B does.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsMouseHoveringRect(rect.Min, rect.Max))
        keep_open = false;
    // Closes after End, for a click on the closing key and a click outside alike.
    // pad_capture_ended stays as it is, since no gamepad button did the closing.
    if (!keep_open) keyboard.close();
}

}  // namespace zephr
