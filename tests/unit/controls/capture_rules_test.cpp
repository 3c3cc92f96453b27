// SPDX-License-Identifier: MIT
// What a press does while a binding waits for a key or a gamepad input.
#include <gtest/gtest.h>

#include "controls/capture_rules.h"

namespace {

using zephr::CaptureChange;
using zephr::CaptureInput;
using zephr::CaptureInputKind;

// Builds single capture inputs and checks, one table row at a time, what zephr::capture_rule
// answers for each of them, then checks the whole seconds that zephr::capture_seconds_left gives
// for a wait. The three builders set only the fields their kind uses and leave the others at
// CaptureInput's defaults. No state passes from one row to the next, so rows can be added or
// reordered freely.
CaptureInput key(int32_t scancode, bool repeat = false) {
    CaptureInput in;
    in.kind = CaptureInputKind::KeyDown;
    in.scancode = scancode;
    in.repeat = repeat;
    return in;
}
CaptureInput button(int32_t b) {
    CaptureInput in;
    in.kind = CaptureInputKind::PadButtonDown;
    in.button = b;
    return in;
}
CaptureInput axis(int32_t a, int32_t value) {
    CaptureInput in;
    in.kind = CaptureInputKind::PadAxisMotion;
    in.axis = a;
    in.value = value;
    return in;
}

// The same press is judged by what is awaited: kA sets a waiting key but is swallowed while a
// gamepad input is awaited. The trigger limit is exclusive: 16000 passes untaken, 16001 gives the
// binding.
TEST(CaptureRules, EachPressEndsChangesOrPassesTheWaitAsTheRulesSay) {
    constexpr int32_t kA = 4, kEscape = 41, kBackspace = 42, kDelete = 76, kLeftShift = 225;
    const struct Case {
        const char* what;
        CaptureInput input;
        bool wants_pad;
        bool taken;
        CaptureChange change;
        // Compared only when change is SetKey, where 0 means cleared, as after Backspace. In the
        // other rows the 0 is filler.
        int32_t key;
        // Button first, then axis, with -1 for the one not used: button 2 is {2, -1}, axis 5 is
        // {-1, 5}. Clearing expects the default {}.
        zephr::PadBinding pad;
        // pad_ended is true only where a gamepad press itself ended the wait; Escape stops a
        // gamepad wait with it false.
        bool stop, pad_ended;
    } cases[] = {
        {"a key gives a waiting key", key(kA), false, true, CaptureChange::SetKey, kA, {}, true, false},
        {"a modifier is a key like any other", key(kLeftShift), false, true, CaptureChange::SetKey, kLeftShift, {}, true, false},
        {"a repeat is swallowed", key(kA, true), false, true, CaptureChange::None, 0, {}, false, false},
        {"a repeat of Backspace too", key(kBackspace, true), true, true, CaptureChange::None, 0, {}, false, false},
        {"Backspace clears a key", key(kBackspace), false, true, CaptureChange::SetKey, 0, {}, true, false},
        {"Delete clears a key", key(kDelete), false, true, CaptureChange::SetKey, 0, {}, true, false},
        {"Backspace clears a gamepad input", key(kBackspace), true, true, CaptureChange::SetPad, 0, {}, true, false},
        {"Escape leaves a key", key(kEscape), false, true, CaptureChange::None, 0, {}, true, false},
        {"Escape leaves a gamepad input", key(kEscape), true, true, CaptureChange::None, 0, {}, true, false},
        {"other keys wait on for a gamepad input", key(kA), true, true, CaptureChange::None, 0, {}, false, false},
        {"a button gives a waiting gamepad input", button(2), true, true, CaptureChange::SetPad, 0, {2, -1}, true, true},
        {"a button ends a key's wait unchanged", button(0), false, true, CaptureChange::None, 0, {}, true, true},
        {"the right trigger past 16000", axis(5, 16001), true, true, CaptureChange::SetPad, 0, {-1, 5}, true, true},
        {"the left trigger fully", axis(4, 32767), true, true, CaptureChange::SetPad, 0, {-1, 4}, true, true},
        {"a trigger at 16000 is not yet pulled", axis(5, 16000), true, false, CaptureChange::None, 0, {}, false, false},
        {"a stick is never an input", axis(0, 32767), true, false, CaptureChange::None, 0, {}, false, false},
        {"a stick pushed up", axis(1, -32768), true, false, CaptureChange::None, 0, {}, false, false},
        {"a trigger while a key waits passes", axis(5, 32767), false, false, CaptureChange::None, 0, {}, false, false},
        {"anything else passes", CaptureInput{}, true, false, CaptureChange::None, 0, {}, false, false},
    };
    for (const Case& c : cases) {
        const zephr::CaptureOutcome out = zephr::capture_rule(c.input, c.wants_pad);
        EXPECT_EQ(out.taken, c.taken) << c.what;
        EXPECT_EQ(out.change, c.change) << c.what;
        if (c.change == CaptureChange::SetKey) {
            EXPECT_EQ(out.key, c.key) << c.what;
        }
        if (c.change == CaptureChange::SetPad) {
            EXPECT_EQ(out.pad, c.pad) << c.what;
        }
        EXPECT_EQ(out.stop_waiting, c.stop) << c.what;
        EXPECT_EQ(out.pad_capture_ended, c.pad_ended) << c.what;
    }
}

// Times are in milliseconds and a started second counts whole: at 5999, 4999 have passed and the
// last one still shows 1. Only at 6000, after the full 5000, does it reach 0, and it stays there.
TEST(CaptureRules, AWaitCountsItsSecondsDownAndEndsAfterFive) {
    const struct {
        uint64_t started, now;
        int32_t left;
    } cases[] = {
        {1000, 1000, 5}, {1000, 1999, 5}, {1000, 2000, 4}, {1000, 5001, 1},
        {1000, 5999, 1}, {1000, 6000, 0}, {1000, 90000, 0},
        {1000, 500, 5},  // a clock read before the start counts as the start
    };
    // The label is the elapsed time in unsigned arithmetic, so the row with now = 500 would print
    // a number near 2^64.
    for (const auto& c : cases)
        EXPECT_EQ(zephr::capture_seconds_left(c.started, c.now), c.left) << c.now - c.started;
}

}  // namespace
