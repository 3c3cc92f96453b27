// SPDX-License-Identifier: MIT
#include "profile/game_profile.h"

#include "profile/game_command_line.h"
#include "profile/rom_check.h"

namespace zephr {
namespace {

constexpr ProfileButton kButtons[] = {
    {"up", "Up", {82, 0}, {{11, -1}, {11, -1}}},
    {"down", "Down", {81, 0}, {{12, -1}, {12, -1}}},
    {"left", "Left", {80, 0}, {{13, -1}, {13, -1}}},
    {"right", "Right", {79, 0}, {{14, -1}, {14, -1}}},
    {"lp", "Light punch", {4, 0}, {{2, -1}, {2, -1}}},
    {"mp", "Medium punch", {22, 0}, {{3, -1}, {3, -1}}},
    {"hp", "Hard punch", {7, 0}, {{10, -1}, {10, -1}}},
    {"lk", "Light kick", {29, 0}, {{0, -1}, {0, -1}}},
    {"mk", "Medium kick", {27, 0}, {{1, -1}, {1, -1}}},
    {"hk", "Hard kick", {6, 0}, {{-1, 5}, {-1, 5}}},
    {"start", "Start", {30, 0}, {{6, -1}, {6, -1}}},
    {"coin", "Coin", {34, 0}, {{4, -1}, {4, -1}}},
};

GameProfile build_profile() {
    GameProfile p{};
    p.subtitle = "native port";
    p.has_rom_set = true;
    p.features_title = "Features";
    p.features_intro = nullptr;
    p.offers_presets = true;
    p.pure_description = "in the arcade";
    p.rom_section_title = "ROM SET";
    p.intro =
        "Choose your own copy of the game: the arcade ROM set quorvex (Quorvex (USA 950321)), "
        "with its key file. Only this version works. It stays where it is: the launcher only "
        "reads it.\n\nWhile playing, Esc or F1 on the keyboard, or the left stick's click (or "
        "Start and Select together) on a gamepad, opens the in-game menu: training mode and the "
        "other modes, save states, speed, and every feature.";
    p.rom_placeholder = "None chosen. Drop quorvex.zip or its folder here, or choose the zip.";
    p.not_set_up_text =
        "The game isn't set up yet. Open the launcher (without --play) once to choose your ROM "
        "set.";
    p.rom_filter_name = "ROM set (zip)";
    p.rom_filter_pattern = "zip";
    p.rom_key = "rom";
    p.check = check_rom_set;
    p.check_in_thread = false;
    p.find_rom_set = find_rom_set;
    p.build_args = build_args;
    p.uses_saves_folder = true;
    p.mute_option = "--mute";
    p.show_features_summary = false;
    p.options.push_back({"fullscreen", "Full screen", "F11 switches while playing.", false, nullptr});
    p.buttons = kButtons;
    p.button_count = 12;
    p.player_count = 2;
    p.help_heading = "WHILE PLAYING";
    p.help_sections.push_back(
        {"Keys",
         "Esc, F1, the left stick's click, or Start and Select together: the in-game menu "
         "(training mode and the other modes, save states, coin, cheats, quit)   P / O: stop, one "
         "frame on   - / =: speed   Backspace: start over (training)   F5 / F9: save and load a "
         "state   F6 / F7: slot   F2: operator's test switch   F11: full screen. On a gamepad: "
         "right stick's click stops the game and starts it again, left trigger goes on a frame "
         "while it is stopped, left shoulder starts over. (A key or button given to the game "
         "above does only that.)"});
    return p;
}

}  // namespace

const GameProfile& game_profile() {
    static const GameProfile profile = build_profile();
    return profile;
}

}  // namespace zephr
