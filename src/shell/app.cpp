// SPDX-License-Identifier: MIT
#include "shell/app.h"

#include <SDL3/SDL_gamepad.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/wake.h"
#include "controls/binding_storage.h"
#include "controls/controllers.h"
#include "controls/controllers_page_state.h"
#include "desktop/steam.h"
#include "desktop/steam_state.h"
#include "features/feature_list.h"
#include "features/feature_query.h"
#include "features/features_page_state.h"
#include "features/presets.h"
#include "profile/rom_check.h"
#include "run/chooser_state.h"
#include "run/game_page_state.h"
#include "run/game_run_state.h"
#include "run/play_flow.h"
#include "run/rom_set_state.h"
#include "settings/folders.h"
#include "shell/fallback_fonts.h"
#include "shell/keyboard_panel.h"
#include "shell/look.h"
#include "shell/sidebar.h"

namespace zephr {
namespace {

const char* const kUnstorablePathMessage =
    "This path cannot be kept in the launcher's settings: it begins or ends with a space, a tab "
    "or a carriage return, or holds a line break. Rename it and choose it again.";

}  // namespace

struct App::StartLoad {
    // What the thread hands over, under rom_set->mutex.
    struct Loaded {
        std::vector<FeatureInfo> features;
        std::string features_error;
        std::string path;
        CheckResult check;
        bool keep = false;  // a named or found set, to be stored in launcher.ini
    };
    bool loading = true;  // interface thread: not taken in yet
    bool started = false;
    bool set_given = false;  // a path was handed in before the start: it is checked instead
    std::atomic<bool> finished{false};
    Loaded loaded;

    // Any thread: the checks of use_game_file without its settings, which only the interface
    // thread writes (`keep` asks take_loaded to store the path).
    static void check_set(const GameProfile& profile, std::string path, bool keep, Loaded& done) {
        done.keep = false;
        if (path.empty()) {
            done.check = CheckResult{};
        } else if (!value_survives_save("game", profile.rom_key, path)) {
            done.check = CheckResult{2, kUnstorablePathMessage};
        } else {
            done.check = profile.check(path);
            done.keep = keep;
        }
        done.path = std::move(path);
    }
};


App::App()
    : profile(&game_profile()),
      launcher_settings(data_folder_path() / "launcher.ini"),
      game_settings(data_folder_path() / "settings.ini"),
      data_folder(data_folder_path()),
      base_folder(base_folder_path()),
      rom_set(std::make_unique<RomSetState>()),
      game_run(std::make_unique<GameRunState>()),
      steam(std::make_unique<SteamState>()),
      game_page(std::make_unique<GamePageState>()),
      chooser(std::make_unique<ChooserState>()),
      features_page(std::make_unique<FeaturesPageState>()),
      controllers_page(std::make_unique<ControllersPageState>()),
      start_load(std::make_unique<StartLoad>()) {
    game_run->game_program = game_program_names(base_folder);
    // Saves killed part-way leave their temporary files; nothing else ever removes them.
    remove_stale_temporaries(launcher_settings.path);
    remove_stale_temporaries(game_settings.path);
    launcher_settings.load();
    game_settings.load();
    settle_first_run_preset(launcher_settings, game_settings);
    // The feature list and the set's check wait for start_loading; until then the stored set
    // is shown as being checked.
    if (profile->has_rom_set) {
        rom_set->game_path = launcher_settings.get("game", profile->rom_key);
        rom_set->checking = true;
    }
}

void App::start_loading() {
    StartLoad& start = *start_load;
    if (start.started) return;
    start.started = true;
    rom_set->check_thread = std::thread([this, path = rom_set->game_path, given = start.set_given] {
        StartLoad::Loaded done;
        const GameProgramNames& program = game_run->game_program;
        query_feature_list(game_program_path(program), program.missing_text, done.features,
                           done.features_error);
        if (profile->has_rom_set) {
            // The stored set, or one named on the command line, which is kept as a drop is;
            // only when neither is usable is one looked for beside the launcher, and kept.
            StartLoad::check_set(*profile, path, given, done);
            if (!given && profile->find_rom_set && done.check.status == 2) {
                std::string found = profile->find_rom_set(base_folder_path());
                if (!found.empty()) StartLoad::check_set(*profile, std::move(found), true, done);
            }
        }
        {
            std::lock_guard<std::mutex> lock(rom_set->mutex);
            start_load->loaded = std::move(done);
        }
        start_load->finished.store(true);
        wake_frame_loop();
    });
}

bool App::loading() const { return start_load->loading; }

bool App::rom_set_checking() const { return rom_set->checking; }

// On the interface thread: the pages see the loaded list and verdict from the same frame on.
void App::take_loaded() {
    StartLoad& start = *start_load;
    if (!start.loading || !start.finished.load()) return;
    rom_set->check_thread.join();
    StartLoad::Loaded done;
    {
        std::lock_guard<std::mutex> lock(rom_set->mutex);
        done = std::move(start.loaded);
        rom_set->check_status = done.check.status;
        rom_set->check_message = std::move(done.check.message);
    }
    FeaturesPageState& state = *features_page;
    state.features = std::move(done.features);
    state.features_error = std::move(done.features_error);
    state.feature_index = index_features(state.features);
    if (profile->has_rom_set) {
        rom_set->game_path = std::move(done.path);
        if (attached) want_glyphs(rom_set->game_path);
        if (done.keep) {
            launcher_settings.set("game", profile->rom_key, rom_set->game_path);
            launcher_settings.save();
        }
    }
    rom_set->checking = false;
    start.loading = false;
}

void App::attach_window(SDL_Window* window_handle) {
    window = window_handle;
    attached = true;
    // SDL's key names are not safe to read while SDL starts on the other thread.
    controllers_page->bindings = load_bindings(game_settings, *profile);
    want_glyphs(rom_set->game_path);
}

App::~App() {
    if (rom_set->check_thread.joinable()) rom_set->check_thread.join();
}

void App::reload_game_settings() {
    game_settings.load();
    // Before the window, SDL's key names are not to be read; attach_window loads them then.
    if (attached) controllers_page->bindings = load_bindings(game_settings, *profile);
}

void App::reload_game_settings_if_changed() {
    if (game_settings.changed_on_disk()) reload_game_settings();
}

int32_t App::game_page_index() const { return static_cast<int32_t>(profile->extra_pages.size()); }

int32_t App::page_count() const {
    return static_cast<int32_t>(profile->extra_pages.size()) + (profile->has_rom_set ? 1 : 0) + 2;
}

const char* App::page_label(int32_t i) const {
    const int32_t extra = static_cast<int32_t>(profile->extra_pages.size());
    if (i < extra) return profile->extra_pages[i].label;
    i -= extra;
    if (profile->has_rom_set && i-- == 0) return "Game";
    return i == 0 ? profile->features_title : "Controllers";
}

std::string App::chosen_preset() const { return current_preset(game_settings); }

bool App::can_add_to_steam() const { return steam_available(); }

void App::add_to_steam() { steam->steam_run.start(SteamOptions{steam_time_limit_ms()}); }

void App::use_game_file(const std::string& path) {
    RomSetState& set = *rom_set;
    // Named before the start's check begins: that check takes it instead of the stored set.
    if (start_load->loading && !start_load->started) {
        set.game_path = path;
        start_load->set_given = true;
        if (attached) want_glyphs(set.game_path);
        return;
    }
    if (set.checking) return;
    if (set.check_thread.joinable()) set.check_thread.join();
    set.game_path = path;
    if (attached) want_glyphs(set.game_path);  // before that, the fonts do not exist yet
    // launcher.ini trims values and splits lines: a path that would not read back at the next
    // start is refused here rather than shown as chosen and then lost.
    if (!value_survives_save("game", profile->rom_key, path)) {
        set.check_status = 2;
        set.check_message = kUnstorablePathMessage;
        return;
    }
    launcher_settings.set("game", profile->rom_key, path);
    launcher_settings.save();
    if (profile->check_in_thread) {
        set.checking.exchange(true);
        set.check_thread = std::thread([this, copy = path] {
            CheckResult result = profile->check(copy);
            {
                std::lock_guard<std::mutex> lock(rom_set->mutex);
                rom_set->check_status = result.status;
                rom_set->check_message = std::move(result.message);
            }
            rom_set->checking.exchange(false);
            wake_frame_loop();
        });
        return;
    }
    CheckResult result = profile->check(path);
    set.check_status = result.status;
    set.check_message = std::move(result.message);
}

PageContext App::context(Units content_width) {
    return PageContext{content_width,         window,
                       &launcher_settings,    &game_settings,
                       &data_folder,          &base_folder,
                       game_running(),        game_run->game_process.exit_code(),
                       &game_run->start_error, [this] { play(); }};
}

bool App::game_running() const { return game_run->game_process.running(); }

bool App::capturing_pad() const {
    return controllers_page->waiting_action >= 0 || controllers_page->pad_testing;
}

const char* App::pad_face_label(int32_t button) const {
    return face_label(controllers_page->pad_labels, button);
}

bool App::page_working() const {
    for (const ProfilePage& p : profile->extra_pages)
        if (p.busy && p.busy()) return true;
    return false;
}

bool App::busy() const {
    return page_working() || start_load->loading || rom_set->checking || game_running() ||
           steam->steam_run.working();
}

void App::window_shown() {
    shown = true;
    raise_gamepad_focus_on_show(*this);
}

bool App::handle_event(const SDL_Event& event) {
    if (event.type == SDL_EVENT_GAMEPAD_ADDED)
        controllers_page->pad_labels = face_labels_of_type(SDL_GetGamepadTypeForID(event.gdevice.which));
    else if (event.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN)
        controllers_page->pad_labels = face_labels_of_type(SDL_GetGamepadTypeForID(event.gbutton.which));
    if (controllers_page->waiting_action >= 0 && capture_binding_event(*this, event)) return true;
    switch (event.type) {
    case SDL_EVENT_GAMEPAD_ADDED:
        controllers_page->pads_changed = true;
        raise_gamepad_focus_on_arrival(*this);
        return false;
    case SDL_EVENT_GAMEPAD_REMOVED:
        controllers_page->pads_changed = true;
        return false;
    case SDL_EVENT_DROP_FILE: {
        if (!event.drop.data) return true;
        // The drop leaves the Controllers page; a binding left waiting would take the next
        // key unseen, and a test left on would keep the navigation off.
        controllers_page->waiting_action = -1;
        controllers_page->pad_testing = false;
        const auto& pages = profile->extra_pages;
        int32_t taker = -1;
        if (page < static_cast<int32_t>(pages.size()) && pages[page].on_drop) taker = page;
        for (int32_t i = 0; taker < 0 && i < static_cast<int32_t>(pages.size()); ++i)
            if (pages[i].on_drop) taker = i;
        if (taker >= 0) {
            page = taker;
            pages[taker].on_drop(context(Units()), event.drop.data);
        } else if (profile->has_rom_set) {
            use_game_file(event.drop.data);
            page = game_page_index();
        }
        return true;
    }
    default:
        return false;
    }
}

void App::draw_frame() {
    take_loaded();
    std::string handed_in;  // empty strings swap without allocating
    bool dialog_failed = false;
    {
        std::lock_guard<std::mutex> lock(rom_set->mutex);
        handed_in.swap(rom_set->pending_path);
        std::swap(dialog_failed, rom_set->system_dialog_failed);
    }
    if (!handed_in.empty()) use_game_file(handed_in);
    steam->steam_run.take_message(steam->steam_message);
    if (dialog_failed) open_file_chooser();
    const bool running_now = game_running();
    if (game_run->was_running && !running_now) {
        reload_game_settings();  // the game may have changed it
        raise_gamepad_focus_after_run(*this);
    } else {
        reload_game_settings_if_changed();  // written by the game or by hand meanwhile
    }
    game_run->was_running = running_now;

    navigation_step(*this);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // The frame is cleared to the window background colour already; filling the whole window
    // again (and the page area a third time) doubles the idle cost under software rendering
    // for the same pixels.
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
    draw_sidebar_background(*this);
    draw_sidebar(*this, viewport->Size.y);
    ImGui::SetCursorScreenPos(ImVec2(viewport->Pos.x + px(kSidebarWidth), viewport->Pos.y));
    draw_page_area(viewport->Size.x - px(kSidebarWidth), viewport->Size.y);
    ImGui::End();

    draw_keyboard_panel(*this);
    record_popups(*this);
}

void App::draw_page_area(float width, float height) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(kPageMarginX), px(kPageMarginY)));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));  // the clear colour shows
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    ImGui::BeginChild(static_cast<ImGuiID>(page + 100), ImVec2(width, height),
                      ImGuiChildFlags_AlwaysUseWindowPadding);
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, false);
    page_area_hook(*this);
    // The page's column: a pixel width here, where the window's size is known, and units
    // from here on.
    const Units content_width = std::min(kPageColumnWidth, units_of_px(width) - 2 * kPageMarginX);
    const int32_t extra = static_cast<int32_t>(profile->extra_pages.size());
    const int32_t game = profile->has_rom_set ? extra : -1;
    const int32_t features_page = extra + (profile->has_rom_set ? 1 : 0);
    if (page >= 0 && page < extra) {
        profile->extra_pages[page].draw(context(content_width));
    } else if (page == game) {
        draw_game_page(*this, content_width);
    } else if (page == features_page) {
        draw_features_page(*this, content_width);
    } else if (page == features_page + 1) {
        draw_controllers_page(*this, content_width);
    }
    // Room under the page for the on-screen keyboard, so every result can scroll above it,
    // and a view's worth, so that the field stays at the top of the view however few results
    // a change of the search leaves.
    const float keyboard_room = onscreen_keyboard.open
                                    ? std::max(keyboard_panel_height(onscreen_keyboard), height)
                                    : 0.0f;
    ImGui::Dummy(ImVec2(0, px(kPageMarginY) + keyboard_room));
    if (onscreen_keyboard.bring_field_up) {
        // Its field goes to the top of the view, so the results show between it and the keys.
        onscreen_keyboard.bring_field_up = false;
        const float scroll = ImGui::GetScrollY() + onscreen_keyboard.field_top -
                             (ImGui::GetWindowPos().y + px(24));
        // The room added above shows in the scroll's range from the next frame on.
        ImGui::SetScrollY(std::max(scroll, 0.0f));
    }
    keep_focus_in_view(*this, keyboard_panel_top(onscreen_keyboard));
    ImGui::PopItemFlag();
    ImGui::EndChild();
    ImGui::PopItemFlag();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace zephr
