// SPDX-License-Identifier: MIT
#include "controls/binding_storage.h"
#include "controls/capture_rules.h"
#include "controls/controllers.h"
#include "controls/controllers_page_state.h"
#include "shell/app.h"

namespace zephr {

// Applies binding changes to the table in the App's page state and carries each one through to the
// settings. An SDL event is first reduced to a plain CaptureInput, capture_rule decides what it
// means, and a resulting change goes through set_binding. Both changing functions bring the
// settings up to date first, then alter the table, then save its used entries.
bool save_bindings(App& app) {
    store_bindings(app.controllers_page->bindings, *app.profile, app.game_settings);
    return app.game_settings.save();
}

void set_binding(App& app, int32_t player, bool for_pad, int32_t action, int32_t key, PadBinding pad) {
    app.reload_game_settings_if_changed();  // the change goes onto what the file holds now
    if (for_pad) assign_pad(app.controllers_page->bindings, *app.profile, player, action, pad);
    else assign_key(app.controllers_page->bindings, *app.profile, player, action, key);
    save_bindings(app);
}

void reset_player_bindings(App& app, int32_t player) {
    app.reload_game_settings_if_changed();
    reset_player(app.controllers_page->bindings, *app.profile, player);
    // A wait begun before the reset must not bind over the restored defaults.
    app.controllers_page->waiting_action = -1;
    save_bindings(app);
}

bool capture_binding_event(App& app, const SDL_Event& event) {
    CaptureInput input;
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
        input.kind = CaptureInputKind::KeyDown;
        input.repeat = event.key.repeat;
        input.scancode = static_cast<int32_t>(event.key.scancode);
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        input.kind = CaptureInputKind::PadButtonDown;
        input.button = event.gbutton.button;
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
        input.kind = CaptureInputKind::PadAxisMotion;
        input.axis = event.gaxis.axis;
        input.value = event.gaxis.value;
        break;
    default:
        // Key releases and other events pass on untouched, and the wait goes on.
        return false;
    }
    const CaptureOutcome out = capture_rule(input, app.controllers_page->waiting_for_pad);
    if (out.change == CaptureChange::SetKey)
        set_binding(app, app.controllers_page->binding_player, false, app.controllers_page->waiting_action, out.key, {});
    else if (out.change == CaptureChange::SetPad)
        set_binding(app, app.controllers_page->binding_player, true, app.controllers_page->waiting_action, 0, out.pad);
    // Cleared only after set_binding has read waiting_action; cleared earlier, the change would go
    // to action -1, which the assign functions refuse.
    if (out.stop_waiting) app.controllers_page->waiting_action = -1;
    if (out.pad_capture_ended) app.navigation.pad_capture_ended = true;
    return out.taken;
}

}  // namespace zephr
