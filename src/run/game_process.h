// SPDX-License-Identifier: MIT
// Starts the game program as a child process with its output in a log file, watches it on a
// thread of its own and publishes whether it runs and how the last run ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zephr {

class GameProcess {
public:
    GameProcess();
    // Leaves the game running. A wait thread whose game has already ended is joined (it has
    // at most its wake-up event left to post); one whose game still runs is detached.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Spawns `program` with `args` in `working_dir`, standard output and error going to
    // `log_file` (emptied) unless it is empty. On false, `error` holds the user's message.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& working_dir, std::string& error,
               const std::filesystem::path& log_file);

    bool running() const { return state->running.load(); }
    // Exit status of the last run (0..255), or -1 when a signal ended it.
    int32_t exit_code() const { return state->exit_code.load(); }

    // Shared with the wait thread, so a thread detached at exit never writes into freed memory.
    struct State {
        std::atomic<bool> running{false};
        std::atomic<int32_t> exit_code{0};
    };

private:
    std::thread thread;
    std::shared_ptr<State> state;
};

}  // namespace zephr
