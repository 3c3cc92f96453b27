// SPDX-License-Identifier: MIT
#include "shell/gamepad_wake.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zephr {
namespace {

bool digits_only(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

bool starts_with(const char* s, const char* prefix, const char** rest) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(s, prefix, n) != 0) return false;
    *rest = s + n;
    return true;
}

}  // namespace

bool is_input_node_path(const char* path) {
    const char* number = nullptr;
    if (!path) return false;
    return (starts_with(path, "/dev/input/event", &number) || starts_with(path, "/dev/input/js", &number)) &&
           digits_only(number);
}

int open_input_node(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

GamepadWake::GamepadWake(std::function<void()> on_input) : wake(std::move(on_input)) {
    if (pipe2(control, O_CLOEXEC | O_NONBLOCK) != 0) {
        control[0] = control[1] = -1;
        return;  // no thread: every gamepad counts as unwatchable
    }
    thread = std::thread([this] { run(); });
}

GamepadWake::~GamepadWake() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    poke();
    if (thread.joinable()) thread.join();
    for (const Watched& w : watched)
        if (w.fd >= 0) close(w.fd);
    for (int fd : control)
        if (fd >= 0) close(fd);
}

void GamepadWake::watch(uint32_t id, int fd) {
    if (fd >= 0 && !thread.joinable()) {
        close(fd);
        fd = -1;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        watched.push_back({id, fd, fd >= 0, false});
    }
    poke();
}

void GamepadWake::forget(uint32_t id) {
    {
        std::lock_guard<std::mutex> guard(lock);
        for (Watched& w : watched)
            if (w.id == id) w.forgotten = true;
    }
    poke();
}

bool GamepadWake::knows(uint32_t id) const {
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(watched.begin(), watched.end(),
                       [id](const Watched& w) { return w.id == id && !w.forgotten; });
}

void GamepadWake::woken() {
    std::lock_guard<std::mutex> guard(lock);
    wake_pending = false;
}

bool GamepadWake::needs_slices() const {
    std::lock_guard<std::mutex> guard(lock);
    return std::any_of(watched.begin(), watched.end(),
                       [](const Watched& w) { return !w.watchable && !w.forgotten; });
}

void GamepadWake::poke() {
    if (control[1] < 0) return;
    const char byte = 0;
    // A full pipe already holds a poke.
    [[maybe_unused]] const ssize_t written = write(control[1], &byte, 1);
}

// Empties the node's queue (SDL reads its own copy of the events); false when the node has
// gone. Bounded, so that a node that never runs dry cannot hold the thread.
bool GamepadWake::take_input(int fd) {
    char buffer[1024];
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) continue;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;  // end of file, or the device was unplugged
    }
    return true;
}

void GamepadWake::run() {
    std::vector<pollfd> waiting;
    for (;;) {
        waiting.clear();
        waiting.push_back({control[0], POLLIN, 0});
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) return;
            // Forgotten gamepads' descriptors are closed here, while nothing waits on them: a
            // number closed under a waiting poll could come back as another file.
            for (Watched& w : watched)
                if (w.forgotten && w.fd >= 0) {
                    close(w.fd);
                    w.fd = -1;
                }
            watched.erase(std::remove_if(watched.begin(), watched.end(),
                                         [](const Watched& w) { return w.forgotten; }),
                          watched.end());
            for (const Watched& w : watched)
                if (w.fd >= 0) waiting.push_back({w.fd, POLLIN, 0});
        }
        if (poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waiting[0].revents) {
            char drain[64];
            while (read(control[0], drain, sizeof drain) > 0) {
            }
        }
        bool input = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (size_t i = 1; i < waiting.size(); ++i) {
                if (!waiting[i].revents) continue;
                input = true;
                if ((waiting[i].revents & POLLIN) && take_input(waiting[i].fd)) continue;
                // A node that has gone wakes the loop once, so SDL notices the removal soon.
                for (Watched& w : watched)
                    if (w.fd == waiting[i].fd) {
                        close(w.fd);
                        w.fd = -1;
                    }
            }
            if (input && !wake_pending) wake_pending = true;
            else input = false;
        }
        if (input) wake();
    }
}

}  // namespace zephr
