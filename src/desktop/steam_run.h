// SPDX-License-Identifier: MIT
// "Add to Steam" off the interface thread: a Steam client that is not running yet keeps its
// command from returning, and the window must keep drawing meanwhile. The run ends by
// posting an SDL_EVENT_USER event, which wakes the frame loop to take its message.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "desktop/steam.h"

namespace zephr {

class SteamRun {
public:
    SteamRun();
    // A finished run is joined; one still waiting on Steam is left to end on its own (its
    // commands have their time limit, and the state they write is shared, not owned here).
    ~SteamRun();
    SteamRun(const SteamRun&) = delete;
    SteamRun& operator=(const SteamRun&) = delete;

    // Starts add_to_steam on a thread of its own; does nothing while a run is working.
    void start(const SteamOptions& options);
    // True from start until the message has been taken, so a frame never shows the old
    // message after the button came back.
    bool working() const { return state->phase.load() != kIdle; }
    // Moves the message of a finished run into `message`; false while there is none.
    bool take_message(std::string& message);

    enum Phase : int { kIdle, kRunning, kFinished };
    struct State {
        std::atomic<int> phase{kIdle};
        std::mutex mutex;  // guards message
        std::string message;
    };

private:
    std::thread thread;
    std::shared_ptr<State> state;
};

}  // namespace zephr
