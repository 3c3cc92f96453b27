// SPDX-License-Identifier: MIT
// The widgets every page is built from. Each follows the shape of ImGui's own: an id, a
// rectangle, the item, the behaviour, the drawing and the focus ring. They own no application
// data, only their animation values, keyed by their id.
// Lengths are Units (look.h); positions, which come from ImGui's cursor and rectangles, are
// pixels.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/look.h"
#include "shell/onscreen_keyboard.h"

namespace zephr {

enum ButtonStyle : int { kButtonPrimary = 0, kButtonSecondary = 1, kButtonQuiet = 2 };

// Pill button; true on the frame it is activated.
bool button(const char* label, int style, bool enabled, Units min_width, Units height);
// True when clicked; the caller flips the value.
bool toggle_switch(const char* id, bool on);
// True when the text changed or was cleared. With a `keyboard`, A or the north button of a
// gamepad on the field opens it for the field's buffer (a gamepad has no keys to type with);
// while it serves the field, the field shows as being edited.
bool search_field(const char* id, char* buffer, size_t capacity, const char* hint, Units width,
                  OnscreenKeyboard* keyboard = nullptr);
bool nav_button(const char* label, bool selected, bool focusable, Units width);
// A list_row's height, for lists that clip rows out of view.
constexpr Units kListRowHeight = 34_u;
bool list_row(const char* label, bool selected, Units width);
// Also hands back its rectangle in pixels. With an `id`, the identity comes from it and the
// whole label is drawn, so a label that changes (a new key) keeps the focus on the button.
bool binding_button(const char* label, bool waiting, Units width, ImRect* rect_out,
                    const char* id = nullptr);
// True when the user picked a choice, after storing it in index.
bool choice_list(const char* id, const std::vector<std::string>& choices, int32_t& index, Units width);
// The same over `count` texts the caller keeps (a fixed list needs no strings built).
bool choice_list(const char* id, const char* const* choices, int32_t count, int32_t& index, Units width);

// A card's background is drawn under its rows once their height is known.
struct Card {
    ImDrawList* draw_list = nullptr;
    ImVec2 corner;  // pixels
    float width_px = 0;
};
void card_begin(Card& card);
void card_end(Card& card);
void divider(Units width);

// The widgets laid out so far in this frame, seen or clipped: what a long list costs, which
// --screenshot prints for the tests.
int32_t items_laid_out();

// Marks, drawn without an item, around a centre in pixels.
void check_mark(ImU32 colour, ImVec2 centre, Units size);
void cross_mark(ImU32 colour, ImVec2 centre, Units size);
void chevron(ImU32 colour, bool down, ImVec2 centre, Units size);

}  // namespace zephr
