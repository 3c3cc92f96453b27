// SPDX-License-Identifier: MIT
// The Controllers page: the connected gamepads with a live test of one of them, the key and
// gamepad input of every action for the chosen player, and the game's help about its keys.
// The bindings and their rules are binding_storage.h's and bindings.h's; the page only draws
// them and starts the waiting that capture_binding_event ends.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/binding_storage.h"
#include "controls/capture_rules.h"
#include "controls/controllers.h"
#include "controls/controllers_page_state.h"
#include "shell/app.h"
#include "shell/frame_pacing.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/question.h"
#include "shell/widgets.h"

namespace zephr {
namespace {

constexpr int kMaxPadRows = 4;
constexpr int kButtonsTested = 26;  // every button SDL names

const char* const kRowNumbers[kMaxPadRows] = {"Controller 1", "Controller 2", "Controller 3",
                                              "Controller 4"};
const char* const kPlayerLabels[kMaxPlayers] = {"Player 1", "Player 2"};
const char* const kPlayerPads[kMaxPlayers] = {"the first gamepad", "the second gamepad"};

constexpr uint64_t kLeaveTestHoldMs = 1000;

// Ends a test: the navigation comes back once the gamepad is let go, with the ring shown.
void stop_testing(App& app) {
    ControllersPageState& state = *app.controllers_page;
    state.pad_testing = false;
    state.leave_test_held_since_ms = 0;
    app.navigation.pad_capture_ended = true;
}

void draw_connected_card(App& app, Units w, const SDL_JoystickID* pads, int count) {
    ControllersPageState& state = *app.controllers_page;
    section_heading("CONNECTED");
    Card card;
    card_open(card, w);
    if (count == 0) {
        Row row = row_begin(w, "No controllers connected", nullptr, 0_u, 0_u);
        row_end(row);
    }
    for (int i = 0; i < std::min(count, kMaxPadRows); ++i) {
        if (i > 0) divider(w);
        ImGui::PushID(i);
        const char* name = SDL_GetGamepadNameForID(pads[i]);
        Row row = row_begin(w, name ? name : "?", kRowNumbers[i], 110_u, 36_u);
        const bool tested = i == state.tested_pad;
        if (button(tested ? "Testing###test" : "Test###test",
                   tested ? kButtonPrimary : kButtonSecondary, true, 110_u, 36_u)) {
            state.tested_pad = i;
            state.pad_testing = true;
            state.leave_test_held_since_ms = 0;
        }
        row_end(row);
        ImGui::PopID();
    }
    card_close(card);
    gap(24_u);
}

// The tested gamepad's held buttons and stick values, read afresh whenever a frame is drawn.
void draw_test_card(App& app, Units w, const SDL_JoystickID* pads, int count) {
    ControllersPageState& state = *app.controllers_page;
    const SDL_JoystickID id = pads[std::min(state.tested_pad, count - 1)];
    SDL_Gamepad* pad = SDL_GetGamepadFromID(id);
    if (!pad) pad = SDL_OpenGamepad(id);  // the bindings below keep it open
    if (!pad) {
        state.pad_testing = false;  // nothing to test: the navigation must not stay off
        return;
    }

    // Held buttons by the names the binding list below gives them, in this gamepad's labels.
    const FaceLabels labels = face_labels_of_type(SDL_GetGamepadType(pad));
    char held[kButtonsTested * 40] = "";
    size_t used = 0;
    for (int b = 0; b < kButtonsTested; ++b) {
        if (!SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(b))) continue;
        const char* name = pad_display_name(PadBinding{b, -1}, labels);
        const int n = std::snprintf(held + used, sizeof held - used, "%s%s", used ? "  " : "",
                                    name ? name : "?");
        if (n > 0) used = std::min(sizeof held - 1, used + static_cast<size_t>(n));
    }
    char sticks[96];
    auto axis = [pad](SDL_GamepadAxis a) { return SDL_GetGamepadAxis(pad, a) / 32767.0; };
    std::snprintf(sticks, sizeof sticks, "left %+.2f %+.2f   right %+.2f %+.2f",
                  axis(SDL_GAMEPAD_AXIS_LEFTX), axis(SDL_GAMEPAD_AXIS_LEFTY),
                  axis(SDL_GAMEPAD_AXIS_RIGHTX), axis(SDL_GAMEPAD_AXIS_RIGHTY));
    // The triggers can be bound (Hard kick has the right one by default): shown from 0 to 1.
    char triggers[64];
    auto pull = [&](SDL_GamepadAxis a) { return std::clamp(axis(a), 0.0, 1.0); };
    std::snprintf(triggers, sizeof triggers, "left %.2f   right %.2f",
                  pull(SDL_GAMEPAD_AXIS_LEFT_TRIGGER), pull(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER));

    // While testing, only the east button held for a second leaves; every other press is
    // only shown.
    char leave[96] = "";
    if (state.pad_testing) {
        const uint64_t now = interface_ticks_ms();
        if (!SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_EAST)) {
            state.leave_test_held_since_ms = 0;
        } else if (state.leave_test_held_since_ms == 0) {
            state.leave_test_held_since_ms = now;
            request_frames(2);
        } else if (now - state.leave_test_held_since_ms >= kLeaveTestHoldMs) {
            stop_testing(app);
        } else {
            request_frames(2);  // the hold is timed on frames
        }
        std::snprintf(leave, sizeof leave, "While testing, the buttons only show here. Hold %s for 1 second to stop.",
                      face_label(labels, SDL_GAMEPAD_BUTTON_EAST));
    }

    section_heading("TEST");
    Card card;
    card_open(card, w);
    row_end(row_begin(w, "Buttons", used ? held : "(press any button)", 0_u, 0_u));
    divider(w);
    row_end(row_begin(w, "Sticks", sticks, 0_u, 0_u));
    divider(w);
    row_end(row_begin(w, "Triggers", triggers, 0_u, 0_u));
    card_close(card);
    if (state.pad_testing) {
        gap(8_u);
        draw_text(leave, kRegular, theme_colors()[kSecondaryText], 12.5f, w);
    }
    gap(24_u);
    // No frames asked for here: every change SDL sees in a button or a stick comes as an event,
    // and each event already brings frames (see the frame loop), so the values stay live while
    // an untouched gamepad leaves the window resting. The same values on screen for a fraction
    // of the power that drawing every frame took.
}

// Lists the connected gamepads again after one arrived or left (SDL hands out a new array
// each time, so not every frame), and opens every new one once, so its presses reach the
// capture; none is ever closed.
void list_connected_pads(App& app) {
    ControllersPageState& state = *app.controllers_page;
    if (!state.pads_changed) return;
    state.pads_changed = false;
    state.connected_pads.clear();
    int count = 0;
    SDL_JoystickID* pads = SDL_GetGamepads(&count);
    for (int i = 0; pads && i < count; ++i) {
        state.connected_pads.push_back(pads[i]);
        if (std::find(state.opened_pads.begin(), state.opened_pads.end(), pads[i]) != state.opened_pads.end())
            continue;
        if (SDL_OpenGamepad(pads[i])) state.opened_pads.push_back(pads[i]);
    }
    SDL_free(pads);
}

void draw_player_choice(App& app) {
    ControllersPageState& state = *app.controllers_page;
    const int32_t players = used_players(*app.profile);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float x = start.x;
    if (players >= 2) {
        for (int32_t p = 0; p < players; ++p) {
            ImGui::SetCursorScreenPos(ImVec2(x, start.y));
            if (button(kPlayerLabels[p], p == state.binding_player ? kButtonPrimary : kButtonSecondary,
                       true, 110_u, 36_u)) {
                state.binding_player = p;
                state.waiting_action = -1;
            }
            x = ImGui::GetItemRectMax().x + px(8);
        }
    }
    ImGui::SetCursorScreenPos(ImVec2(x, start.y));
    // Every key and button of the player at once, with no undo: asked first.
    if (button("Back to the usual layout", kButtonQuiet, true, 200_u, 36_u)) {
        state.waiting_action = -1;
        open_question("##reset");
    }
    char text[96];
    if (players >= 2)
        std::snprintf(text, sizeof text, "Put player %d's keys and buttons back to the usual layout?",
                      static_cast<int>(state.binding_player) + 1);
    else
        std::snprintf(text, sizeof text, "Put the keys and buttons back to the usual layout?");
    if (question("##reset", text, "Reset", "Cancel") == Answer::Yes)
        reset_player_bindings(app, state.binding_player);
}

void draw_binding_rows(App& app, Units w) {
    ControllersPageState& state = *app.controllers_page;
    const GameProfile& profile = *app.profile;
    const int32_t players = used_players(profile);
    const int32_t p = std::clamp(state.binding_player, 0, std::max(players - 1, 0));
    const ThemeColors& t = theme_colors();

    ImGui::PushFont(face_font(kSemibold), 12.5f);
    const float heading_h = ImGui::GetFontSize();
    ImGui::PopFont();
    char hint[200];
    std::snprintf(hint, sizeof hint,
                  "The keyboard and %s. Click or press %s on a button here, then press the key or "
                  "the gamepad button for it.",
                  players >= 2 ? kPlayerPads[p] : "the gamepad", face_label(state.pad_labels, 0));
    const char* title = players >= 2 ? kPlayerLabels[p] : "Buttons";
    // Beside the columns' headings a narrow window leaves the hint a sliver of a column, many
    // lines long: there it takes the card's width, above a row of the headings alone.
    const bool narrow = row_text_wrap_px(w, 350_u) < px(200);
    if (narrow) {
        row_end(row_begin(w, title, hint, 0_u, 0_u));
        title = "";
    }
    Row head = row_begin(w, title, narrow ? nullptr : hint, 350_u, units_of_px(heading_h));
    const ImVec2 columns = ImGui::GetCursorScreenPos();
    draw_text("Keyboard", kSemibold, t[kSecondaryText], 12.5f);
    ImGui::SetCursorScreenPos(ImVec2(columns.x + px(kBindingColumnStep), columns.y));
    draw_text("Gamepad", kSemibold, t[kSecondaryText], 12.5f);
    row_end(head);

    for (int32_t a = 0; a < used_actions(profile); ++a) {
        divider(w);
        ImGui::PushID(a);
        const ControlBinding& b = state.bindings[p][a];
        const bool waiting = state.waiting_action == a;
        const bool key_waits = waiting && !state.waiting_for_pad;
        const bool pad_waits = waiting && state.waiting_for_pad;
        // A wait counts down the seconds until it ends by itself.
        char waiting_label[32];
        if (waiting)
            std::snprintf(waiting_label, sizeof waiting_label, "%s %d",
                          key_waits ? "Press a key..." : "Press a button...",
                          static_cast<int>(capture_seconds_left(state.waiting_since_ms, interface_ticks_ms())));
        const char* key_label = "Not set";
        if (key_waits) {
            key_label = waiting_label;
        } else if (b.key != 0) {
            key_label = SDL_GetScancodeName(static_cast<SDL_Scancode>(b.key));
            if (!key_label || !*key_label) key_label = "none";
        }
        const char* pad_label = pad_waits ? waiting_label : pad_display_name(b.pad, state.pad_labels);

        Row row = row_begin(w, profile.buttons[a].label, nullptr, 350_u, kBindingButtonHeight);
        const ImVec2 area = ImGui::GetCursorScreenPos();
        if (binding_button(key_label, key_waits, kBindingButtonWidth, nullptr, "##key")) {
            state.waiting_action = a;
            state.waiting_for_pad = false;
            state.waiting_since_ms = interface_ticks_ms();
        } else if (focused_item_pad_pressed(ImGuiKey_GamepadFaceLeft)) {
            // The west button clears, as Backspace does in a wait: a pad has no Backspace.
            set_binding(app, p, false, a, 0, {});
        }
        ImGui::SetCursorScreenPos(ImVec2(area.x + px(kBindingColumnStep), area.y));
        if (binding_button(pad_label, pad_waits, kBindingButtonWidth, nullptr, "##pad")) {
            state.waiting_action = a;
            state.waiting_for_pad = true;
            state.waiting_since_ms = interface_ticks_ms();
        } else if (focused_item_pad_pressed(ImGuiKey_GamepadFaceLeft)) {
            set_binding(app, p, true, a, 0, {});
        }
        row_end(row);
        ImGui::PopID();
    }
}

void draw_bindings(App& app, Units w) {
    ControllersPageState& state = *app.controllers_page;
    section_heading("BUTTONS");
    gap(10_u);
    // A click anywhere ends a wait; one on a binding button starts the new wait on release.
    if (state.waiting_action >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) state.waiting_action = -1;
    // Left alone, a wait ends as it was, and the focus ring comes back on the binding that
    // waited as after a press that ended it.
    if (state.waiting_action >= 0 && capture_seconds_left(state.waiting_since_ms, interface_ticks_ms()) == 0) {
        state.waiting_action = -1;
        app.navigation.pad_capture_ended = true;
    }
    draw_player_choice(app);
    Card card;
    card_open(card, w);
    draw_binding_rows(app, w);
    card_close(card);
    gap(8_u);
    char help[400];
    std::snprintf(help, sizeof help,
                  "While a key or a button waits: Esc leaves it as it was, Backspace leaves it "
                  "with nothing, and left alone it ends as it was after 5 seconds. %s on a "
                  "binding leaves it with nothing. Giving a key or a button that is in use swaps "
                  "the two. A gamepad's left stick always works as the directions.",
                  face_label(state.pad_labels, 2));
    draw_text(help, kRegular, theme_colors()[kSecondaryText], 12.5f, w);
    gap(24_u);
    if (state.waiting_action >= 0) request_frames(2);
}

void draw_help(App& app, Units w) {
    const GameProfile& profile = *app.profile;
    section_heading(profile.help_heading);
    Card card;
    card_open(card, w);
    for (size_t i = 0; i < profile.help_sections.size(); ++i) {
        if (i > 0) divider(w);
        row_end(row_begin(w, profile.help_sections[i].title, profile.help_sections[i].text, 0_u, 0_u));
    }
    card_close(card);
}

}  // namespace

void draw_controllers_page(App& app, Units w) {
    ControllersPageState& state = *app.controllers_page;
    const ThemeColors& t = theme_colors();
    draw_text("Controllers", kSemibold, t[kText], 28);
    gap(8_u);
    draw_text("The keyboard always works. Gamepads show up here when connected; press buttons and "
              "move the sticks to check they work.",
              kRegular, t[kSecondaryText], 15, std::min(620_u, w));
    gap(26_u);
    settings_notice_line(app.game_settings, w);

    // A click or Escape ends a test as well, for the mouse and the keyboard.
    if (state.pad_testing &&
        (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)))
        stop_testing(app);
    list_connected_pads(app);
    const SDL_JoystickID* pads = state.connected_pads.data();
    const int count = static_cast<int>(state.connected_pads.size());
    if (count > 0) state.tested_pad = std::clamp(state.tested_pad, 0, count - 1);
    draw_connected_card(app, w, pads, count);
    if (count > 0) draw_test_card(app, w, pads, count);
    else state.pad_testing = false;

    if (used_actions(*app.profile) > 0) draw_bindings(app, w);
    if (!app.profile->help_sections.empty()) draw_help(app, w);
}

}  // namespace zephr
