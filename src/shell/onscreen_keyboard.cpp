// SPDX-License-Identifier: MIT
#include "shell/onscreen_keyboard.h"

#include <algorithm>
#include <cstring>

namespace zephr {
namespace {

// Holds the key layout as constant tables, one array per row, and computes focus moves, text edits
// and the field's scroll. A move takes a KeyFocus and returns a new one, finding the key above or
// below from the tables' positions. The edits work in place on a zero-terminated buffer and a
// caret offset, and first pull a caret beyond the text back to its end. OnscreenKeyboard keeps
// that buffer, its capacity and the caret between calls, from open_for until close.
constexpr ScreenKey kDigits[] = {
    {"1", KeyAction::Type, 0, 1}, {"2", KeyAction::Type, 1, 1}, {"3", KeyAction::Type, 2, 1},
    {"4", KeyAction::Type, 3, 1}, {"5", KeyAction::Type, 4, 1}, {"6", KeyAction::Type, 5, 1},
    {"7", KeyAction::Type, 6, 1}, {"8", KeyAction::Type, 7, 1}, {"9", KeyAction::Type, 8, 1},
    {"0", KeyAction::Type, 9, 1}};
constexpr ScreenKey kTop[] = {
    {"q", KeyAction::Type, 0, 1}, {"w", KeyAction::Type, 1, 1}, {"e", KeyAction::Type, 2, 1},
    {"r", KeyAction::Type, 3, 1}, {"t", KeyAction::Type, 4, 1}, {"y", KeyAction::Type, 5, 1},
    {"u", KeyAction::Type, 6, 1}, {"i", KeyAction::Type, 7, 1}, {"o", KeyAction::Type, 8, 1},
    {"p", KeyAction::Type, 9, 1}};
// Nine keys in a ten-wide keyboard start half a key in, so the row is centred from 0.5 to 9.5.
constexpr ScreenKey kMiddle[] = {
    {"a", KeyAction::Type, 0.5f, 1}, {"s", KeyAction::Type, 1.5f, 1}, {"d", KeyAction::Type, 2.5f, 1},
    {"f", KeyAction::Type, 3.5f, 1}, {"g", KeyAction::Type, 4.5f, 1}, {"h", KeyAction::Type, 5.5f, 1},
    {"j", KeyAction::Type, 6.5f, 1}, {"k", KeyAction::Type, 7.5f, 1}, {"l", KeyAction::Type, 8.5f, 1}};
constexpr ScreenKey kBottom[] = {
    {"z", KeyAction::Type, 1.5f, 1}, {"x", KeyAction::Type, 2.5f, 1}, {"c", KeyAction::Type, 3.5f, 1},
    {"v", KeyAction::Type, 4.5f, 1}, {"b", KeyAction::Type, 5.5f, 1}, {"n", KeyAction::Type, 6.5f, 1},
    {"m", KeyAction::Type, 7.5f, 1}};
constexpr ScreenKey kSymbols[] = {
    {"_", KeyAction::Type, 0, 1}, {"-", KeyAction::Type, 1, 1}, {".", KeyAction::Type, 2, 1},
    {"'", KeyAction::Type, 3, 1}, {"/", KeyAction::Type, 4, 1}, {":", KeyAction::Type, 5, 1},
    {"&", KeyAction::Type, 6, 1}, {"+", KeyAction::Type, 7, 1}, {"(", KeyAction::Type, 8, 1},
    {")", KeyAction::Type, 9, 1}};
// Nothing lies left of 1.5 here, so a move down from "_" (middle 0.5) finds no span and takes the
// nearest key, Space.
constexpr ScreenKey kActions[] = {{"Space", KeyAction::Space, 1.5f, 5},
                                  {"Delete", KeyAction::Delete, 6.5f, 1.75f},
                                  {"Done", KeyAction::Done, 8.25f, 1.75f}};

// The order is top to bottom and is what KeyFocus::row indexes. Each count is written by hand and
// must match its array: a larger one reads past the end, a smaller one makes keys unreachable.
constexpr KeyRow kRows[kKeyboardRows] = {{kDigits, 10}, {kTop, 10},     {kMiddle, 9},
                                         {kBottom, 7},  {kSymbols, 10}, {kActions, 3}};

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The key of `row` under x (in key widths): the one whose span holds x, taking the right one
// where two meet; else the nearest.
int32_t key_under(const KeyRow& row, float x) {
    int32_t best = 0;
    float best_distance = 1e9f;
    for (int32_t i = 0; i < row.count; ++i) {
        const ScreenKey& k = row.keys[i];
        // The span excludes its right edge: the middle of "a" is 1.0, where "q" ends and "w"
        // begins, so up from "a" gives "w".
        if (x >= k.x && x < k.x + k.width) return i;
        const float d = x < k.x ? k.x - x : x - (k.x + k.width);
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

// `row` is not checked; it must be from 0 to kKeyboardRows - 1.
const KeyRow& keyboard_row(int32_t row) { return kRows[row]; }

// `focus` must name an existing key, as both indexes are used unchecked. Up and down do not always
// undo each other: down from "_" reaches Space, whose middle, 4.0, leads back up to "/".
KeyFocus move_key_focus(KeyFocus focus, KeyMove move) {
    const KeyRow& row = kRows[focus.row];
    switch (move) {
    case KeyMove::Left:
        focus.key = focus.key > 0 ? focus.key - 1 : row.count - 1;
        break;
    case KeyMove::Right:
        focus.key = focus.key + 1 < row.count ? focus.key + 1 : 0;
        break;
    case KeyMove::Up:
    case KeyMove::Down: {
        const int32_t next = focus.row + (move == KeyMove::Up ? -1 : 1);
        if (next < 0 || next >= kKeyboardRows) break;
        const ScreenKey& k = row.keys[focus.key];
        focus.key = key_under(kRows[next], k.x + k.width / 2);
        focus.row = next;
        break;
    }
    }
    return focus;
}

bool type_character(char* buffer, size_t capacity, size_t* caret, char c) {
    const size_t length = std::strlen(buffer);
    // One byte goes to the new character and one to the terminator: a capacity of 8 holds 7
    // characters, and the next is refused with the caret untouched.
    if (length + 1 >= capacity) return false;
    const size_t at = std::min(*caret, length);
    // The + 1 carries the terminator along. Typing b into "ac" at caret 1 moves two bytes, "c" and
    // the zero, then leaves "abc" with the caret at 2.
    std::memmove(buffer + at + 1, buffer + at, length - at + 1);
    buffer[at] = c;
    *caret = at + 1;
    return true;
}

bool delete_character(char* buffer, size_t* caret) {
    const size_t length = std::strlen(buffer);
    const size_t end = std::min(*caret, length);
    if (end == 0) return false;
    // With a two-byte character after "a" and the caret at 3, start is 1, so both bytes go and the
    // terminator moves to offset 1.
    const size_t start = caret_left(buffer, end);
    std::memmove(buffer + start, buffer + end, length - end + 1);
    *caret = start;
    return true;
}

// The caret returns to 0 even when the text was already empty and the result is false.
bool clear_text(char* buffer, size_t* caret) {
    *caret = 0;
    if (buffer[0] == '\0') return false;
    buffer[0] = '\0';
    return true;
}

size_t caret_left(const char* buffer, size_t caret) {
    size_t at = std::min(caret, std::strlen(buffer));
    if (at == 0) return 0;
    // Back over continuation bytes (10xxxxxx) to the sequence's first byte.
    do {
        --at;
    } while (at > 0 && continuation(buffer[at]));
    return at;
}

size_t caret_right(const char* buffer, size_t caret) {
    const size_t length = std::strlen(buffer);
    size_t at = std::min(caret, length);
    if (at == length) return at;
    do {
        ++at;
    } while (at < length && continuation(buffer[at]));
    return at;
}

// With a view of 100, a text of 300 and the caret at 250, a scroll of 0 becomes 150. If the text
// then shrinks to 120 with the caret at its end, 150 first becomes 120, then the cap of 120 - 100
// brings it to 20.
float scroll_to_caret(float scroll, float caret_x, float text_width, float view_width) {
    if (caret_x < scroll) scroll = caret_x;
    if (caret_x > scroll + view_width) scroll = caret_x - view_width;
    // No empty room right of the text while the caret is at its end.
    scroll = std::min(scroll, std::max(0.0f, std::max(text_width, caret_x) - view_width));
    return std::max(scroll, 0.0f);
}

// Keeps the pointer, not a copy, so `text` must be zero-terminated and outlive the open keyboard.
void OnscreenKeyboard::open_for(char* text, size_t text_capacity, uint32_t id, int32_t frame) {
    open = true;
    buffer = text;
    capacity = text_capacity;
    field_id = id;
    caret = std::strlen(text);
    field_scroll = 0;
    cleared_in_hold = false;
    opened_frame = frame;
    bring_field_up = true;
}

void OnscreenKeyboard::close() {
    open = false;
    buffer = nullptr;
    capacity = 0;
    field_id = 0;
    bring_field_up = false;
}

}  // namespace zephr
