// SPDX-License-Identifier: MIT
// The key and gamepad input of every action for both players, their defaults and the rules
// that keep one key or button from doing two things. Plain data and plain functions: the
// names SDL gives keys and buttons live in binding_storage.h.
#pragma once

#include <array>
#include <cstdint>

namespace zephr {

struct GameProfile;

struct PadBinding {
    int32_t button = -1;  // SDL gamepad button, -1 for none
    int32_t axis = -1;    // SDL gamepad axis, -1 for none (only the triggers, 4 and 5, are used)

    bool empty() const { return button < 0 && axis < 0; }
    bool operator==(const PadBinding&) const = default;
};

struct ControlBinding {
    int32_t key = 0;  // SDL scancode, 0 for none
    PadBinding pad;

    bool operator==(const ControlBinding&) const = default;
};

constexpr int kMaxPlayers = 2;
constexpr int kMaxActions = 32;

// Indexed by player (0 = player 1), then by action (the row of the profile's buttons).
using BindingTable = std::array<std::array<ControlBinding, kMaxActions>, kMaxPlayers>;

// The profile's player and action counts, kept inside the table's room.
int32_t used_players(const GameProfile& profile);
int32_t used_actions(const GameProfile& profile);

// The profile's defaults for the used entries; no key and no gamepad input elsewhere.
BindingTable default_bindings(const GameProfile& profile);

// Gives (player, action) the key k. Another action of the same player that has k takes the
// old key of (player, action) in exchange; the other player loses k. Key 0 swaps nothing.
void assign_key(BindingTable& table, const GameProfile& profile, int32_t player, int32_t action,
                int32_t key);
// Gives (player, action) the gamepad input n. Another action of the same player with n takes
// the old input in exchange; the other player's gamepad is never touched. No input swaps nothing.
void assign_pad(BindingTable& table, const GameProfile& profile, int32_t player, int32_t action,
                PadBinding pad);
// Gives the player the defaults back; the other player loses every key that the player's
// defaults use.
void reset_player(BindingTable& table, const GameProfile& profile, int32_t player);

// What a gamepad prints on its face buttons. Unknown until a gamepad has been seen.
enum class FaceLabels { Unknown, Letters, Shapes, SwappedLetters };

// The label a gamepad with `labels` has on face button `button` (SDL's numbering: 0 bottom,
// 1 right, 2 left, 3 top) or on a shoulder (9 left, 10 right): "A", "Cross", "B" on the
// bottom of the swapped layout, "LB", "L1", "L". Unknown labels are named as Letters. Null for
// any other button.
const char* face_label(FaceLabels labels, int32_t button);

// What the Controllers page shows for a stored gamepad text ("a", "righttrigger", "none"):
// the face buttons by the labels of the gamepad in use and their place ("Cross (bottom)"),
// by every usual label while none has been seen; a text it does not know is shown as it is.
const char* pad_text_display_name(const char* stored, FaceLabels labels = FaceLabels::Unknown);

}  // namespace zephr
