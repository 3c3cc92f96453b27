// SPDX-License-Identifier: MIT
// The launcher's one application object: it owns everything the window shows and changes,
// routes SDL events to the pages and draws the sidebar and the current page every frame.
#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "profile/game_profile.h"
#include "settings/ini.h"
#include "shell/look.h"
#include "shell/onscreen_keyboard.h"
#include "shell/sidebar.h"

namespace zephr {

struct ChooserState;
struct ControllersPageState;
struct FeaturesPageState;
struct GamePageState;
struct GameRunState;
struct RomSetState;
struct SteamState;

// What a page that a game profile adds is handed; points into the App, lives for one call.
struct PageContext {
    Units width;
    SDL_Window* window;
    Ini* launcher_settings;
    Ini* game_settings;
    const std::filesystem::path* data_folder;
    const std::filesystem::path* base_folder;
    bool running;
    int32_t exit_code;
    std::string* start_error;
    std::function<void()> play;
};

class App {
public:
    // Reads the settings; the game's feature list and the ROM set's check wait for
    // start_loading. It may run on a thread of its own while the window opens.
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // On the interface thread once the window, renderer and fonts exist: what needs SDL's
    // keyboard tables or the font atlas.
    void attach_window(SDL_Window* window_handle);
    // Once the first frame is on the screen: the game's feature list and the check of the set
    // to start with run on the check thread, and the pages show them as under way until
    // draw_frame takes their results in. A path handed to use_game_file before this call is
    // checked in place of the stored set.
    void start_loading();
    // The feature list and the first check are not taken in yet (interface thread).
    bool loading() const;
    bool rom_set_checking() const;  // the chosen set's check is under way
    void window_shown();
    bool handle_event(const SDL_Event& event);
    void draw_frame();
    bool busy() const;
    // A game's own page is working: it has no way to wake the loop when it is done, so the
    // window keeps drawing meanwhile. The launcher's own work wakes it instead.
    bool page_working() const;
    int32_t page_count() const;
    // Sidebar label of page i, derived from the profile on every use.
    const char* page_label(int32_t i) const;
    void use_game_file(const std::string& path);
    bool game_running() const;  // the game started from here has not ended yet
    // A binding waits for a press or a gamepad is under test: the Controllers page has the
    // gamepad, and the navigation is off.
    bool capturing_pad() const;
    // The label on face or shoulder button `button` (face_label's numbering) of the gamepad
    // in the user's hands.
    const char* pad_face_label(int32_t button) const;
    PageContext context(Units content_width);

    void play();                                           // the Play button
    // The Game page's lines about the other pages' services, which only the App reaches.
    std::string chosen_preset() const;                     // "pure", "enhanced" or "custom"
    bool can_add_to_steam() const;                         // Steam is installed
    void add_to_steam();                                   // "Add to Steam"
    // settings.ini read again, and the bindings with it, so that no later change writes back
    // a key the file no longer holds.
    void reload_game_settings();
    void reload_game_settings_if_changed();
    void open_file_chooser();                              // the launcher's own chooser
    void load_chooser_folder(const std::filesystem::path& folder);
    // The chooser's reading of its folder, which scripted presses and screenshots wait for:
    // read to its end; still short of its first batch; folders left before they were read to
    // the end, so far.
    bool chooser_read() const;
    bool chooser_short_of_first_batch() const;
    int32_t chooser_listings_left() const;

    // The shell's own.
    const GameProfile* profile;
    SDL_Window* window = nullptr;
    bool attached = false;  // attach_window has run: the fonts exist
    bool shown = false;
    int32_t page = 0;
    Ini launcher_settings;
    Ini game_settings;
    std::filesystem::path data_folder;
    std::filesystem::path base_folder;
    NavigationState navigation;
    OnscreenKeyboard onscreen_keyboard;  // types into a text field for a gamepad

    // Each page's and service's state, declared in its subsystem beside the page that uses it
    // and held here from construction to destruction (never null), so that this header needs
    // none of the pages' headers.
    std::unique_ptr<RomSetState> rom_set;  // the chosen set, its check and the dialog's hand-over
    std::unique_ptr<GameRunState> game_run;  // the game program and its process
    std::unique_ptr<SteamState> steam;  // "Add to Steam" and its last message
    std::unique_ptr<GamePageState> game_page;
    std::unique_ptr<ChooserState> chooser;  // the launcher's own file chooser
    std::unique_ptr<FeaturesPageState> features_page;  // with the feature list
    std::unique_ptr<ControllersPageState> controllers_page;  // with the bindings

private:
    // What start_loading's thread works on and hands over; defined beside the App's code.
    struct StartLoad;
    std::unique_ptr<StartLoad> start_load;
    void take_loaded();

    void draw_page_area(float width, float height);
    // Index of the Game page in the page list (after the profile's own pages).
    int32_t game_page_index() const;
};

// Page drawing functions, one per built-in page.
void draw_game_page(App& app, Units width);
void draw_features_page(App& app, Units width);
void draw_controllers_page(App& app, Units width);

}  // namespace zephr
