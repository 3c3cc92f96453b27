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

TEST(OnscreenKeyboard, LettersStandInQwertyRowsUnderTheDigits) {
    const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (int r = 0; r < 4; ++r) {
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

TEST(OnscreenKeyboard, TheFocusMovesToTheKeyUnderItAndStopsAtTheEdges) {
    const struct {
        const char* moves;  // from q
        const char* label;
    } cases[] = {
        {"", "q"},          {"L", "q"},          {"U", "1"},       {"UU", "1"},
        {"D", "a"},         {"DRRRRR", "h"},     {"DRRRRRU", "u"},  // h stands between y and u
        {"DD", "z"},        {"DDD", "Space"},    {"DDDD", "Space"}, {"RRRRRRRRRRRR", "p"},
        {"RRRRRRRRRD", "l"}, {"RRRRRRRRRDD", "m"}, {"RRRRRRRRRDDDR", "Done"},
        {"RRRRRRRDDD", "Delete"}, {"DDDU", "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(label_at(play(KeyFocus{}, c.moves)), c.label) << c.moves;
    // The way a window test types "hit": h, up and right to i, left three to t.
    const KeyFocus h = play(KeyFocus{}, "DRRRRR");
    const KeyFocus i = play(h, "UR");
    EXPECT_EQ(label_at(i), "i");
    EXPECT_EQ(label_at(play(i, "LLL")), "t");
}

TEST(OnscreenKeyboard, TypingStopsAtTheCapacityAndDeletingTakesWholeCharacters) {
    char buffer[5] = "";
    for (char c : std::string("hitbox")) zephr::type_character(buffer, sizeof buffer, c);
    EXPECT_STREQ(buffer, "hitb") << "four characters and the terminating zero";
    EXPECT_FALSE(zephr::type_character(buffer, sizeof buffer, 'o'));

    char utf8[16] = "ab\xc3\xa9\xe2\x82\xac";  // "abé€"
    EXPECT_TRUE(zephr::delete_character(utf8));
    EXPECT_STREQ(utf8, "ab\xc3\xa9");
    EXPECT_TRUE(zephr::delete_character(utf8));
    EXPECT_STREQ(utf8, "ab");
    EXPECT_TRUE(zephr::delete_character(utf8));
    EXPECT_TRUE(zephr::delete_character(utf8));
    EXPECT_FALSE(zephr::delete_character(utf8)) << "nothing left to delete";
    EXPECT_STREQ(utf8, "");
    char stray[4] = "\x80\x80";  // continuation bytes alone: taken one run at a time
    EXPECT_TRUE(zephr::delete_character(stray));
    EXPECT_STREQ(stray, "");
}

}  // namespace
