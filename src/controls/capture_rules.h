// SPDX-License-Identifier: MIT
// What a key or gamepad press does while a binding waits for one, apart from SDL's events,
// so the rules can be tested alone. Scancodes, buttons and axes use SDL's numbering.
#pragma once

#include <cstdint>

#include "controls/bindings.h"

namespace zephr {

enum class CaptureInputKind { KeyDown, PadButtonDown, PadAxisMotion, Other };

struct CaptureInput {
    CaptureInputKind kind = CaptureInputKind::Other;
    bool repeat = false;    // a key held down
    int32_t scancode = 0;   // KeyDown
    int32_t button = -1;    // PadButtonDown
    int32_t axis = -1;      // PadAxisMotion
    int32_t value = 0;      // PadAxisMotion
};

enum class CaptureChange { None, SetKey, SetPad };

struct CaptureOutcome {
    bool taken = false;            // the event goes no further
    CaptureChange change = CaptureChange::None;
    int32_t key = 0;               // SetKey: the new key (0 clears)
    PadBinding pad;                // SetPad: the new input (none clears)
    bool stop_waiting = false;
    bool pad_capture_ended = false;  // keep the navigation off until the gamepad is let go
};

// `wants_pad`: the waiting binding is a gamepad input (else a keyboard key).
CaptureOutcome capture_rule(const CaptureInput& input, bool wants_pad);

// A wait ends by itself, changing nothing, this long after it began: with a gamepad alone
// there is no key that leaves it (the east button binds like any other).
constexpr uint64_t kCaptureWaitMs = 5000;
// The whole seconds the wait that began at `started_ms` has left at `now_ms`, counted up
// (5 at its start, 1 in its last second); 0 once it is over.
int32_t capture_seconds_left(uint64_t started_ms, uint64_t now_ms);

}  // namespace zephr
