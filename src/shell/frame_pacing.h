// SPDX-License-Identifier: MIT
// Frame pacing: how the interface tells the frame loop whether it may block.
// Process-wide, used only on the interface thread.
#pragma once

#include <cstdint>

namespace zephr {

// Raises the count of frames still to draw without waiting to at least n.
void request_frames(int32_t n);
// Once per drawn frame, before the interface is built: stores the clamped frame time,
// clears the focus-next-item flag and consumes one pending frame.
void begin_ui_frame(float dt);
// Something is still moving in this frame: do not block before the next one.
void keep_drawing();
bool frames_pending();
float frame_time();

// The interface's clock. Normally real time. Under the frame clock (test captures, which are
// not paced by the display) every frame counts 1/60 s whatever its real length, so
// animations, key repeat and the pages' timers end after the same frames on every run.
void use_frame_clock(bool on);
// Milliseconds on the interface's clock: since SDL started, or the frames begun so far.
uint64_t interface_ticks_ms();

// The next focusable widget drawn takes the navigation focus.
void set_focus_next_item(bool on);
bool focus_next_item_pending();

}  // namespace zephr
