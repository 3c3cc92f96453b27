// SPDX-License-Identifier: MIT
// The binding rules on this game's profile: defaults, swaps within a player, keys taken from
// the other player, and the way back to the usual layout.
#include <gtest/gtest.h>

#include <string>

#include "controls/bindings.h"
#include "profile/game_profile.h"

namespace {

using zephr::BindingTable;
using zephr::PadBinding;

// Checks the binding rules by changing copies of the default table and comparing the result, then
// checks the names shown for gamepad inputs. assign_key, assign_pad and reset_player change the
// table they are given, so each test takes a fresh copy of the defaults and keeps the original to
// compare with. The expected tables are built from the starting table plus the listed differences,
// so a change in an entry nobody listed fails too. The last two tests use no table: they look up
// texts by stored name or button number and by label set.
const zephr::GameProfile& profile() { return zephr::game_profile(); }

// These values index the second dimension of the table, and the list of default keys below follows
// the same order. They run from 0 to 11, so 12 is the first action outside the profile.
enum Action { kUp, kDown, kLeft, kRight, kLp, kMp, kHp, kLk, kMk, kHk, kStart, kCoin };
// SDL scancodes, with 0 for no key. Player 1 has all of these by default except Q, which is why Q
// serves as the key nobody has.
constexpr int32_t kKeyA = 4, kKeyC = 6, kKeyQ = 20, kKeyS = 22, kKeyUp = 82;

TEST(Bindings, DefaultsGivePlayerOneTheKeysAndBothPlayersTheSameGamepad) {
    const BindingTable t = zephr::default_bindings(profile());
    const int32_t keys[] = {82, 81, 80, 79, 4, 22, 7, 29, 27, 6, 30, 34};  // arrows A S D Z X C 1 5
    for (int a = 0; a < 12; ++a) {
        EXPECT_EQ(t[0][a].key, keys[a]) << a;
        EXPECT_EQ(t[1][a].key, 0) << a;
        // Both players may hold the same gamepad input, as each has a gamepad of their own; a key
        // can serve only one of them.
        EXPECT_EQ(t[0][a].pad, t[1][a].pad) << a;
        EXPECT_FALSE(t[0][a].pad.empty()) << a;
    }
    // A pad binding is a button and an axis, with -1 for the half not used: this is axis 5, the
    // right trigger.
    EXPECT_EQ(t[0][kHk].pad, (PadBinding{-1, 5}));
    // The table is kMaxActions wide whatever the profile uses, and the slots past its twelve
    // actions must stay empty.
    for (int p = 0; p < 2; ++p)
        for (int a = 12; a < zephr::kMaxActions; ++a) EXPECT_EQ(t[p][a], zephr::ControlBinding{}) << a;
}

// One change from the defaults, and every entry that must differ from them afterwards.
struct Change {
    const char* what;
    void (*prepare)(BindingTable&);  // may be null
    int player, action;
    // Chooses the call and the field it reads: true passes input to assign_pad, false passes key
    // to assign_key.
    bool pad;
    int32_t key;
    PadBinding input;
    // Holds the whole binding, so a swap of keys that also moved the gamepad input would be
    // caught.
    struct Entry {
        int player, action;
        zephr::ControlBinding binding;
    };
    // Final values, not differences; an empty list means that the table must come out as it went
    // in.
    std::vector<Entry> changed;
};

TEST(Bindings, GivingAKeyOrInputSwapsWithinAPlayerAndTakesKeysFromTheOther) {
    const BindingTable d = zephr::default_bindings(profile());
    // Replaces the key and keeps the action's default gamepad input; with_pad does the reverse.
    auto with_key = [&](int p, int a, int32_t key) { return zephr::ControlBinding{key, d[p][a].pad}; };
    auto with_pad = [&](int p, int a, PadBinding pad) { return zephr::ControlBinding{d[p][a].key, pad}; };
    // The case with S meets both rules at once. Player 1 has S on kMp, and prepare puts it on
    // player 2's Up as well. Giving S to player 1's kLp hands kLp's old A to kMp, while player 2's
    // Up drops to 0 and gets nothing in exchange.
    const Change changes[] = {
        {"player 1's Light punch takes Hard kick's C: they swap", nullptr, 0, kLp, false, kKeyC, {},
         {{0, kLp, with_key(0, kLp, kKeyC)}, {0, kHk, with_key(0, kHk, kKeyA)}}},
        {"a key nobody has changes only that action", nullptr, 0, kLp, false, kKeyQ, {},
         {{0, kLp, with_key(0, kLp, kKeyQ)}}},
        {"player 2 takes A from player 1, who is left without it", nullptr, 1, kLp, false, kKeyA, {},
         {{1, kLp, with_key(1, kLp, kKeyA)}, {0, kLp, with_key(0, kLp, 0)}}},
        {"player 1 takes S from player 2's Up", [](BindingTable& t) { t[1][kUp].key = kKeyS; }, 0,
         kLp, false, kKeyS, {},
         {{0, kLp, with_key(0, kLp, kKeyS)}, {0, kMp, with_key(0, kMp, kKeyA)}, {1, kUp, with_key(1, kUp, 0)}}},
        {"no key swaps nothing and takes nothing", nullptr, 0, kUp, false, 0, {},
         {{0, kUp, with_key(0, kUp, 0)}}},
        {"the same key again changes nothing", nullptr, 0, kUp, false, kKeyUp, {}, {}},
        {"player 1's Light punch takes Start's button: they swap, player 2 stays", nullptr, 0, kLp,
         true, 0, {6, -1},
         {{0, kLp, with_pad(0, kLp, {6, -1})}, {0, kStart, with_pad(0, kStart, {2, -1})}}},
        {"a trigger swaps like a button", nullptr, 1, kLk, true, 0, {-1, 5},
         {{1, kLk, with_pad(1, kLk, {-1, 5})}, {1, kHk, with_pad(1, kHk, {0, -1})}}},
        {"button and axis must both match to swap", nullptr, 0, kUp, true, 0, {-1, 4},
         {{0, kUp, with_pad(0, kUp, {-1, 4})}}},
        {"no gamepad input swaps nothing", nullptr, 0, kHk, true, 0, {},
         {{0, kHk, with_pad(0, kHk, {})}}},
    };
    for (const Change& c : changes) {
        BindingTable start = d;
        if (c.prepare) c.prepare(start);
        BindingTable t = start;
        if (c.pad) zephr::assign_pad(t, profile(), c.player, c.action, c.input);
        else zephr::assign_key(t, profile(), c.player, c.action, c.key);
        BindingTable expected = start;
        // Laid over the prepared table rather than the defaults, so what prepare changed is
        // expected to stay unless an entry says otherwise.
        for (const auto& e : c.changed) expected[e.player][e.action] = e.binding;
        for (int p = 0; p < zephr::kMaxPlayers; ++p)
            for (int a = 0; a < zephr::kMaxActions; ++a) {
                EXPECT_EQ(t[p][a].key, expected[p][a].key) << c.what << ": player " << p + 1 << " action " << a;
                EXPECT_EQ(t[p][a].pad, expected[p][a].pad) << c.what << ": player " << p + 1 << " action " << a;
            }
    }
}

TEST(Bindings, IndexesOutsideTheProfileChangeNothing) {
    const BindingTable d = zephr::default_bindings(profile());
    BindingTable t = d;
    zephr::assign_key(t, profile(), 2, 0, kKeyQ);
    // Action 12 is one past the last. A is already on player 1's kLp, so a call that took the key
    // away before checking the index would show up in the final comparison.
    zephr::assign_key(t, profile(), 0, 12, kKeyA);
    zephr::assign_pad(t, profile(), -1, 0, {1, -1});
    zephr::reset_player(t, profile(), 5);
    EXPECT_EQ(t, d);
}

TEST(Bindings, ResetGivesTheDefaultsBackAndTakesTheirKeysFromTheOtherPlayer) {
    const BindingTable d = zephr::default_bindings(profile());
    BindingTable changed = d;
    changed[0][kLp] = {kKeyQ, {5, -1}};
    changed[0][kUp].key = 0;
    changed[1][kDown] = {kKeyA, {-1, 4}};
    // Written straight into the table, past assign_key, so 81 is now held by both players at once;
    // the reset of player 1 has to clear it here.
    changed[1][kMk].key = 81;  // player 1's default Down

    BindingTable t = changed;
    // Player 2's defaults contain no keys, so there is nothing to take back and player 1 keeps
    // even the changed entries, such as Q on kLp.
    zephr::reset_player(t, profile(), 1);
    for (int a = 0; a < 12; ++a) {
        EXPECT_EQ(t[1][a], d[1][a]) << "player 2 has no keys and the default gamepad";
        EXPECT_EQ(t[0][a], changed[0][a]) << "player 1 is left alone";
    }

    // Starts again from the changed table, because the first reset has already wiped player 2's A
    // and 81.
    t = changed;
    zephr::reset_player(t, profile(), 0);
    for (int a = 0; a < 12; ++a) EXPECT_EQ(t[0][a], d[0][a]) << a;
    // Only the key is taken; the trigger that player 2 put on Down stays.
    EXPECT_EQ(t[1][kDown], (zephr::ControlBinding{0, {-1, 4}})) << "A goes back to player 1";
    EXPECT_EQ(t[1][kMk].key, 0) << "so does Down";
}

TEST(Bindings, GamepadTextsShowTheirDisplayNamesInTheLabelsOfTheGamepadInUse) {
    using zephr::FaceLabels;
    // The stored text names a place, not a printed letter: "a" is the bottom button for every
    // label set, which is why it shows as "B (bottom)" on the swapped layout.
    const struct {
        const char* stored;
        FaceLabels labels;
        const char* shown;
    } cases[] = {
        // No gamepad seen yet: every usual label, by place.
        {"a", FaceLabels::Unknown, "A / Cross (bottom)"},
        {"y", FaceLabels::Unknown, "Y / Triangle (top)"},
        {"a", FaceLabels::Letters, "A (bottom)"},
        {"x", FaceLabels::Letters, "X (left)"},
        {"a", FaceLabels::Shapes, "Cross (bottom)"},
        {"b", FaceLabels::Shapes, "Circle (right)"},
        {"x", FaceLabels::Shapes, "Square (left)"},
        {"y", FaceLabels::Shapes, "Triangle (top)"},
        // The swapped layout: its A is on the right, its B at the bottom.
        {"a", FaceLabels::SwappedLetters, "B (bottom)"},
        {"b", FaceLabels::SwappedLetters, "A (right)"},
        {"x", FaceLabels::SwappedLetters, "Y (left)"},
        {"y", FaceLabels::SwappedLetters, "X (top)"},
        // Other inputs read the same on every gamepad, raw SDL names included.
        {"righttrigger", FaceLabels::Shapes, "Right trigger"},
        {"dpleft", FaceLabels::Unknown, "D-pad left"},
        {"back", FaceLabels::Unknown, "Back / Select"},
        {"rightstick", FaceLabels::Unknown, "Right stick click"},
        {"guide", FaceLabels::Shapes, "Guide"},
        {"paddle1", FaceLabels::Unknown, "Back paddle 1 (upper right)"},
        {"paddle2", FaceLabels::Letters, "Back paddle 2 (upper left)"},
        {"paddle3", FaceLabels::Unknown, "Back paddle 3 (lower right)"},
        {"paddle4", FaceLabels::Unknown, "Back paddle 4 (lower left)"},
        {"touchpad", FaceLabels::Shapes, "Touchpad"},
        {"misc1", FaceLabels::Unknown, "Extra button"},
        {"none", FaceLabels::Shapes, "Not set"},
        {"misc2", FaceLabels::Unknown, "misc2"},  // unknown texts as they are
        {"", FaceLabels::Unknown, ""},
        {"A", FaceLabels::Letters, "A"},  // the table is exact about case
    };
    for (const auto& c : cases)
        EXPECT_STREQ(zephr::pad_text_display_name(c.stored, c.labels), c.shown)
            << c.stored << " " << static_cast<int>(c.labels);
}

TEST(Bindings, FaceLabelsNameTheButtonsTheGamepadPrints) {
    using zephr::FaceLabels;
    const struct {
        FaceLabels labels;
        const char* names;  // bottom, right, left, top, left and right shoulder
    } cases[] = {
        {FaceLabels::Unknown, "A B X Y LB RB"},
        {FaceLabels::Letters, "A B X Y LB RB"},
        {FaceLabels::Shapes, "Cross Circle Square Triangle L1 R1"},
        {FaceLabels::SwappedLetters, "B A Y X L R"},
    };
    for (const auto& c : cases) {
        std::string names;
        // Joins the six labels with single spaces, with none before the first: buttons 0, 1, 2, 3,
        // 9 and 10 of the swapped set give "B A Y X L R". Every number in this list must have a
        // label, as adding a null pointer to a std::string is undefined.
        for (int b : {0, 1, 2, 3, 9, 10}) names += std::string(names.empty() ? "" : " ") + zephr::face_label(c.labels, b);
        EXPECT_EQ(names, c.names);
        // Null is the answer for a button whose name does not depend on the label set. The numbers
        // include the neighbours of both labelled ranges, 0 to 3 and 9 to 10.
        for (int b : {-1, 4, 8, 11, 20}) EXPECT_EQ(zephr::face_label(c.labels, b), nullptr) << b;
    }
}

}  // namespace
