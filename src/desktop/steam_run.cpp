// SPDX-License-Identifier: MIT
#include "desktop/steam_run.h"

#include "base/wake.h"

namespace zephr {

// Runs add_to_steam on a worker thread and hands its message back through a shared state, whose
// phase goes from idle to running to finished, and to idle again once take_message has collected
// the message.
SteamRun::SteamRun() : state(std::make_shared<State>()) {}

SteamRun::~SteamRun() {
    if (!thread.joinable()) return;
    if (state->phase.load() == kRunning) thread.detach();
    else thread.join();
}

void SteamRun::start(const SteamOptions& options) {
    if (state->phase.load() != kIdle) return;
    if (thread.joinable()) thread.join();  // the last run has ended; only its event was left
    state->phase.store(kRunning);
    thread = std::thread([shared = state, options] {
        std::string message;
        add_to_steam(message, options);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->message = std::move(message);
        }
        // Stored after the message, so a caller that sees kFinished finds the text complete. The
        // wake comes last, so the frame it causes sees the new phase.
        shared->phase.store(kFinished);
        wake_frame_loop();
    });
}

bool SteamRun::take_message(std::string& message) {
    if (state->phase.load() != kFinished) return false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        message = std::move(state->message);
        state->message.clear();
    }
    state->phase.store(kIdle);
    return true;
}

}  // namespace zephr
