// SPDX-License-Identifier: MIT
#include "controls/bindings.h"

#include <algorithm>
#include <cstring>

#include "profile/game_profile.h"

namespace zephr {
namespace {

// Changes the table of keys and gamepad inputs by the swap rules and names the inputs for display.
// Changes are made in place on the caller's table, and its loops are bounded by used_players and
// used_actions, which clamp the profile's counts to the table's size. A newly given key is
// searched for across all used players, a gamepad input only within its own player. A player or
// action out of range changes nothing.
bool in_range(const GameProfile& profile, int32_t player, int32_t action) {
    return player >= 0 && player < used_players(profile) && action >= 0 &&
           action < used_actions(profile);
}

struct DisplayName {
    const char* stored;
    const char* shown;
};

// Matched exactly against the stored text; a name missing here is shown raw.
constexpr DisplayName kDisplayNames[] = {
    {"a", "A / Cross (bottom)"},
    {"b", "B / Circle (right)"},
    {"x", "X / Square (left)"},
    {"y", "Y / Triangle (top)"},
    {"leftshoulder", "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"lefttrigger", "Left trigger"},
    {"righttrigger", "Right trigger"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"start", "Start"},
    {"back", "Back / Select"},
    {"guide", "Guide"},
    {"misc1", "Extra button"},
    {"paddle1", "Back paddle 1 (upper right)"},
    {"paddle2", "Back paddle 2 (upper left)"},
    {"paddle3", "Back paddle 3 (lower right)"},
    {"paddle4", "Back paddle 4 (lower left)"},
    {"touchpad", "Touchpad"},
    {"leftstick", "Left stick click"},
    {"rightstick", "Right stick click"},
    {"none", "Not set"},
};

// Per FaceLabels (Letters, Shapes, SwappedLetters): the bottom, right, left and top buttons'
// labels, then the left and right shoulders'.
constexpr const char* kFaceLabels[3][6] = {
    {"A", "B", "X", "Y", "LB", "RB"},
    {"Cross", "Circle", "Square", "Triangle", "L1", "R1"},
    {"B", "A", "Y", "X", "L", "R"},
};
// The same face buttons as the binding list names them, with their place.
constexpr const char* kFaceNames[3][4] = {
    {"A (bottom)", "B (right)", "X (left)", "Y (top)"},
    {"Cross (bottom)", "Circle (right)", "Square (left)", "Triangle (top)"},
    {"B (bottom)", "A (right)", "Y (left)", "X (top)"},
};
// The index is both SDL's button number and the column in kFaceNames, so the two must keep the
// same order.
constexpr const char* kFaceTexts[4] = {"a", "b", "x", "y"};
constexpr int32_t kLeftShoulder = 9, kRightShoulder = 10;

// Gives the row in kFaceLabels and kFaceNames; the enum's own values are one higher, since Unknown
// comes first.
int style_of(FaceLabels labels) {
    switch (labels) {
    case FaceLabels::Shapes: return 1;
    case FaceLabels::SwappedLetters: return 2;
    case FaceLabels::Letters:
    case FaceLabels::Unknown: break;
    }
    return 0;
}

}  // namespace

const char* face_label(FaceLabels labels, int32_t button) {
    const int style = style_of(labels);
    if (button >= 0 && button < 4) return kFaceLabels[style][button];
    // The shoulders are buttons 9 and 10 but columns 4 and 5, so the button number cannot be the
    // index.
    if (button == kLeftShoulder) return kFaceLabels[style][4];
    if (button == kRightShoulder) return kFaceLabels[style][5];
    return nullptr;
}

int32_t used_players(const GameProfile& profile) {
    return std::clamp<int32_t>(profile.player_count, 0, kMaxPlayers);
}

int32_t used_actions(const GameProfile& profile) {
    // Without a button array the count is 0, so loops that index profile.buttons never start.
    return profile.buttons ? std::clamp<int32_t>(profile.button_count, 0, kMaxActions) : 0;
}

BindingTable default_bindings(const GameProfile& profile) {
    BindingTable table{};
    for (int32_t p = 0; p < used_players(profile); ++p)
        for (int32_t a = 0; a < used_actions(profile); ++a) {
            const ProfileButton& b = profile.buttons[a];
            table[p][a] = {b.default_keys[p], {b.default_pads[p][0], b.default_pads[p][1]}};
        }
    return table;
}

void assign_key(BindingTable& table, const GameProfile& profile, int32_t player, int32_t action,
                int32_t key) {
    if (!in_range(profile, player, action)) return;
    const int32_t old = table[player][action].key;
    // Key 0 would match every unset action of the player and hand each of them the old key.
    if (key != 0) {
        for (int32_t q = 0; q < used_players(profile); ++q)
            for (int32_t b = 0; b < used_actions(profile); ++b) {
                if ((q == player && b == action) || table[q][b].key != key) continue;
                // With actions 0 and 1 of player 0 on keys 4 and 5, giving 5 to action 0 leaves
                // them on 5 and 4; an action of player 1 on 5 drops to 0.
                table[q][b].key = q == player ? old : 0;
            }
    }
    table[player][action].key = key;
}

void assign_pad(BindingTable& table, const GameProfile& profile, int32_t player, int32_t action,
                PadBinding pad) {
    if (!in_range(profile, player, action)) return;
    const PadBinding old = table[player][action].pad;
    if (!pad.empty()) {
        for (int32_t b = 0; b < used_actions(profile); ++b)
            if (b != action && table[player][b].pad == pad) table[player][b].pad = old;
    }
    table[player][action].pad = pad;
}

void reset_player(BindingTable& table, const GameProfile& profile, int32_t player) {
    if (player < 0 || player >= used_players(profile)) return;
    const BindingTable defaults = default_bindings(profile);
    for (int32_t a = 0; a < used_actions(profile); ++a) table[player][a] = defaults[player][a];
    // Runs after the player's row is restored, since it compares the other player's keys with the
    // new ones.
    for (int32_t q = 0; q < used_players(profile); ++q) {
        if (q == player) continue;
        for (int32_t a = 0; a < used_actions(profile); ++a)
            for (int32_t b = 0; b < used_actions(profile); ++b)
                if (table[q][b].key != 0 && table[q][b].key == table[player][a].key) table[q][b].key = 0;
    }
}

const char* pad_text_display_name(const char* stored, FaceLabels labels) {
    // Only the four face buttons depend on the labels; every other text falls through to the
    // table.
    if (labels != FaceLabels::Unknown)
        for (int b = 0; b < 4; ++b)
            if (std::strcmp(kFaceTexts[b], stored) == 0) return kFaceNames[style_of(labels)][b];
    for (const DisplayName& d : kDisplayNames)
        if (std::strcmp(d.stored, stored) == 0) return d.shown;
    // The caller's own pointer comes back here, so the result lives only as long as `stored`.
    return stored;
}

}  // namespace zephr
