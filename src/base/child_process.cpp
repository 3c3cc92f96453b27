// SPDX-License-Identifier: MIT
#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace zephr {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the child `pid` has ended, without reaping it.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

long ms_until(Clock::time_point deadline) {
    return static_cast<long>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

std::vector<char*> exec_argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

std::vector<char*> spawn_argv(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              std::vector<std::string>& storage) {
    storage.clear();
    storage.reserve(args.size() + 1);
    storage.push_back(program.native());
    storage.insert(storage.end(), args.begin(), args.end());
    return exec_argv(storage);
}

int exit_status_of(int status) { return (status & 0x7f) != 0 ? -1 : (status >> 8) & 0xff; }

int wait_for_exit(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return exit_status_of(status);
        if (errno != EINTR) return -1;
    }
}

bool reap_by(pid_t pid, std::chrono::steady_clock::time_point deadline, int* exit_status) {
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            if (exit_status) *exit_status = r == pid ? exit_status_of(status) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string run_and_read_output(const std::filesystem::path& program,
                                const std::vector<std::string>& args, const OutputLimits& limits) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.time_limit_ms);
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};

    std::vector<std::string> storage;
    std::vector<char*> argv = spawn_argv(program, args, storage);

    // The child's end becomes its standard output (dup2 clears close-on-exec); the read end
    // closes itself at exec. The program leads a process group of its own, so ending it at
    // the limits also ends whatever it started and that still holds the pipe.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int e = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (e != 0) {
        close(pipe_fds[0]);
        return {};
    }

    // The program's end is watched beside its output: once it has ended, what it wrote is
    // in the pipe already, and whatever it started that still holds the pipe open is not
    // waited for. Where the kernel has no pidfd, the end is looked for between short slices.
    const int ended_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::string out;
    bool within_limits = true;
    bool ended = false;
    char chunk[4096];
    for (;;) {
        const long left = ms_until(deadline);
        if (left <= 0) {
            within_limits = false;
            break;
        }
        pollfd watched[2] = {{pipe_fds[0], POLLIN, 0}, {ended_fd, POLLIN, 0}};
        const long wait_ms = ended ? 0 : ended_fd >= 0 ? left : std::min(left, 50L);
        const int r = poll(watched, ended_fd >= 0 ? 2 : 1, static_cast<int>(wait_ms));
        if (r < 0 && errno != EINTR) break;
        if (!ended) ended = ended_fd >= 0 ? (watched[1].revents & POLLIN) != 0 : has_ended(pid);
        if (r > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = read(pipe_fds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (static_cast<size_t>(n) > limits.max_bytes - out.size()) {
                within_limits = false;
                break;
            }
            out.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (ended) break;  // ended, and all it wrote is read
    }
    if (ended_fd >= 0) close(ended_fd);
    close(pipe_fds[0]);
    if (within_limits && reap_by(pid, deadline)) return out;
    kill(-pid, SIGKILL);
    // A process stuck inside the kernel is left to the system rather than holding us up.
    reap_by(pid, Clock::now() + std::chrono::seconds(1));
    return {};
}

}  // namespace zephr
