// SPDX-License-Identifier: MIT
// A measuring aid, never shipped: the plainest SDL + Dear ImGui window, set up the way the
// launcher sets up its own (video and gamepads, a renderer with vertical sync, the library's
// default font, both backends), cleared to a colour and drawing one line of text. It is the
// peer the measuring scripts hold the launcher against:
//   bare_window [WIDTHxHEIGHT]            shown, presents continuously, ends after two seconds
//                                         (tools/measure_startup.sh: its time to the first frame)
//   bare_window WxH --frames N [--hidden] presents N frames one after another and ends; hidden,
//                                         it is never shown, as the launcher's window is while it
//                                         takes screenshots (tools/bench_frame.sh)
//   bare_window WxH --presses N           rests as the launcher does (a frame only after an
//                                         event, else a wait of up to 250 ms); about a second
//                                         into each rest a timer pushes an event, as a press,
//                                         and prints "pressed" with the time on the monotonic
//                                         clock; ends after the frame of the Nth
//                                         (tools/measure_latency.sh)
// --fill draws Dear ImGui's own window background over the clear as well, a second
// full-window fill, to show what one costs.
#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

Uint32 press_event = 0;

// On SDL's timer thread, as the launcher's scripted `~` press.
Uint32 SDLCALL press(void*, SDL_TimerID, Uint32) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    SDL_Event event{};
    event.type = press_event;
    SDL_PushEvent(&event);
    std::printf("pressed %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 980, height = 660;
    int frames = 0, presses = 0;
    bool hidden = false, fill = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--presses") == 0 && i + 1 < argc) presses = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hidden") == 0) hidden = true;
        else if (std::strcmp(argv[i], "--fill") == 0) fill = true;
        else if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2) return 2;
    }
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY |
                                              (hidden ? SDL_WINDOW_HIDDEN : 0));
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    if (!renderer) return 1;
    SDL_SetRenderVSync(renderer, 1);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);
    press_event = SDL_RegisterEvents(1);

    const Uint64 end = SDL_GetTicks() + 2000;
    int presented = 0, pressed = 0, rests = 0;
    bool running = true, input = true;
    SDL_TimerID timer = 0;
    // The press may come with other events, by the wait or by the polling after it.
    auto handle = [&](const SDL_Event& event) {
        ImGui_ImplSDL3_ProcessEvent(&event);
        if (event.type == SDL_EVENT_QUIT) running = false;
        if (event.type == press_event) {
            ++pressed;
            timer = 0;
        }
        input = true;
    };
    while (running) {
        if (frames > 0 && presented >= frames) break;
        if (frames == 0 && presses == 0 && SDL_GetTicks() >= end) break;
        SDL_Event event;
        if (presses > 0) {
            if (pressed >= presses && !input) break;
            if (!input && timer == 0) {
                timer = SDL_AddTimer(1000 + 37 * static_cast<Uint32>(rests++ % 7), press, nullptr);
                if (timer == 0) return 1;
            }
            // At rest: a frame only for an event; the 250 ms wake-ups draw nothing new.
            if (!input && SDL_WaitEventTimeout(&event, 250)) handle(event);
        }
        while (SDL_PollEvent(&event)) handle(event);
        if (presses > 0 && !input) continue;
        input = false;
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("bare", nullptr, ImGuiWindowFlags_NoDecoration | (fill ? 0 : ImGuiWindowFlags_NoBackground));
        ImGui::TextUnformatted("A bare window");
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
        SDL_RenderPresent(renderer);
        ++presented;
    }
    if (timer != 0) SDL_RemoveTimer(timer);
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
