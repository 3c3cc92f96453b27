// SPDX-License-Identifier: MIT
// The chosen ROM set and its check, as the App keeps them: the path in use, the last check's
// result, the check thread the profile may ask for, and what the system's file dialog hands
// over from its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zephr {

struct RomSetState {
    std::mutex mutex;  // guards pending_path, system_dialog_failed, check_status, check_message
    std::string pending_path;
    bool system_dialog_failed = false;  // guarded by mutex: the system's dialog reported an error
    std::string game_path;
    int32_t check_status = 2;
    std::string check_message;
    std::atomic<bool> checking{false};
    std::thread check_thread;
};

}  // namespace zephr
