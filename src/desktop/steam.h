// Adding the game and the launcher to the Steam library.
#pragma once

#include <string>

namespace zephr {

// Whether a Steam client (or SteamOS's tool) can be reached through PATH.
bool steam_available();

// Runs the Steam steps; replaces `message` with what the user reads. True on full success.
bool add_to_steam(std::string& message);

}  // namespace zephr
