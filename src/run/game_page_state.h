// SPDX-License-Identifier: MIT
// What the Game page keeps between frames: only the texts it rebuilds every frame, kept so
// that once grown they are rebuilt in place without allocating.
#pragma once

#include <string>

namespace zephr {

struct GamePageState {
    std::string shown_check_message;  // the check's message, copied out from under its mutex
    std::string rom_text;             // the set's path, fitted to its row
};

}  // namespace zephr
