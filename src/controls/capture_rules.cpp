// SPDX-License-Identifier: MIT
#include "controls/capture_rules.h"

namespace zephr {
namespace {

// Decides what one input does to a waiting binding and how long the wait has left, without
// touching any shared state. capture_rule starts from an outcome that changes nothing and fills in
// what the input calls for; applying it is left to the caller. The scancodes and trigger axes are
// SDL's numbers written out, so no SDL header is included here.
constexpr int32_t kScancodeEscape = 41;
constexpr int32_t kScancodeBackspace = 42;
constexpr int32_t kScancodeDelete = 76;
constexpr int32_t kLeftTrigger = 4;
constexpr int32_t kRightTrigger = 5;
// Triggers run to 32767, so this asks for nearly half a pull.
constexpr int32_t kTriggerThreshold = 16000;

}  // namespace

CaptureOutcome capture_rule(const CaptureInput& input, bool wants_pad) {
    CaptureOutcome out;
    switch (input.kind) {
    case CaptureInputKind::KeyDown:
        // Set before the repeat test, so held keys and keys pressed during a gamepad wait are
        // swallowed too.
        out.taken = true;
        if (input.repeat) break;  // a held key must not bind again
        if (input.scancode == kScancodeBackspace || input.scancode == kScancodeDelete) {
            // Key 0 and the empty pad of a fresh outcome do the clearing.
            out.change = wants_pad ? CaptureChange::SetPad : CaptureChange::SetKey;
            out.stop_waiting = true;
        } else if (input.scancode == kScancodeEscape) {
            out.stop_waiting = true;
        } else if (!wants_pad) {
            out.change = CaptureChange::SetKey;
            out.key = input.scancode;
            out.stop_waiting = true;
        }
        break;
    case CaptureInputKind::PadButtonDown:
        // Any button ends the wait, a keyboard one without a change: the gamepad user has
        // no Escape.
        if (wants_pad) {
            out.change = CaptureChange::SetPad;
            out.pad = {input.button, -1};
        }
        out.taken = true;
        out.stop_waiting = true;
        out.pad_capture_ended = true;
        break;
    case CaptureInputKind::PadAxisMotion:
        if (wants_pad && input.value > kTriggerThreshold &&
            (input.axis == kLeftTrigger || input.axis == kRightTrigger)) {
            out.taken = true;
            out.change = CaptureChange::SetPad;
            out.pad = {-1, input.axis};
            out.stop_waiting = true;
            out.pad_capture_ended = true;
        }
        break;
    case CaptureInputKind::Other:
        break;
    }
    return out;
}

int32_t capture_seconds_left(uint64_t started_ms, uint64_t now_ms) {
    // A clock reading before the start counts as no time passed instead of wrapping round.
    const uint64_t elapsed = now_ms > started_ms ? now_ms - started_ms : 0;
    if (elapsed >= kCaptureWaitMs) return 0;
    // Rounds up: at 1 ms (4999 + 999) / 1000 gives 5, at 4001 ms (999 + 999) / 1000 gives 1.
    return static_cast<int32_t>((kCaptureWaitMs - elapsed + 999) / 1000);
}

}  // namespace zephr
