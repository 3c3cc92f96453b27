// SPDX-License-Identifier: MIT
#include "shell/frame_pacing.h"

#include <algorithm>

namespace zephr {
namespace {

int32_t redraw_counter = 0;
bool keep_drawing_flag = false;
float stored_frame_time = 0.0f;
bool focus_next_item_flag = false;

}  // namespace

void request_frames(int32_t n) { redraw_counter = std::max(redraw_counter, n); }

void begin_ui_frame(float dt) {
    stored_frame_time = std::min(dt, 0.1f);
    focus_next_item_flag = false;
    keep_drawing_flag = redraw_counter > 0;
    if (redraw_counter > 0) --redraw_counter;
}

void keep_drawing() { keep_drawing_flag = true; }
bool frames_pending() { return keep_drawing_flag; }
float frame_time() { return stored_frame_time; }
void set_focus_next_item(bool on) { focus_next_item_flag = on; }
bool focus_next_item_pending() { return focus_next_item_flag; }

}  // namespace zephr
