// SPDX-License-Identifier: MIT
// The small pieces every child process of the launcher needs: its argument vector, how its
// end is read from a wait, reaping it within a time limit, and running a program for what it
// prints within bounds.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zephr {

// The null-terminated pointers to `args` that exec and spawn take. They point into `args`,
// which must outlive them; exec never writes through them.
std::vector<char*> exec_argv(const std::vector<std::string>& args);

// The argument vector of a spawn, the program's path first. The strings live in `storage`,
// which must outlive the returned pointers.
std::vector<char*> spawn_argv(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              std::vector<std::string>& storage);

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

// Bounds for run_and_read_output: how long the program may take to close its output and
// end, and how much it may write.
struct OutputLimits {
    int32_t time_limit_ms;
    size_t max_bytes;
};

// Runs `program` with `args` without a shell and returns what it wrote on standard output.
// A program that has not ended within the time limit, or that writes more than max_bytes, is
// ended with everything it started and gives the empty string; so does one that cannot be
// started. One that ends (also early: a crash, an error status) gives what it wrote by then,
// without waiting for what it started and that still holds its output. Standard error is
// left alone; standard input is inherited.
std::string run_and_read_output(const std::filesystem::path& program,
                                const std::vector<std::string>& args, const OutputLimits& limits);

}  // namespace zephr
