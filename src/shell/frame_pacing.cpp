// SPDX-License-Identifier: MIT
#include "shell/frame_pacing.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>

namespace zephr {
namespace {

// Counts down the frames still owed and turns that into a flag for the current frame:
// begin_ui_frame sets it from the count, keep_drawing can raise it later in the same frame, and
// frames_pending reads it.
int32_t redraw_counter = 0;
bool keep_drawing_flag = false;
float stored_frame_time = 0.0f;
bool focus_next_item_flag = false;
bool frame_clock = false;
uint64_t frames_begun = 0;
constexpr float kFrameClockStep = 1.0f / 60.0f;

}  // namespace

void request_frames(int32_t n) { redraw_counter = std::max(redraw_counter, n); }

void begin_ui_frame(float dt) {
    if (frame_clock) {
        dt = kFrameClockStep;
        ++frames_begun;
    }
    stored_frame_time = std::min(dt, 0.1f);
    focus_next_item_flag = false;
    // Read before the count drops, so request_frames(2) has the next two frames start with the
    // flag set.
    keep_drawing_flag = redraw_counter > 0;
    if (redraw_counter > 0) --redraw_counter;
}

void keep_drawing() { keep_drawing_flag = true; }
bool frames_pending() { return keep_drawing_flag; }
float frame_time() { return stored_frame_time; }

void use_frame_clock(bool on) {
    frame_clock = on;
    frames_begun = 0;
}

uint64_t interface_ticks_ms() {
    if (!frame_clock) return SDL_GetTicks();
    // Multiplied before dividing, so no error builds up: frames 1, 2 and 3 give 16, 33 and 50.
    return frames_begun * 1000 / 60;
}

void set_focus_next_item(bool on) { focus_next_item_flag = on; }
bool focus_next_item_pending() { return focus_next_item_flag; }

}  // namespace zephr
