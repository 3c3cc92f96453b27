// SPDX-License-Identifier: MIT
#include "controls/binding_storage.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "profile/game_profile.h"
#include "settings/ini.h"

namespace zephr {
namespace {

// Translates between the binding table and the text sections of the settings, with SDL's names as
// the stored form. Loading starts from the profile's defaults and lays each recognised line over
// them; storing writes every used entry. Both directions build their section names here from the
// zero-based player, so player 0 gives "keyboard1" and "gamepad1". key_text and pad_text must keep
// giving texts that read_key_text and read_pad_text accept.
void section_name(char* out, size_t size, const char* kind, int32_t player) {
    std::snprintf(out, size, "%s%d", kind, static_cast<int>(player + 1));
}

}  // namespace

const char* key_text(int32_t scancode) {
    if (scancode <= 0 || scancode >= SDL_SCANCODE_COUNT) return "none";
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return name && *name ? name : "none";
}

// A button wins if both fields are set; with neither, no lookup is made and the name stays null.
const char* pad_text(PadBinding pad) {
    const char* name = nullptr;
    if (pad.button >= 0) name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(pad.button));
    else if (pad.axis >= 0) name = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(pad.axis));
    return name && *name ? name : "none";
}

// On false `*key` is left alone, which is how load_bindings keeps the default for a name SDL does
// not know.
bool read_key_text(const char* text, int32_t* key) {
    if (std::strcmp(text, "none") == 0) {
        *key = 0;
        return true;
    }
    const SDL_Scancode code = SDL_GetScancodeFromName(text);
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    *key = static_cast<int32_t>(code);
    return true;
}

PadBinding read_pad_text(const char* text) {
    if (std::strcmp(text, "none") == 0) return {};
    const SDL_GamepadButton button = SDL_GetGamepadButtonFromString(text);
    // SDL answers an unknown name with a negative value, so button 0 is a real match.
    if (button >= 0) return {static_cast<int32_t>(button), -1};
    const SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(text);
    if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)
        return {-1, static_cast<int32_t>(axis)};
    // Stick axes and unknown names end here, so unlike a keyboard text, an unusable gamepad text
    // clears the default.
    return {};
}

const char* pad_display_name(PadBinding pad, FaceLabels labels) {
    return pad_text_display_name(pad_text(pad), labels);
}

FaceLabels face_labels_of_type(int type) {
    // One label is enough to tell the layouts apart: A, Cross or B at the bottom.
    switch (SDL_GetGamepadButtonLabelForType(static_cast<SDL_GamepadType>(type), SDL_GAMEPAD_BUTTON_SOUTH)) {
    case SDL_GAMEPAD_BUTTON_LABEL_A: return FaceLabels::Letters;
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS: return FaceLabels::Shapes;
    case SDL_GAMEPAD_BUTTON_LABEL_B: return FaceLabels::SwappedLetters;
    default: return FaceLabels::Letters;  // a gamepad SDL knows no labels for
    }
}

BindingTable load_bindings(const Ini& settings, const GameProfile& profile) {
    BindingTable table = default_bindings(profile);
    char names[kMaxPlayers][2][24];
    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        section_name(names[p][0], sizeof names[p][0], "keyboard", p);
        section_name(names[p][1], sizeof names[p][1], "gamepad", p);
    }
    // The first of a repeated key counts, as for every other reader of the file: it is the
    // one that Ini::set changes, so what is saved is what is read back.
    bool seen[kMaxPlayers][2][kMaxActions] = {};
    std::string value_text;
    settings.each_key([&](std::string_view section, std::string_view key, std::string_view value) {
        for (int32_t p = 0; p < used_players(profile); ++p)
            for (int kind = 0; kind < 2; ++kind) {
                if (section != names[p][kind]) continue;
                for (int32_t a = 0; a < used_actions(profile); ++a) {
                    if (key != profile.buttons[a].key || seen[p][kind][a]) continue;
                    // Marked before the value is read, so a first line with an unknown key name
                    // still shuts out later repeats.
                    seen[p][kind][a] = true;
                    value_text.assign(value);  // SDL wants the text zero-terminated
                    if (kind == 0) read_key_text(value_text.c_str(), &table[p][a].key);
                    else table[p][a].pad = read_pad_text(value_text.c_str());
                }
            }
    });
    return table;
}

BindingTable bindings_from_text(std::string_view text, const GameProfile& profile) {
    // This Ini only parses the text; the returned table holds plain numbers and no reference into
    // it.
    Ini settings{std::filesystem::path()};
    settings.load_text(text);
    return load_bindings(settings, profile);
}

void store_bindings(const BindingTable& table, const GameProfile& profile, Ini& settings) {
    char keyboard[24], gamepad[24];
    for (int32_t p = 0; p < used_players(profile); ++p) {
        section_name(keyboard, sizeof keyboard, "keyboard", p);
        section_name(gamepad, sizeof gamepad, "gamepad", p);
        for (int32_t a = 0; a < used_actions(profile); ++a) {
            const char* key = profile.buttons[a].key;
            // An unset entry is written as "none" and not left out, or the next load would bring
            // its default back.
            settings.set(keyboard, key, key_text(table[p][a].key));
            settings.set(gamepad, key, pad_text(table[p][a].pad));
        }
    }
}

}  // namespace zephr
