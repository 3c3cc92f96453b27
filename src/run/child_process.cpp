// SPDX-License-Identifier: MIT
#include "run/child_process.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace zephr {

// Prepares a child's argument pointers and collects its end through waitpid; the blocking wait and
// the polling one both decode the status with exit_status_of.
std::vector<char*> exec_argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The low seven bits hold the signal that ended the child, the next byte its exit code: 0x0300
// gives 3, 0x0009 gives -1.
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
        // Checked after the wait, so a deadline already past still gets one look.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace zephr
