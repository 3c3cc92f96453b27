// SPDX-License-Identifier: MIT
// The small pieces every child process of the launcher needs: its argument vector, how its
// end is read from a wait, and reaping it within a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zephr {

// The null-terminated pointers to `args` that exec and spawn take. They point into `args`,
// which must outlive them; exec never writes through them.
std::vector<char*> exec_argv(const std::vector<std::string>& args);

// The exit status (0..255) a finished child reports by a wait's `status`, or -1 when a signal
// ended it.
int exit_status_of(int status);

// Waits for `pid` to end, again after an interrupted wait, and gives its exit_status_of; -1
// when the wait itself fails.
int wait_for_exit(pid_t pid);

// Reaps `pid`, looking every millisecond until `deadline`; false when it has not ended by
// then. On true, `exit_status` (when given) receives its exit_status_of, or -1 when the wait
// itself failed.
bool reap_by(pid_t pid, std::chrono::steady_clock::time_point deadline,
             int* exit_status = nullptr);

}  // namespace zephr
