// SPDX-License-Identifier: MIT
#include "shell/scripted_input.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>
#include <imgui.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shell/app.h"
#include "shell/screenshot.h"
#include "shell/widgets.h"

namespace zephr {
namespace {

struct KeyInput {
    SDL_Scancode scancode;
    SDL_Keycode key;
};

bool key_for(char c, KeyInput* out) {
    switch (c) {
    case 'u': *out = {SDL_SCANCODE_UP, SDLK_UP}; return true;
    case 'd': *out = {SDL_SCANCODE_DOWN, SDLK_DOWN}; return true;
    case 'l': *out = {SDL_SCANCODE_LEFT, SDLK_LEFT}; return true;
    case 'r': *out = {SDL_SCANCODE_RIGHT, SDLK_RIGHT}; return true;
    case 'e': *out = {SDL_SCANCODE_RETURN, SDLK_RETURN}; return true;
    case 's': *out = {SDL_SCANCODE_SPACE, SDLK_SPACE}; return true;
    case 'x': *out = {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}; return true;
    case 'f': *out = {SDL_SCANCODE_F, SDLK_F}; return true;
    case '<': *out = {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}; return true;
    case '>': *out = {SDL_SCANCODE_DELETE, SDLK_DELETE}; return true;
    default: return false;
    }
}

int gamepad_button_for(char c) {
    switch (c) {
    case 'A': return SDL_GAMEPAD_BUTTON_SOUTH;
    case 'B': return SDL_GAMEPAD_BUTTON_EAST;
    case 'X': return SDL_GAMEPAD_BUTTON_WEST;
    case 'Y': return SDL_GAMEPAD_BUTTON_NORTH;
    case 'M': return SDL_GAMEPAD_BUTTON_START;  // the menu button
    case '[': return SDL_GAMEPAD_BUTTON_LEFT_SHOULDER;
    case ']': return SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER;
    case 'U': return SDL_GAMEPAD_BUTTON_DPAD_UP;
    case 'D': return SDL_GAMEPAD_BUTTON_DPAD_DOWN;
    case 'L': return SDL_GAMEPAD_BUTTON_DPAD_LEFT;
    case 'R': return SDL_GAMEPAD_BUTTON_DPAD_RIGHT;
    default: return -1;
    }
}

// Axis moves of the virtual gamepad: the axis and its value while pressed and at rest.
struct AxisInput {
    int axis;
    Sint16 pressed, rest;
};

bool axis_for(char c, AxisInput* out) {
    switch (c) {
    case 'T': *out = {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, SDL_JOYSTICK_AXIS_MAX, SDL_JOYSTICK_AXIS_MIN}; return true;
    case 'S': *out = {SDL_GAMEPAD_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX, 0}; return true;
    default: return false;
    }
}

void push_key(SDL_Window* window, SDL_Scancode scancode, SDL_Keycode key, SDL_Keymod mod, bool down,
              bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.scancode = scancode;
    event.key.key = key;
    event.key.mod = mod;
    event.key.down = down;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
}

// The left mouse button at (x, y) of the window, the pointer moved there first.
void push_click(SDL_Window* window, float x, float y, bool down) {
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
    event = SDL_Event{};
    event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.down = down;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// Text events keep a pointer to their text until they are handled: one static two-byte
// string per character keeps every pushed text valid.
char text_buffers[256][2];

}  // namespace

bool quick_press_pace() {
    const char* quick = SDL_getenv("QUORVEX_PRESS_QUICK");
    return quick && std::strcmp(quick, "1") == 0;
}

bool script_uses_gamepad(const std::string& script) {
    return script.find_first_of("UDLRABXYM[]TS@") != std::string::npos;
}

int virtual_pad_count(const char* value) {
    if (!value || value[1] != '\0' || value[0] < '1' || value[0] > '0' + kMaxVirtualPads) return 1;
    return value[0] - '0';
}

void ScriptedInput::send(char c, bool down) {
    // 'p' drops the file named by QUORVEX_PRESS_DROP on the window, as a file manager would;
    // X servers without a desktop cannot make a real drop.
    if (c == 'p') {
        const char* path = SDL_getenv("QUORVEX_PRESS_DROP");
        if (!down || !path || !*path) return;
        SDL_Event event{};
        event.type = SDL_EVENT_DROP_FILE;
        event.drop.windowID = SDL_GetWindowID(window);
        event.drop.data = path;  // the environment outlives the event
        SDL_PushEvent(&event);
        return;
    }
    // 'c' clicks in the page's top margin near the window's right edge, where no page has a
    // control and the page's scroll bar does not reach.
    if (c == 'c') {
        int width = 0;
        SDL_GetWindowSize(window, &width, nullptr);
        push_click(window, static_cast<float>(width) - 40.0f, 8.0f, down);
        return;
    }
    if (c == '+') {
        if (down) repeat_last_key();
        return;
    }
    KeyInput key;
    if (key_for(c, &key)) {
        // Ctrl is let go with F: a Ctrl still held would keep text fields from taking the
        // typed text that follows.
        push_key(window, key.scancode, key.key, c == 'f' && down ? SDL_KMOD_LCTRL : SDL_KMOD_NONE, down);
        last_scancode = key.scancode;
        last_key = key.key;
        return;
    }
    if (c == '@') {
        if (down && pad_count > 0) {
            target = (target + 1) % pad_count;
            pad = pads[target];
        }
        return;
    }
    if (!pad) return;
    AxisInput axis;
    if (axis_for(c, &axis)) {
        SDL_SetJoystickVirtualAxis(pad, axis.axis, down ? axis.pressed : axis.rest);
        signal_input();
        return;
    }
    int button = gamepad_button_for(c);
    if (button < 0) return;
    SDL_SetJoystickVirtualButton(pad, button, down);
    signal_input();
}

void ScriptedInput::signal_input() {
    const int fd = node_writes[target];
    if (fd < 0) return;
    const char byte = 1;
    // A full buffer already has input waiting to be noticed; a reader that has gone is no
    // reason to end the launcher.
    [[maybe_unused]] const ssize_t sent = ::send(fd, &byte, 1, MSG_NOSIGNAL);
}

void ScriptedInput::send_key(char c, bool down) {
    SDL_Scancode scancode;
    SDL_Keycode key;
    if (c >= 'a' && c <= 'z') {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        key = SDLK_A + static_cast<SDL_Keycode>(c - 'a');
    } else if (c >= '1' && c <= '9') {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        key = SDLK_1 + static_cast<SDL_Keycode>(c - '1');
    } else if (c == '0') {
        scancode = SDL_SCANCODE_0;
        key = SDLK_0;
    } else {
        if (c == '+' && down) repeat_last_key();
        return;
    }
    push_key(window, scancode, key, SDL_KMOD_NONE, down);
    last_scancode = scancode;
    last_key = key;
}

// What the keyboard sends while a key is held: its press again, marked as a repeat.
void ScriptedInput::repeat_last_key() {
    if (last_scancode != SDL_SCANCODE_UNKNOWN)
        push_key(window, last_scancode, last_key, SDL_KMOD_NONE, true, true);
}

ScriptPlayer::ScriptPlayer(SDL_Window* window, std::string press_script, bool given,
                           std::string screenshot_prefix)
    : script(std::move(press_script)), script_given(given), prefix(std::move(screenshot_prefix)) {
    input.window = window;
    if (quick_press_pace()) frames_per_input = 4;
    // A scripted press is a tap held for four frames; the interface library repeats held keys
    // after a time in seconds, which slow frames on a loaded machine can reach, turning one
    // tap into two moves. Scripts have no held keys to repeat.
    if (script_given && !script.empty()) ImGui::GetIO().KeyRepeatDelay = 1e6f;
    const char* wanted = SDL_getenv("QUORVEX_PRESS_GAMEPADS");
    if (!script_uses_gamepad(script) && !(script_given && wanted)) return;
    // A hidden or unfocused window must still get the virtual gamepads' input.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int count = virtual_pad_count(wanted);
    const char* nodes = SDL_getenv("QUORVEX_PRESS_GAMEPAD_NODES");
    const bool with_nodes = !(nodes && std::strcmp(nodes, "0") == 0);
    for (int i = 0; i < count; ++i) {
        char name[32] = "Test gamepad";
        if (i > 0) std::snprintf(name, sizeof name, "Test gamepad %d", i + 1);
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.vendor_id = 1;
        desc.product_id = static_cast<Uint16>(1 + i);
        // A maker's ids make SDL take the gamepad for one of that maker's, with its labels.
        if (const char* type = SDL_getenv("QUORVEX_PRESS_GAMEPAD_TYPE")) {
            if (std::strcmp(type, "playstation") == 0) {
                desc.vendor_id = 0x054c;
                desc.product_id = 0x09cc;
            } else if (std::strcmp(type, "nintendo") == 0) {
                desc.vendor_id = 0x057e;
                desc.product_id = 0x2009;
            }
        }
        desc.naxes = 6;
        desc.nbuttons = 26;
        desc.name = name;  // SDL keeps its own copy
        SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        SDL_Joystick* joystick = id != 0 ? SDL_OpenJoystick(id) : nullptr;
        if (!joystick) continue;
        int node[2];
        if (with_nodes && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, node) == 0) {
            input.node_reads[input.pad_count] = node[0];
            input.node_writes[input.pad_count] = node[1];
        }
        input.pads[input.pad_count++] = joystick;
    }
    input.pad = input.pads[0];
}

ScriptPlayer::~ScriptPlayer() {
    if (resting) SDL_RemoveTimer(rest_timer);
    for (int i = 0; i < input.pad_count; ++i) {
        const SDL_JoystickID id = SDL_GetJoystickID(input.pads[i]);
        SDL_CloseJoystick(input.pads[i]);
        SDL_DetachVirtualJoystick(id);
        for (int fd : {input.node_reads[i], input.node_writes[i]})
            if (fd >= 0) close(fd);
    }
}

int ScriptPlayer::take_input_node(SDL_JoystickID id) {
    for (int i = 0; i < input.pad_count; ++i) {
        if (SDL_GetJoystickID(input.pads[i]) != id) continue;
        const int fd = input.node_reads[i];
        input.node_reads[i] = -1;
        return fd;
    }
    return -1;
}

void ScriptPlayer::before_frame(App& app) {
    if (!script_given) {
        if (!prefix.empty() && frame_counter == 0) app.page = screenshot_index;
        return;
    }
    // A folder the chooser is still reading is waited for, so the script's moves land on the
    // rows it means; one large enough to fill a batch is moved in while it is read.
    held = app.chooser_short_of_first_batch();
    // A press waits at its first frame while the start's loading, a check, the game or Steam
    // is under way, so that it is made whole once they end, however many frames they take.
    // One already down is let go on time, as a person's is: a Play held down for the whole
    // game would keep the window drawing.
    const bool press_begins = frame_counter >= 10 && (frame_counter - 10) % frames_per_input == 0;
    if (press_begins && app.busy()) held = true;
    if (frame_counter <= 9 || position >= script.size() || held) return;
    if (resting) {
        if (!rest_pressed.load()) return;
        resting = false;
        ++position;  // the pressed input is let go four frames on, like any other
    }
    // The input goes down on the first frame of its slot and up halfway through; the next
    // comes on a frame of its own, after the frames the last one asked for.
    const int32_t last = frames_per_input - 1, release = frames_per_input / 2;
    const int32_t k = (frame_counter - 10) % frames_per_input;
    const char c = script[position];
    if (c == '~' && !in_text && !in_keys) {
        if (k == 0 && position + 1 < script.size()) {
            // About a second, varied so that the press falls anywhere in the idle wait.
            const Uint32 delay = 1000 + 37 * static_cast<Uint32>(rests++ % 7);
            rest_input = script[position + 1];
            rest_pressed.store(false);
            resting = true;
            rest_timer = SDL_AddTimer(delay, press_after_rest, this);
            if (rest_timer == 0) resting = false;
        }
        if (!resting) advance();  // nothing to press after it
        return;
    }
    if (c == '"' && !in_keys) {
        if (k == 0) in_text = !in_text;
    } else if (c == '\'' && !in_text) {
        if (k == 0) in_keys = !in_keys;
    } else if (in_keys) {
        if (k == 0) input.send_key(c, true);
        else if (k == release) input.send_key(c, false);
    } else if (in_text) {
        if (k == 0) {
            char* text = text_buffers[static_cast<unsigned char>(c)];
            text[0] = c;
            text[1] = '\0';
            SDL_Event event{};
            event.type = SDL_EVENT_TEXT_INPUT;
            event.text.windowID = SDL_GetWindowID(input.window);
            event.text.text = text;
            SDL_PushEvent(&event);
        }
    } else if (c >= '0' && c <= '9') {
        if (k == 0) app.page = std::min<int32_t>(c - '0', app.page_count() - 1);
    } else if (c == '*') {
        if (k == last) hold_next = true;
    } else if (k == 0) {
        input.send(c, true);
    } else if (k == release && !hold_next) {
        input.send(c, false);
    }
    if (k == last) {
        if (c != '*') hold_next = false;
        advance();
    }
}

void ScriptPlayer::advance() {
    if (++position < script.size()) return;
    script.clear();
    position = 0;
    frame_counter = -1;
}

// On SDL's timer thread: presses the input after `~` and prints when, on the clock the
// frame probe logs presents with, so the time to the frame that shows it can be measured.
Uint32 SDLCALL ScriptPlayer::press_after_rest(void* player, SDL_TimerID, Uint32) {
    auto* self = static_cast<ScriptPlayer*>(player);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    self->input.send(self->rest_input, true);
    std::printf("pressed %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    self->rest_pressed.store(true);
    return 0;
}

bool ScriptPlayer::capture(SDL_Renderer* renderer, const std::string& path) {
    if (save_render_target_png(renderer, path.c_str())) return true;
    std::fprintf(stderr, "quorvex-launcher: can't write the screenshot %s: %s\n", path.c_str(), SDL_GetError());
    shot_failed = true;
    return false;
}

// 44 frames give any animation time to end on a loaded machine.
bool ScriptPlayer::capture_due(const App& app) const {
    if (prefix.empty() || (script_given && script_running())) return false;
    return frame_counter + 1 > 44 && !app.busy() && app.chooser_read();
}

bool ScriptPlayer::settled_for_capture(const App& app) {
    const bool due = capture_due(app);
    ++frame_counter;
    return due;
}

bool ScriptPlayer::after_draw(App& app, SDL_Renderer* renderer) {
    if (script_given) {
        if (script_running()) {
            if (!resting && !held) ++frame_counter;
            return true;
        }
        if (prefix.empty()) return true;
        if (settled_for_capture(app)) {
            if (!capture(renderer, prefix + ".png")) return false;
            std::printf("items laid out: %d\n", static_cast<int>(items_laid_out()));
            std::printf("folders left while listed: %d\n", static_cast<int>(app.chooser_listings_left()));
            std::fflush(stdout);
            frame_counter = 0;
            return false;
        }
        return true;
    }
    if (prefix.empty()) return true;
    if (settled_for_capture(app)) {
        if (!capture(renderer, prefix + std::to_string(screenshot_index) + ".png")) return false;
        ++screenshot_index;
        frame_counter = 0;
        if (screenshot_index == app.page_count()) return false;
    }
    return true;
}

}  // namespace zephr
