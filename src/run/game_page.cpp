// SPDX-License-Identifier: MIT
// The Game page: the ROM set and its check, the display and sound switches, Play, the line
// that says why Play is off or how the game ended, and the Steam card. It keeps no state but
// the texts it rebuilds in place (GamePageState): everything is decided each frame from App,
// the settings files and the file system.
#include <SDL3/SDL_dialog.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "base/wake.h"
#include "desktop/steam_state.h"
#include "profile/game_command_line.h"
#include "run/display_options.h"
#include "run/file_chooser.h"
#include "run/game_page_state.h"
#include "run/game_run_state.h"
#include "run/play_flow.h"
#include "run/rom_set_state.h"
#include "settings/settings_notice.h"
#include "shell/app.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/widgets.h"

namespace zephr {
namespace fs = std::filesystem;
namespace {

// May run on another thread, or at once inside SDL_ShowOpenFileDialog: it only hands the
// path over; the interface thread takes it in its next frame. No list at all is an error
// (no dialog on this desktop), an empty one a cancel: an error opens the launcher's own
// chooser instead, so a mouse or keyboard user is never left with nothing.
void SDLCALL file_dialog_done(void* userdata, const char* const* files, int) {
    App* app = static_cast<App*>(userdata);
    {
        std::lock_guard<std::mutex> lock(app->rom_set->mutex);
        if (!files) app->rom_set->system_dialog_failed = true;
        else if (files[0]) app->rom_set->pending_path = files[0];
    }
    wake_frame_loop();
}

void open_system_file_dialog(App& app) {
    // SDL may read the filter until the callback runs, so it lives as long as the program.
    static const SDL_DialogFileFilter filter = {app.profile->rom_filter_name,
                                                app.profile->rom_filter_pattern};
    std::string start;
    const std::string& chosen = app.rom_set->game_path;
    if (!chosen.empty()) start = fs::path(chosen).parent_path().string();
    SDL_ShowOpenFileDialog(file_dialog_done, &app, app.window, &filter, 1,
                           start.empty() ? nullptr : start.c_str(), false);
}

void draw_status_mark(const Card& card, int32_t status) {
    const ThemeColors& t = theme_colors();
    const ImVec2 centre(card.corner.x - px(kStatusMarkLeft), card.corner.y + px(kStatusMarkDown));
    if (status == 0) check_mark(t[kSuccess], centre, 12_u);
    else if (status == 2) cross_mark(t[kError], centre, 12_u);
    else check_mark(t[kAccent], centre, 12_u);
}

// Hands the focus recorded when a gamepad first showed the cursor on to the last item (Play,
// or "Choose…" while no set is chosen), unless the user has moved it since.
void hand_start_focus(App& app, bool enabled) {
    if (app.navigation.start_focus_id == 0) return;
    if (GImGui->NavId != app.navigation.start_focus_id) {
        app.navigation.start_focus_id = 0;
    } else if (enabled) {
        focus_last_item();
        app.navigation.start_focus_id = 0;
    }
}

void draw_rom_card(App& app, Units w, int32_t status, const char* message) {
    const GameProfile& profile = *app.profile;
    const bool checking = app.rom_set->checking;
    const bool chosen = !app.rom_set->game_path.empty();
    section_heading(profile.rom_section_title);
    Card card;
    card_open(card, w);
    // Only a path is cut at the front, where its least telling part is; the sentence shown
    // before a choice wraps like any row's title.
    const char* first = chosen ? ellipsize_front(app.rom_set->game_path.c_str(), kRegular, 14, w - 200_u, app.game_page->rom_text)
                               : profile.rom_placeholder;
    const char* second = checking ? "Checking\xE2\x80\xA6" : chosen ? message : "";
    Row row = row_begin(w, first, second, 130_u, 36_u);
    if (button("Choose\xE2\x80\xA6", kButtonSecondary, !checking, 130_u, 36_u)) {
        if (gamepad_navigating()) app.open_file_chooser();
        else open_system_file_dialog(app);
    }
    // With no set chosen there is nothing to play: the gamepad's start focus goes here.
    if (!chosen) hand_start_focus(app, !checking);
    row_end(row);
    draw_file_chooser(app);
    if (chosen && !checking) draw_status_mark(card, status);
    card_close(card);
}

void draw_display_card(App& app, Units w) {
    const std::vector<ProfileOption>& options = app.profile->options;
    gap(24_u);
    section_heading("DISPLAY");
    Card card;
    card_open(card, w);
    for (size_t i = 0; i < options.size(); ++i) {
        const ProfileOption& option = options[i];
        if (i > 0) divider(w);
        char id[96];
        std::snprintf(id, sizeof id, "##%s", option.name);
        const bool on = option_on(options, app.launcher_settings, option.name);
        Row row = row_begin(w, option.label, option.hint, kSwitchWidth, kSwitchHeight);
        if (toggle_switch(id, on)) {
            switch_display_option(options, app.launcher_settings, option.name, !on);
            app.launcher_settings.save();
        }
        row_end(row);
    }
    card_close(card);
}

void draw_sound_card(App& app, Units w) {
    gap(24_u);
    section_heading("SOUND");
    Card card;
    card_open(card, w);
    const bool muted = app.launcher_settings.get("audio", "muted") == "1";
    Row row = row_begin(w, "Muted",
                        "Start the game with no sound. The game's menu switches it back on.",
                        kSwitchWidth, kSwitchHeight);
    if (toggle_switch("##muted", muted)) {
        app.launcher_settings.set("audio", "muted", muted ? "0" : "1");
        app.launcher_settings.save();
    }
    row_end(row);
    card_close(card);
}

void draw_features_summary(App& app) {
    const std::string preset = app.chosen_preset();
    char line[256];
    if (preset == "pure")
        std::snprintf(line, sizeof line, "Features: Pure (exactly as %s)", app.profile->pure_description);
    else if (preset == "enhanced")
        std::snprintf(line, sizeof line, "Features: Enhanced");
    else
        std::snprintf(line, sizeof line, "Features: Custom");
    draw_text(line, kRegular, theme_colors()[kSecondaryText], 12.5f);
    gap(12_u);
}


void draw_message_line(App& app, Units w, bool program_found, bool running) {
    char line[512];
    const char* text = nullptr;
    if (!program_found) {
        text = app.game_run->game_program.missing_text.c_str();
    } else if (!app.game_run->start_error.empty()) {
        text = app.game_run->start_error.c_str();
    } else if (settings_notice(app.launcher_settings, line, sizeof line)) {
        text = line;  // the choices on this page go to launcher.ini
    } else if (!running && app.game_run->game_process.exit_code() != 0) {
        std::snprintf(line, sizeof line, "The game stopped with code %d.",
                      static_cast<int>(app.game_run->game_process.exit_code()));
        text = line;
    }
    if (!text) return;
    gap(10_u);
    draw_text(text, kRegular, theme_colors()[kError], 12.5f, w);
}

void draw_steam_card(App& app, Units w, bool play_enabled) {
    gap(28_u);
    section_heading("STEAM");
    Card card;
    card_open(card, w);
    const bool working = app.steam->steam_run.working();
    const char* second = working ? "Adding to Steam\xE2\x80\xA6"
                         : !app.steam->steam_message.empty()
                             ? app.steam->steam_message.c_str()
                             : "Adds \"Quorvex\" (straight into the game) and \"Quorvex Launcher\" "
                               "to your Steam library, to play from Game Mode.";
    Row row = row_begin(w, "Play from Steam", second, 150_u, 36_u);
    if (button("Add to Steam", kButtonSecondary, play_enabled && !working, 150_u, 36_u))
        app.add_to_steam();
    row_end(row);
    card_close(card);
}

}  // namespace

void draw_game_page(App& app, Units w) {
    const GameProfile& profile = *app.profile;
    const ThemeColors& t = theme_colors();
    draw_text("Quorvex", kSemibold, t[kText], 28);
    if (profile.intro) {
        gap(8_u);
        draw_text(profile.intro, kRegular, t[kSecondaryText], 15, std::min(620_u, w));
    }
    gap(26_u);

    int32_t status;
    {
        std::lock_guard<std::mutex> lock(app.rom_set->mutex);
        status = app.rom_set->check_status;
        app.game_page->shown_check_message = app.rom_set->check_message;  // reuses the copy's memory
    }
    draw_rom_card(app, w, status, app.game_page->shown_check_message.c_str());
    if (!profile.options.empty()) draw_display_card(app, w);
    if (profile.mute_option) draw_sound_card(app, w);
    gap(28_u);

    const bool program_found = game_program_present(app.game_run->game_program);
    const bool running = app.game_running();
    const bool play_enabled = !app.rom_set->checking && status != 2 && program_found && !running;
    if (profile.show_features_summary) draw_features_summary(app);
    if (button(running ? "Playing\xE2\x80\xA6###play" : "Play###play", kButtonPrimary, play_enabled, 200_u, 48_u))
        app.play();
    hand_start_focus(app, play_enabled);
    draw_message_line(app, w, program_found, running);

    if (app.can_add_to_steam()) draw_steam_card(app, w, play_enabled);
}

}  // namespace zephr
