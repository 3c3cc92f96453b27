// SPDX-License-Identifier: MIT
// --press and --screenshot: a script of keys, gamepad buttons, typed text and page switches
// played into the running window, and PNG captures of its pages. Both run inside the normal
// frame loop, before the interface is built and after it is drawn.
#pragma once

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace zephr {

class App;

constexpr int kMaxVirtualPads = 8;

// Turns script characters into input events and virtual gamepad input.
struct ScriptedInput {
    SDL_Window* window = nullptr;
    // The virtual gamepad that gamepad characters go to: the "Test gamepad" until `@` moves
    // on; null when the script names no gamepad input.
    SDL_Joystick* pad = nullptr;
    SDL_Joystick* pads[kMaxVirtualPads] = {};  // every virtual gamepad, in the order attached
    int pad_count = 0;
    int target = 0;  // position of `pad` in `pads`
    // Each virtual gamepad's stand-in for a kernel input node: a socket pair that gets a byte
    // for every input, so the frame loop is woken as by a real gamepad. -1 when there is none.
    int node_writes[kMaxVirtualPads] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int node_reads[kMaxVirtualPads] = {-1, -1, -1, -1, -1, -1, -1, -1};

    // The last key the script pressed, for `+` to repeat.
    SDL_Scancode last_scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode last_key = 0;

    void send(char c, bool down);
    void signal_input();
    // A letter or digit as a key press (between apostrophes in the script).
    void send_key(char c, bool down);
    void repeat_last_key();
};

// QUORVEX_PRESS_QUICK=1: the tests' quicker script pace.
bool quick_press_pace();
// Whether a script names a gamepad input (and so needs the virtual gamepad).
bool script_uses_gamepad(const std::string& script);
// How many virtual gamepads a script gets from QUORVEX_PRESS_GAMEPADS's value: a whole
// number from 1 to kMaxVirtualPads, else 1.
int virtual_pad_count(const char* value);

class ScriptPlayer {
public:
    // Script set-up: opens the virtual gamepad when the script needs one.
    ScriptPlayer(SDL_Window* window, std::string script, bool script_given,
                 std::string screenshot_prefix);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Before the interface is built: the script's action for this frame, or the page of the
    // next screenshot.
    void before_frame(App& app);
    // After drawing, before presenting: counts the frame and captures; false ends the loop.
    bool after_draw(App& app, SDL_Renderer* renderer);
    // The read end of virtual gamepad `id`'s input node, which the caller then owns; -1 when
    // it has none (QUORVEX_PRESS_GAMEPAD_NODES=0 leaves them out, as for a gamepad without one).
    int take_input_node(SDL_JoystickID id);
    // The script still has input to give (other than waiting out a rest, or for work that
    // holds its next press): every frame counts towards its timing, so each is drawn and
    // presented.
    bool playing() const { return script_given && script_running() && !resting && !held; }
    // The script is held by something outside the frames (a listing, a check, a rest's timer):
    // drawing faster does not bring it on.
    bool waiting_outside() const { return held || resting; }
    // This frame's capture is due, once it is drawn (after_draw then takes it).
    bool capture_due(const App& app) const;
    // A screenshot could not be written (said on standard error); the loop has ended.
    bool screenshot_failed() const { return shot_failed; }

private:
    // Characters are left to play (a finished script is emptied and its counter set to -1).
    bool script_running() const { return !script.empty() && frame_counter >= 0; }
    // On to the next character; past the last one the script is finished.
    void advance();

    ScriptedInput input;
    std::string script;
    bool script_given;
    std::string prefix;
    int32_t frame_counter = 0;
    int32_t screenshot_index = 0;
    bool shot_failed = false;
    // Writes the picture to `path`; false, said on standard error, when it cannot.
    bool capture(SDL_Renderer* renderer, const std::string& path);
    size_t position = 0;
    bool in_text = false;
    bool in_keys = false;    // between apostrophes: letters and digits are key presses
    bool hold_next = false;  // after `*`: the next character is not released
    // After `~`: the script waits while the launcher rests, until a timer has pressed the
    // next input between frames, as a person's press arrives.
    bool resting = false;
    // The next press waits for the chooser's listing or for App::busy: the frame does not count.
    bool held = false;
    // For tests (QUORVEX_PRESS_QUICK=1): a character every 4 frames instead of 8.
    int32_t frames_per_input = 8;
    // Counts a frame after the script or a page switch; true once its capture is due.
    bool settled_for_capture(const App& app);
    int32_t rests = 0;
    SDL_TimerID rest_timer = 0;
    char rest_input = 0;
    std::atomic<bool> rest_pressed{false};
    static Uint32 SDLCALL press_after_rest(void* player, SDL_TimerID, Uint32);
};

}  // namespace zephr
