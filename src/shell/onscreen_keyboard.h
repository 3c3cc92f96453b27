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

// Digits, then the letters in QWERTY rows, the symbols names are made of, then Space,
// Delete and Done.
constexpr int32_t kKeyboardRows = 6;
constexpr float kKeyboardWidth = 10;  // in key widths
const KeyRow& keyboard_row(int32_t row);

struct KeyFocus {
    int32_t row = 1;  // "q"
    int32_t key = 0;
    bool operator==(const KeyFocus&) const = default;
};

enum class KeyMove { Up, Down, Left, Right };

// Left and right step along the row and wrap around at its ends; up and down go to the key
// of the next row under the middle of the focused one (the right one where two meet), and
// stop at the top and bottom rows.
KeyFocus move_key_focus(KeyFocus focus, KeyMove move);

// Edits of a zero-terminated buffer of `capacity` bytes at the caret, a byte offset that they
// keep on a character's first byte; false when nothing changed (the buffer is full, or
// there is nothing before the caret).
bool type_character(char* buffer, size_t capacity, size_t* caret, char c);
// Removes the character before the caret, all the bytes of a UTF-8 sequence at once.
bool delete_character(char* buffer, size_t* caret);
// Empties the buffer.
bool clear_text(char* buffer, size_t* caret);
// The caret one character left or right, stopping at the ends; a caret beyond the text (the
// text changed under it) comes back to its end.
size_t caret_left(const char* buffer, size_t caret);
size_t caret_right(const char* buffer, size_t caret);

// The field's horizontal scroll that keeps the caret, `caret_x` from the text's start, in a
// view `view_width` wide: unchanged while the caret is in view, else just enough; never past
// what the text's `text_width` needs.
float scroll_to_caret(float scroll, float caret_x, float text_width, float view_width);

// Held this long, the delete button clears the whole text.
constexpr float kClearHoldSeconds = 0.6f;

// The keyboard as the App keeps it: open for one text field's buffer.
struct OnscreenKeyboard {
    bool open = false;
    char* buffer = nullptr;  // the field's, owned by its caller; valid while open
    size_t capacity = 0;
    uint32_t field_id = 0;   // the field being served
    KeyFocus focus;               // kept when it closes: it opens on the last key used
    size_t caret = 0;             // byte offset in `buffer`
    float field_scroll = 0;       // pixels of the text scrolled out at the field's left
    bool cleared_in_hold = false;  // the held delete button has cleared the text once
    int32_t opened_frame = -1;    // the press that opened it types nothing
    bool bring_field_up = false;  // the page scrolls the field to its top once
    float field_top = 0;          // where the field was drawn, pixels on screen

    void open_for(char* text, size_t text_capacity, uint32_t id, int32_t frame);
    void close();
};

}  // namespace zephr
