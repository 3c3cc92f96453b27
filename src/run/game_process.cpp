// SPDX-License-Identifier: MIT
#include "run/game_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/child_process.h"
#include "base/wake.h"

// Runs one game at a time: start() spawns it and gives its pid to a thread, which waits for the
// exit, publishes the result through State's atomics and wakes the frame loop. The thread handle
// has no lock, so calls to start() must not overlap.
extern char** environ;

namespace zephr {
namespace {

void wait_for_game(pid_t pid, std::shared_ptr<GameProcess::State> state) {
    // A wait that fails is not taken for an exit status of 0.
    state->exit_code.exchange(wait_for_exit(pid));
    // Cleared after the exit code is stored, so whoever sees false here reads this run's code.
    state->running.exchange(false);
    wake_frame_loop();
}

}  // namespace

GameProcess::GameProcess() : state(std::make_shared<State>()) {}

GameProcess::~GameProcess() {
    if (!thread.joinable()) return;
    // Joining a finished run keeps its last SDL call from racing SDL's shutdown at exit.
    if (state->running.load())
        thread.detach();
    else
        thread.join();
}

bool GameProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& working_dir, std::string& error,
                        const std::filesystem::path& log_file) {
    if (state->running.load()) {
        error = "The game is already running.";
        return false;
    }
    // The last run's thread stays joinable after it ends, and assigning over a joinable
    // std::thread terminates the program.
    if (thread.joinable()) thread.join();

    std::vector<std::string> storage;
    std::vector<char*> argv = spawn_argv(program, args, storage);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in order, so a relative log path is opened inside working_dir.
    posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    if (!log_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
        error = "The game could not be started (" + std::to_string(e) + ").";
        return false;
    }

    // Set before the thread exists; otherwise a game that ends at once could have its false
    // overwritten.
    state->running.exchange(true);
    thread = std::thread(wait_for_game, pid, state);
    return true;
}

}  // namespace zephr
