// Key and gamepad input of one action for one player.
#pragma once

#include <cstdint>

namespace zephr {

struct PadBinding {
    int32_t button = -1;  // SDL gamepad button, -1 for none
    int32_t axis = -1;    // SDL gamepad axis, -1 for none
};

struct ControlBinding {
    int32_t key = 0;  // SDL scancode, 0 for none
    PadBinding pad;
};

constexpr int kMaxPlayers = 2;
constexpr int kMaxActions = 32;

}  // namespace zephr
