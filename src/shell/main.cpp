// SPDX-License-Identifier: MIT
// The launcher's entry point: command line, start-up, the idle-friendly frame loop and
// shut-down. With --play or --check it never opens a window.
#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_internal.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

#include "base/regular_file.h"
#include "desktop/desktop_entry.h"
#include "profile/rom_check.h"
#include "run/play_flow.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/display_scale.h"
#include "shell/fallback_fonts.h"
#include "shell/frame_pacing.h"
#include "shell/frame_render.h"
#include "shell/gamepad_wake.h"
#include "shell/look.h"
#include "shell/screenshot.h"
#include "shell/scripted_input.h"
#include "shell/shown_frame.h"
#include "shell/window_fit.h"
#include "shell/window_icon.h"

namespace {

constexpr const char* kTitle = "Quorvex";
constexpr const char* kVersion = "0.1";

// Only a regular file (or a new one) is written; nothing else is waited on.
FILE* open_vertex_log() {
    const char* path = SDL_getenv("QUORVEX_VERTEX_LOG");
    if (!path || !path[0]) return nullptr;
    const int fd = zephr::open_for_writing(path, zephr::kWriteCreate | zephr::kWriteEmptied, 0644);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "w");
    if (!file) ::close(fd);
    return file;
}

// A write past the file-size limit then fails with EFBIG, which a save handles as a full disk,
// instead of ending the launcher part-way through it. A handler that does nothing, rather than
// SIG_IGN, so the game and other programs started from here get the default back at exec.
void on_file_too_large(int) {}

void ignore_file_size_signal() {
    struct sigaction action {};
    action.sa_handler = on_file_too_large;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

int fail_with_sdl_error() {
    std::fprintf(stderr, "quorvex-launcher: %s\n", SDL_GetError());  // the box may not show
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, SDL_GetError(), nullptr);
    return 1;
}

void apply_system_theme(float scale) {
    zephr::set_dark_theme(SDL_GetSystemTheme() == SDL_SYSTEM_THEME_DARK);
    zephr::apply_style(scale);
}

// The interface scale for the display the window is on: its own, unless the least layout
// would then not fit the display's usable area, or the area given to a window that was
// maximized (on Wayland the only work area a client learns, and X window managers do not
// always say that they maximized it).
float window_scale(SDL_Window* window, bool fit_window) {
    SDL_Rect usable = zephr::usable_bounds(SDL_GetDisplayForWindow(window));
    if (fit_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) usable = SDL_Rect{0, 0, usable.w > 0 ? std::min(w, usable.w) : w,
                                             usable.h > 0 ? std::min(h, usable.h) : h};
    }
    return zephr::fitted_scale(zephr::window_content_scale(window), usable.w, usable.h);
}

// The window came onto another display, its display's scale changed, or it was maximized
// or given another size while it should fill its area: the drawing takes that display's
// scale as far as the area allows, and the window keeps within what the display can show.
void refit_window(SDL_Window* window, bool maximizing) {
    const bool fit_window = maximizing || (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED);
    const float scale = window_scale(window, fit_window);
    // A maximized window takes the area it is given and the drawing fits it; a least size
    // would only make an X window manager put part of it off screen.
    if (fit_window) SDL_SetWindowMinimumSize(window, 0, 0);
    else SDL_SetWindowMinimumSize(window, zephr::least_window_side(zephr::kLeastLayoutWidth, scale),
                                  zephr::least_window_side(zephr::kLeastLayoutHeight, scale));
    const SDL_Rect usable = zephr::usable_bounds(SDL_GetDisplayForWindow(window));
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h))
        SDL_SetWindowSize(window, std::min(w, usable.w), std::min(h, usable.h));
    if (scale != zephr::ui_scale()) apply_system_theme(scale);
}

bool window_minimised(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void set_navigation(bool on) {
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiConfigFlags nav = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    if (on) io.ConfigFlags |= nav;
    else io.ConfigFlags &= ~nav;
}

// At rest the loop sleeps up to 250 ms for an event; false when none came. SDL reads the
// gamepads only when asked (see run_window): a gamepad with an input node wakes the wait when
// it has input, and while one without is open the wait is cut into slices and the gamepads
// are read between them, so a press still arrives within a slice.
constexpr Sint32 kIdleWaitMs = 250;
constexpr Sint32 kGamepadSliceMs = 16;
constexpr Sint32 kFrameRestMs = 16;

// `handle` returns false for an event that is not the interface's (a gamepad's wake-up).
template <typename Handle>
bool wait_for_event(Handle& handle, const zephr::GamepadWake& pads) {
    const Uint64 until = SDL_GetTicks() + kIdleWaitMs;
    for (;;) {
        const Uint64 now = SDL_GetTicks();
        if (now >= until) return false;
        Sint32 wait_ms = static_cast<Sint32>(until - now);
        if (pads.needs_slices()) wait_ms = std::min(wait_ms, kGamepadSliceMs);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms)) {
            if (handle(event)) return true;
            continue;  // the gamepads were read: their events, if any, come next
        }
        if (pads.needs_slices()) SDL_UpdateJoysticks();
    }
}

// A gamepad has arrived: its input node, when it has one, is watched for input. SDL may
// announce a gamepad twice.
void watch_gamepad(zephr::GamepadWake& pads, zephr::ScriptPlayer& script, SDL_JoystickID id,
                   bool can_wake) {
    if (pads.knows(id)) return;
    int fd = -1;
    if (can_wake && SDL_IsJoystickVirtual(id)) {
        fd = script.take_input_node(id);
    } else if (can_wake) {
        const char* path = SDL_GetGamepadPathForID(id);
        if (zephr::is_input_node_path(path)) fd = zephr::open_input_node(path);
    }
    pads.watch(id, fd);
}

int run_window(const zephr::CommandLine& cl) {
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) return fail_with_sdl_error();
    const SDL_DisplayID display = SDL_GetPrimaryDisplay();
    // A window larger than the display cannot be seen, and a huge one brings the renderer
    // down: the size is kept within what the display can show and a sane maximum. Where the
    // least layout at the display's scale would not fit (a handheld's 1280 x 800 at scale 2),
    // the scale gives way rather than the layout.
    const SDL_Rect usable = zephr::usable_bounds(display);
    const zephr::WindowPlan plan =
        zephr::plan_window(cl.width, cl.height, zephr::display_content_scale(display), usable.w,
                           usable.h, zephr::work_area_known());
    const float start_scale = plan.scale;
    SDL_Window* window =
        SDL_CreateWindow(kTitle, plan.width, plan.height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    if (!window) return fail_with_sdl_error();
    zephr::set_window_icon(window);
    // Most of the time to the first frame goes into loading the renderer's graphics library;
    // the settings need no window and are read beside it, once SDL and the window stand. The
    // feature list and the ROM set's check wait until the first frame is on the screen (see
    // start_loading), so that they take no processor time from it on a busy machine.
    std::future<std::unique_ptr<zephr::App>> building =
        std::async(std::launch::async, [] { return std::make_unique<zephr::App>(); });
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    if (!renderer) return fail_with_sdl_error();
    // A window to be maximized gets its least size once it knows the area it was given: an X
    // window manager keeps a least size larger than its work area and puts the rest off screen.
    const bool maximize = plan.maximize && cl.screenshot_prefix.empty();
    if (!maximize)
        SDL_SetWindowMinimumSize(window, zephr::least_window_side(zephr::kLeastLayoutWidth, start_scale),
                                 zephr::least_window_side(zephr::kLeastLayoutHeight, start_scale));
    // Test captures are not paced by the display: nobody sees their frames, and each frame
    // counts 1/60 s on the interface's clock (see frame_pacing.h), so they come out the same
    // at any speed. Everything else keeps vertical sync.
    const bool frame_clock = !cl.screenshot_prefix.empty() && zephr::quick_press_pace();
    zephr::use_frame_clock(frame_clock);
    SDL_SetRenderVSync(renderer, frame_clock ? 0 : 1);
    // A window to be maximized is placed by the window manager: a centring move that comes to
    // an X window manager after it maximized the window (a busy machine delays it) puts the
    // window back at its own size, and it stays there, marked maximized but cut off.
    if (!maximize) SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigNavEscapeClearFocusItem = false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.ConfigNavWindowingWithGamepad = false;
    g.ConfigNavWindowingKeyNext = 0;
    g.ConfigNavWindowingKeyPrev = 0;
    zephr::load_fonts();
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);
    ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_AutoAll);
    apply_system_theme(window_scale(window, false));

    // Owns the virtual gamepads, which must be closed before SDL shuts down. Made before the
    // window shows, so a script's gamepad is connected at start as a real one would be, however
    // long the start takes.
    auto script = std::make_unique<zephr::ScriptPlayer>(window, cl.press_script, cl.script_given,
                                                        cl.screenshot_prefix);
    std::unique_ptr<zephr::App> app = building.get();
    app->attach_window(window);
    // A ROM set named on the command line is taken as a drop on the window would be.
    if (!cl.rom_set.empty()) {
        const std::string path = zephr::rom_set_argument_path(cl.rom_set).string();
        SDL_Event drop{};
        drop.type = SDL_EVENT_DROP_FILE;
        drop.drop.windowID = SDL_GetWindowID(window);
        drop.drop.data = path.c_str();
        app->handle_event(drop);
    }
    if (cl.screenshot_prefix.empty()) {
        if (maximize) SDL_MaximizeWindow(window);
        SDL_ShowWindow(window);
    }
    // A screenshot's window stays hidden but starts as a shown one does (the focus a gamepad
    // gives), so a script leads where it leads a user.
    app->window_shown();
    std::unique_ptr<zephr::ScreenshotCanvas> canvas;
    if (!cl.screenshot_prefix.empty())
        canvas = std::make_unique<zephr::ScreenshotCanvas>(renderer, window,
                                                           zephr::display_pixel_density(display));
    Uint64 last_present = SDL_GetTicksNS();
    zephr::ShownFrame shown_frame;
    zephr::FrameRenderer frame_renderer;

    // Input on a gamepad's node comes to the loop as an event of its own, which wakes the wait.
    const Uint32 gamepad_wake_event = SDL_RegisterEvents(1);
    // Stopped before SDL shuts down: its thread pushes events.
    auto pads = std::make_unique<zephr::GamepadWake>([gamepad_wake_event] {
        SDL_Event event{};
        event.type = gamepad_wake_event;
        SDL_PushEvent(&event);
    });

    // For tests: each built frame's vertex count, a line per frame, to the regular file that
    // QUORVEX_VERTEX_LOG names (a cost that would grow if rows out of view were laid out).
    FILE* vertex_log = open_vertex_log();

    bool keep_running = true;
    while (keep_running) {
        auto handle = [&](const SDL_Event& event) {
            if (gamepad_wake_event != 0 && event.type == gamepad_wake_event) {
                pads->woken();
                SDL_UpdateJoysticks();
                return false;
            }
            if (event.type == SDL_EVENT_GAMEPAD_ADDED)
                watch_gamepad(*pads, *script, event.gdevice.which, gamepad_wake_event != 0);
            else if (event.type == SDL_EVENT_GAMEPAD_REMOVED)
                pads->forget(event.gdevice.which);
            if (!app->handle_event(event)) ImGui_ImplSDL3_ProcessEvent(&event);
            if (event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED)
                keep_running = false;
            if (event.type == SDL_EVENT_SYSTEM_THEME_CHANGED) apply_system_theme(zephr::ui_scale());
            // An X window manager may map the window before it reads the state asked for
            // while it was hidden; asked again once shown, it maximizes it.
            if (event.type == SDL_EVENT_WINDOW_SHOWN && maximize &&
                !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
                SDL_MaximizeWindow(window);
            if (event.type == SDL_EVENT_WINDOW_DISPLAY_CHANGED ||
                event.type == SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED ||
                event.type == SDL_EVENT_WINDOW_MAXIMIZED || event.type == SDL_EVENT_WINDOW_RESTORED ||
                (event.type == SDL_EVENT_WINDOW_RESIZED &&
                 (maximize || (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))))
                refit_window(window, maximize);
            zephr::request_frames(3);
            return true;
        };
        SDL_Event event;
        // SDL's own joystick updates are off (see the start of run_window): input and arrivals
        // come from here.
        SDL_UpdateJoysticks();
        // A wake-up with no event and nothing moving: its frame is shown only if it differs.
        // The launcher's own work on another thread (the game, a check, Steam, the start's
        // loading) wakes the loop when it ends, so the window rests meanwhile: a game that runs
        // for hours shares the machine with a launcher that sleeps.
        bool idle_wake = false;
        if (frame_clock && (app->busy() || !app->chooser_read() || script->waiting_outside())) {
            // Unpaced frames that only wait on something outside (the game, a listing, a
            // timer) would spin a core: rest a frame's time unless an event comes first.
            if (SDL_WaitEventTimeout(&event, kFrameRestMs)) handle(event);
        } else if (!cl.screenshot_prefix.empty() || zephr::frames_pending() || app->page_working()) {
            // something moves: no waiting
        } else {
            idle_wake = !wait_for_event(handle, *pads);
        }
        while (SDL_PollEvent(&event)) {
            if (handle(event)) idle_wake = false;
        }

        if (window_minimised(window)) {
            app->start_loading();  // no frame will show until it is restored
            SDL_Delay(50);
            continue;
        }
        // The on-screen keyboard takes the gamepad for itself while it is open.
        set_navigation(!app->capturing_pad() && !app->navigation.pad_capture_ended &&
                       !app->game_running() && !app->onscreen_keyboard.open);
        // Fonts for names in other scripts join the atlas between frames, never inside one.
        if (zephr::load_wanted_glyphs()) zephr::request_frames(3);
        const Uint64 now = SDL_GetTicksNS();
        // Measured from one frame's start to the next, so the time that vertical sync holds
        // the present counts: animations then move in real time.
        zephr::begin_ui_frame(static_cast<float>(now - last_present) / 1e9f);
        last_present = now;
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        if (frame_clock) io.DeltaTime = zephr::frame_time();  // key repeat, ImGui's own timers
        if (canvas && canvas->begin_frame())
            io.DisplayFramebufferScale = ImVec2(canvas->density(), canvas->density());
        ImGui::NewFrame();
        script->before_frame(*app);
        app->draw_frame();
        ImGui::Render();
        if (vertex_log) {
            std::fprintf(vertex_log, "%d\n", ImGui::GetDrawData()->TotalVtxCount);
            std::fflush(vertex_log);
        }
        const ImU32 background = zephr::theme_colors()[zephr::kBackground];
        // Rasterising and presenting the same picture again is most of the cost at rest; the
        // pages were still built, so whatever they watch has been looked at.
        if (idle_wake && !script->playing() && shown_frame.unchanged(*ImGui::GetDrawData(), background))
            continue;
        // Under the frame clock nobody sees the frames: one that would draw the pixels already
        // drawn is only counted, and the picture is drawn again for its capture, as a present
        // may leave nothing behind.
        if (frame_clock && !script->capture_due(*app) &&
            shown_frame.unchanged(*ImGui::GetDrawData(), background)) {
            script->after_draw(*app, renderer);
            continue;
        }
        if (canvas) canvas->target();
        SDL_SetRenderScale(renderer, io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
        const ImVec4 clear = ImGui::ColorConvertU32ToFloat4(background);
        SDL_SetRenderDrawColorFloat(renderer, clear.x, clear.y, clear.z, 1.0f);
        SDL_RenderClear(renderer);
        frame_renderer.render(*ImGui::GetDrawData(), renderer);
        shown_frame.record(*ImGui::GetDrawData(), background);
        if (!script->after_draw(*app, renderer)) keep_running = false;
        if (canvas) canvas->release();
        SDL_RenderPresent(renderer);
        app->start_loading();  // once only
    }

    if (vertex_log) std::fclose(vertex_log);
    const bool screenshot_failed = script->screenshot_failed();
    pads.reset();
    script.reset();
    canvas.reset();
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    app.reset();  // outlives SDL: it touches no SDL object
    return screenshot_failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    ignore_file_size_signal();
    const zephr::CommandLine cl = zephr::parse_command_line(argc, argv);
    SDL_SetAppMetadata(kTitle, kVersion, zephr::kLauncherAppId);
    if (cl.play) {
        int status = zephr::direct_play();
        SDL_Quit();
        return status;
    }
    if (cl.usage_error) {
        std::fprintf(stderr, "quorvex-launcher: %s\n", cl.usage_problem.c_str());
        std::fputs(zephr::kUsageText, stderr);
        return zephr::kUsageExitStatus;
    }
    if (cl.help) {
        std::fputs(zephr::kUsageText, stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("quorvex-launcher %s\n", kVersion);
        return 0;
    }
    if (cl.check_given) return zephr::run_check_command(cl.check_path);
    return run_window(cl);
}
