// SPDX-License-Identifier: MIT
// What the Controllers page keeps between frames: the player whose bindings it shows, how a
// binding waits for a gamepad press, and the gamepads it lists and tests. Whether a binding
// waits (and for which action) and whether a gamepad is under test stay with the App, since
// the sidebar and the frame loop read them too.
#pragma once

#include <SDL3/SDL_joystick.h>

#include <cstdint>
#include <vector>

namespace zephr {

struct ControllersPageState {
    int32_t tested_pad = 0;
    // The tested gamepad's buttons are only shown, not acted on, until its east button has
    // been held for a second (or a click, Escape); SDL ticks since it has been held, else 0.
    uint64_t leave_test_held_since_ms = 0;
    int32_t binding_player = 0;
    bool waiting_for_pad = false;
    uint64_t waiting_since_ms = 0;  // SDL ticks when the wait began; it ends by itself later
    std::vector<int32_t> opened_pads;
    // The connected gamepads in SDL's order, as the page last listed them; listed again once
    // pads_changed says one arrived or left.
    std::vector<SDL_JoystickID> connected_pads;
    bool pads_changed = true;
};

}  // namespace zephr
