// SPDX-License-Identifier: MIT
// Work that might hang or crash, run in a child process against a deadline: a hang fails the
// test at once (the child is killed) instead of holding the test runner until its time-out,
// and a crash shows as a child that did not finish.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct ChildOutcome {
    bool finished = false;  // ended on its own and normally, within the deadline
    std::string output;     // what `work` returned
    long peak_kib = 0;      // the child's peak resident memory
};

// Runs `work` (returning a std::string) in a child; gives back its result when it ended
// within `deadline_ms`.
template <class Work>
ChildOutcome run_with_deadline(Work work, int deadline_ms) {
    ChildOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string result = work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::string message = std::to_string(usage.ru_maxrss) + "\n" + result;
        for (size_t done = 0; done < message.size();) {
            ssize_t n = write(fds[1], message.data() + done, message.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return outcome;
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    std::string received;
    bool ended = false;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= deadline_ms) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(deadline_ms - elapsed)) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) {
            ended = true;  // the child closed its end: it has exited (or crashed)
            break;
        }
        received.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.finished = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    size_t newline = received.find('\n');
    if (outcome.finished && newline != std::string::npos) {
        outcome.peak_kib = std::strtol(received.c_str(), nullptr, 10);
        outcome.output = received.substr(newline + 1);
    }
    return outcome;
}
