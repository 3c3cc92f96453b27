// SPDX-License-Identifier: MIT
// The on-screen keyboard's plain part: its layout, the moves of its focus and the edits it
// makes to a text buffer. A gamepad cannot type; this keyboard types for it. Drawing and
// reading the gamepad are keyboard_panel.h's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zephr {

enum class KeyAction { Type, Space, Delete, Done };

// One key: its label, what it does (Type: the label's one character) and its place in its
// row, in key widths from the keyboard's left edge.
struct ScreenKey {
    const char* label;
    KeyAction action;
    float x;
    float width;
};

struct KeyRow {
    const ScreenKey* keys;
    int32_t count;
};

// Digits, then the letters in QWERTY rows, then Space, Delete and Done.
constexpr int32_t kKeyboardRows = 5;
constexpr float kKeyboardWidth = 10;  // in key widths
const KeyRow& keyboard_row(int32_t row);

struct KeyFocus {
    int32_t row = 1;  // "q"
    int32_t key = 0;
    bool operator==(const KeyFocus&) const = default;
};

enum class KeyMove { Up, Down, Left, Right };

// Left and right step along the row and stop at its ends; up and down go to the key of the
// next row under the middle of the focused one (the right one where two meet), and stop at
// the top and bottom rows.
KeyFocus move_key_focus(KeyFocus focus, KeyMove move);

// Edits of a zero-terminated buffer of `capacity` bytes; false when nothing changed (the
// buffer is full, or empty).
bool type_character(char* buffer, size_t capacity, char c);
// Removes the last character, all the bytes of a UTF-8 sequence at once.
bool delete_character(char* buffer);

// The keyboard as the App keeps it: open for one text field's buffer.
struct OnscreenKeyboard {
    bool open = false;
    char* buffer = nullptr;  // the field's, owned by its caller; valid while open
    size_t capacity = 0;
    uint32_t field_id = 0;   // the field being served
    KeyFocus focus;
    int32_t opened_frame = -1;    // the press that opened it types nothing
    bool bring_field_up = false;  // the page scrolls the field to its top once
    float field_top = 0;          // where the field was drawn, pixels on screen

    void open_for(char* text, size_t text_capacity, uint32_t id, int32_t frame);
    void close();
};

}  // namespace zephr
