// SPDX-License-Identifier: MIT
// The bindings in settings.ini: the texts SDL gives keys and gamepad inputs, reading the four
// binding sections from the game settings' Ini and writing them back through it. Uses SDL's
// key and gamepad names, which need neither video nor an initialised SDL.
#pragma once

#include <cstdint>
#include <string_view>

#include "controls/bindings.h"

namespace zephr {

class Ini;

// The stored text of a key: SDL's name for the scancode, "none" for 0 or a nameless one.
const char* key_text(int32_t scancode);
// The stored text of a gamepad input: SDL's button or axis name, "none" for no input.
const char* pad_text(PadBinding pad);
// A stored keyboard text: "none" gives 0; a name SDL does not know gives false (keep the key).
bool read_key_text(const char* text, int32_t* key);
// A stored gamepad text: a button, a trigger axis (4 or 5), or no input for anything else.
PadBinding read_pad_text(const char* text);
// What the Controllers page shows for a gamepad input ("Not set" for none), the face buttons
// by `labels`.
const char* pad_display_name(PadBinding pad, FaceLabels labels = FaceLabels::Unknown);
// What a gamepad of SDL's `type` (an SDL_GamepadType) prints on its face buttons, from the
// label SDL gives its bottom one.
FaceLabels face_labels_of_type(int type);

// The defaults with the binding sections of the settings laid over them, read by the same Ini
// that writes them, so a section is what every reader of the file takes it for; the first of a
// repeated key counts. Settings not read whole hold no lines and give the defaults.
BindingTable load_bindings(const Ini& settings, const GameProfile& profile);
// The same for a settings file's text.
BindingTable bindings_from_text(std::string_view text, const GameProfile& profile);
// Sets all used entries into keyboard1, gamepad1, keyboard2, … of `settings`; does not save.
void store_bindings(const BindingTable& table, const GameProfile& profile, Ini& settings);

}  // namespace zephr
