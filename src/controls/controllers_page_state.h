// SPDX-License-Identifier: MIT
// What the Controllers page keeps between frames: the bindings of both players, the player
// whose bindings it shows, which binding waits for a press and how, the gamepads it lists
// and tests, and the labels of the gamepad in the user's hands. The sidebar and the frame
// loop ask App::capturing_pad whether a wait or a test holds the gamepad.
#pragma once

#include <SDL3/SDL_joystick.h>

#include <cstdint>
#include <vector>

#include "controls/bindings.h"

namespace zephr {

struct ControllersPageState {
    BindingTable bindings{};
    int32_t waiting_action = -1;  // the action whose binding waits for a press; -1 for none
    bool pad_testing = false;  // a gamepad is under test
    // The face labels of the gamepad that last arrived or was pressed; kept when it leaves, so
    // the texts that name its buttons still speak of the gamepad in the user's hands.
    FaceLabels pad_labels = FaceLabels::Unknown;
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
