// SPDX-License-Identifier: MIT
// Waking the frame loop from any thread.
#pragma once

namespace zephr {

// Posts an empty user event, so a frame loop that blocks on the event queue draws one more
// frame and sees what changed. Safe from any thread; harmless when no queue runs.
void wake_frame_loop();

}  // namespace zephr
