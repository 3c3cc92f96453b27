// SPDX-License-Identifier: MIT
#include "base/wake.h"

#include <SDL3/SDL_events.h>

namespace zephr {

// Pushes a zeroed SDL user event and ignores whether it was queued.
void wake_frame_loop() {
    SDL_Event wake{};
    wake.type = SDL_EVENT_USER;
    SDL_PushEvent(&wake);
}

}  // namespace zephr
