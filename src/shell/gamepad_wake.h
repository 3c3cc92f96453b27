// SPDX-License-Identifier: MIT
// Lets the frame loop sleep through its idle wait while gamepads are open. SDL reads a gamepad
// only when asked, so without a wake-up the loop would have to ask every few milliseconds.
// Instead a thread of its own waits on each gamepad's input node (the kernel's event device,
// read beside SDL through a descriptor of our own) and calls `wake` when input arrives; the
// loop then has SDL read its gamepads. A gamepad without such a node still needs the loop's
// short slices.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephr {

// Whether SDL reads this gamepad from a kernel input node that a second reader can wait on:
// an event device or a joystick device. Other paths (raw HID devices, whose reports keep
// coming while nothing changes; virtual gamepads) have none.
bool is_input_node_path(const char* path);
// Opens an input node for waiting: read-only and non-blocking; -1 unless it is a character
// device.
int open_input_node(const char* path);

class GamepadWake {
public:
    // `wake` runs on the watching thread; it is called again only after `woken()`.
    explicit GamepadWake(std::function<void()> wake);
    ~GamepadWake();
    GamepadWake(const GamepadWake&) = delete;
    GamepadWake& operator=(const GamepadWake&) = delete;

    // Watches gamepad `id` through `fd`, which it then owns and closes; -1 records a gamepad
    // that cannot be watched. Once per gamepad: knows() tells whether it already is.
    void watch(uint32_t id, int fd);
    void forget(uint32_t id);
    bool knows(uint32_t id) const;
    // On the loop's thread, before it has SDL read the gamepads: input arriving from now on
    // wakes it again.
    void woken();
    // Whether the loop must still read the gamepads in short slices: a gamepad is open that
    // cannot be watched.
    bool needs_slices() const;

private:
    struct Watched {
        uint32_t id;
        int fd;          // -1 once its node has gone, or when it cannot be watched
        bool watchable;
        bool forgotten;  // its descriptor is closed by the watching thread, never while it waits
    };
    void run();
    bool take_input(int fd);
    void poke();

    std::function<void()> wake;
    mutable std::mutex lock;
    std::vector<Watched> watched;  // under `lock`, as are the two flags
    bool stopping = false;
    bool wake_pending = false;
    int control[2] = {-1, -1};  // a pipe that interrupts the thread's wait
    std::thread thread;
};

}  // namespace zephr
