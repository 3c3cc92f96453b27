// SPDX-License-Identifier: MIT
// The on-screen keyboard's layout, the moves of its focus and its edits of a text buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/onscreen_keyboard.h"

namespace {

using zephr::KeyFocus;
using zephr::KeyMove;

std::string label_at(KeyFocus f) { return zephr::keyboard_row(f.row).keys[f.key].label; }

KeyFocus play(KeyFocus f, const std::string& moves) {
    for (char c : moves) {
        const KeyMove m = c == 'U' ? KeyMove::Up : c == 'D' ? KeyMove::Down : c == 'L' ? KeyMove::Left : KeyMove::Right;
        f = zephr::move_key_focus(f, m);
    }
    return f;
}

TEST(OnscreenKeyboard, LettersStandInQwertyRowsUnderTheDigitsAndOverTheSymbols) {
    // The symbols are those feature ids and names are made of.
    const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm", "_-.'/:&+()"};
    for (int r = 0; r < 5; ++r) {
        std::string letters;
        const zephr::KeyRow& row = zephr::keyboard_row(r);
        for (int i = 0; i < row.count; ++i) {
            EXPECT_EQ(row.keys[i].action, zephr::KeyAction::Type);
            letters += row.keys[i].label;
        }
        EXPECT_EQ(letters, rows[r]);
    }
    EXPECT_EQ(label_at(KeyFocus{}), "q") << "the focus starts on q";
    // No key overlaps another or leaves the keyboard.
    for (int r = 0; r < zephr::kKeyboardRows; ++r) {
        const zephr::KeyRow& row = zephr::keyboard_row(r);
        for (int i = 0; i < row.count; ++i) {
            EXPECT_GE(row.keys[i].x, 0);
            EXPECT_LE(row.keys[i].x + row.keys[i].width, zephr::kKeyboardWidth);
            if (i > 0) {
                EXPECT_GE(row.keys[i].x, row.keys[i - 1].x + row.keys[i - 1].width);
            }
        }
    }
}

TEST(OnscreenKeyboard, TheFocusMovesToTheKeyUnderItWrapsAlongARowAndStopsAtTopAndBottom) {
    const struct {
        const char* moves;  // from q
        const char* label;
    } cases[] = {
        {"", "q"},           {"L", "p"},            {"LR", "q"},        {"U", "1"},
        {"UU", "1"},         {"UL", "0"},           {"D", "a"},         {"DL", "l"},
        {"DRRRRR", "h"},     {"DRRRRRU", "u"},      // h stands between y and u
        {"DD", "z"},         {"DDL", "m"},          {"DDD", "."},       {"DDDD", "Space"},
        {"DDDDD", "Space"},  {"DDDDL", "Done"},     {"RRRRRRRRRR", "q"}, {"RRRRRRRRRD", "l"},
        {"RRRRRRRRRDD", "m"}, {"RRRRRRRRRDDD", "("}, {"RRRRRRRRRDDDD", "Done"},
        {"RRRRRRRRRDDDDR", "Space"}, {"RRRRRRDDDD", "Delete"}, {"DDDU", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(label_at(play(KeyFocus{}, c.moves)), c.label) << c.moves;
    // The way a window test types "hit": h, up and right to i, left three to t.
    const KeyFocus h = play(KeyFocus{}, "DRRRRR");
    const KeyFocus i = play(h, "UR");
    EXPECT_EQ(label_at(i), "i");
    EXPECT_EQ(label_at(play(i, "LLL")), "t");
}

// Applies edits to a buffer of `capacity` bytes: letters type, '<' deletes, '[' and ']' move
// the caret, '!' clears.
std::string edit(const char* start, size_t caret, const std::string& edits, size_t capacity = 16,
                 size_t* caret_out = nullptr) {
    char buffer[32] = {};
    std::strncpy(buffer, start, sizeof buffer - 1);
    for (char c : edits) {
        if (c == '<') zephr::delete_character(buffer, &caret);
        else if (c == '[') caret = zephr::caret_left(buffer, caret);
        else if (c == ']') caret = zephr::caret_right(buffer, caret);
        else if (c == '!') zephr::clear_text(buffer, &caret);
        else zephr::type_character(buffer, capacity, &caret, c);
    }
    if (caret_out) *caret_out = caret;
    return buffer;
}

TEST(OnscreenKeyboard, EditsHappenAtTheCaretByWholeCharacters) {
    const struct {
        const char* start;
        size_t caret;
        const char* edits;
        size_t capacity;
        const char* text;
        size_t caret_after;
    } cases[] = {
        {"", 0, "hitbox", 5, "hitb", 4},  // four characters and the terminating zero
        {"hit", 3, "_box", 16, "hit_box", 7},
        {"hitbox", 3, "_", 16, "hit_box", 4},  // typed in the middle
        {"first", 5, "[[[[[x", 16, "xfirst", 1},
        {"first", 0, "[", 16, "first", 0},  // the caret stops at the ends
        {"first", 5, "]", 16, "first", 5},
        {"first", 99, "<", 16, "firs", 4},  // a caret past the text is at its end
        {"hit", 1, "<<", 16, "it", 0},
        {"first_hit", 5, "[<", 16, "firt_hit", 3},
        {"ab\xc3\xa9\xe2\x82\xac", 7, "<", 16, "ab\xc3\xa9", 4},  // "ab\u00e9\u20ac": whole sequences
        {"ab\xc3\xa9\xe2\x82\xac", 7, "[[x", 16, "abx\xc3\xa9\xe2\x82\xac", 3},
        {"a\xc3\xa9", 0, "]]", 16, "a\xc3\xa9", 3},
        {"\x80\x80", 2, "<", 16, "", 0},  // continuation bytes alone: taken one run at a time
        {"hit", 2, "!", 16, "", 0},
        {"", 0, "!<[]", 16, "", 0},  // nothing to clear, delete or move over
    };
    for (const auto& c : cases) {
        size_t caret = 0;
        EXPECT_EQ(edit(c.start, c.caret, c.edits, c.capacity, &caret), c.text) << c.start << " " << c.edits;
        EXPECT_EQ(caret, c.caret_after) << c.start << " " << c.edits;
    }
    char full[5] = "hitb";
    size_t caret = 2;
    EXPECT_FALSE(zephr::type_character(full, sizeof full, &caret, 'o'));
    EXPECT_EQ(caret, 2u);
    char empty[4] = "";
    caret = 0;
    EXPECT_FALSE(zephr::delete_character(empty, &caret)) << "nothing left to delete";
}

TEST(OnscreenKeyboard, TheFieldScrollsOnlyAsFarAsTheCaretNeeds) {
    const struct {
        float scroll, caret_x, text_width, view;
        float expected;
    } cases[] = {
        {0, 50, 50, 100, 0},      // short text: no scroll
        {0, 150, 150, 100, 50},   // the caret at the end of a long text: just in view
        {50, 120, 150, 100, 50},  // in view: unchanged
        {50, 20, 150, 100, 20},   // left of the view: the view comes back to it
        {80, 150, 150, 100, 50},  // never more than the text needs
        {60, 0, 150, 100, 0},
        {30, 40, 40, 100, 0},     // the text shortened under a scroll
    };
    for (const auto& c : cases)
        EXPECT_EQ(zephr::scroll_to_caret(c.scroll, c.caret_x, c.text_width, c.view), c.expected)
            << c.scroll << " " << c.caret_x << " " << c.text_width;
}

TEST(OnscreenKeyboard, ItReopensOnTheLastKeyWithTheCaretAtTheEnd) {
    zephr::OnscreenKeyboard keyboard;
    char text[16] = "hit";
    keyboard.open_for(text, sizeof text, 7, 1);
    EXPECT_EQ(label_at(keyboard.focus), "q");
    EXPECT_EQ(keyboard.caret, 3u);
    keyboard.focus = play(keyboard.focus, "DDD");
    keyboard.caret = 1;
    keyboard.close();
    keyboard.open_for(text, sizeof text, 7, 9);
    EXPECT_EQ(label_at(keyboard.focus), ".");
    EXPECT_EQ(keyboard.caret, 3u);
}

}  // namespace
