// SPDX-License-Identifier: MIT
// The bindings as the App holds them: changing them by their rules with a save at once, and
// the capture that gives a waiting binding the next key or gamepad press.
#pragma once

#include <SDL3/SDL_events.h>

#include <cstdint>

#include "controls/bindings.h"

namespace zephr {

class App;

// Writes every used binding into the game settings and saves settings.ini; the save's result.
bool save_bindings(App& app);
// Gives (player, action) the gamepad input `pad` (for_pad) or the key `key`, by the swap
// rules, and saves.
void set_binding(App& app, int32_t player, bool for_pad, int32_t action, int32_t key, PadBinding pad);
// The player's defaults back ("Back to the usual layout"); ends any waiting and saves.
void reset_player_bindings(App& app, int32_t player);
// Called first for every event while a binding waits; true when it took the event.
bool capture_binding_event(App& app, const SDL_Event& event);

}  // namespace zephr
