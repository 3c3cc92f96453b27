// SPDX-License-Identifier: MIT
// "Add to Steam" as the App keeps it for the Game page's Steam card: the run while it works
// and the message of the last one.
#pragma once

#include <string>

#include "desktop/steam_run.h"

namespace zephr {

struct SteamState {
    std::string steam_message;
    SteamRun steam_run;  // "Add to Steam" while it works; its message goes to steam_message
};

}  // namespace zephr
