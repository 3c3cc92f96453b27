// SPDX-License-Identifier: MIT
// The one record that holds everything particular to this game: its texts, its ROM set,
// its display options, its input actions with their defaults, and three operations.
// Pages, start-up and the play flow read it and are otherwise written for any such game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zephr {

struct PageContext;

// Outcome of a ROM-set check: status 0 usable, 2 not usable; message for the user.
struct CheckResult {
    int32_t status = 2;
    std::string message;
};

// What the command-line builder is handed.
struct ArgsRequest {
    std::string rom_path;
    std::filesystem::path data_folder;
    std::function<bool(const char*)> option_on;
};

// One display option: a row of the Game page and a switch of the game's command line.
struct ProfileOption {
    const char* name;
    const char* label;
    const char* hint;
    bool default_on;
    const char* requires_option;  // another option that must be on too; null for none
};

// One input action with its defaults: scancodes per player (0 none), and per player a
// gamepad button then a gamepad axis in SDL's numbering (-1 none).
struct ProfileButton {
    const char* key;
    const char* label;
    int32_t default_keys[2];
    int32_t default_pads[2][2];
};

struct HelpSection {
    const char* title;
    const char* text;
};

// A page a game may add ahead of the built-in ones. Null on_drop / busy: the page takes
// no drops / is never busy.
struct ProfilePage {
    const char* label;
    void (*draw)(const PageContext&);
    bool (*on_drop)(const PageContext&, const char* path);
    bool (*busy)();
};

// Texts are program constants; a null text means the field is absent.
// A null function pointer means the game has no such operation.
struct GameProfile {
    const char* subtitle;
    std::vector<ProfilePage> extra_pages;
    bool has_rom_set;
    const char* features_title;
    const char* features_intro;
    bool offers_presets;
    const char* pure_description;
    const char* rom_section_title;
    const char* intro;
    const char* rom_placeholder;
    const char* not_set_up_text;
    const char* rom_filter_name;
    const char* rom_filter_pattern;
    const char* rom_key;
    CheckResult (*check)(const std::string& path);
    bool check_in_thread;
    std::string (*find_rom_set)(const std::filesystem::path& start);
    std::vector<std::string> (*build_args)(const ArgsRequest& request);
    bool uses_saves_folder;
    const char* mute_option;
    bool show_features_summary;
    std::vector<ProfileOption> options;
    const ProfileButton* buttons;
    int32_t button_count;
    int32_t player_count;
    const char* help_heading;
    std::vector<HelpSection> help_sections;
};

// Built on first use (thread-safe), read-only afterwards, lives until exit.
const GameProfile& game_profile();

}  // namespace zephr
