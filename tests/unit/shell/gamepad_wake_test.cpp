// SPDX-License-Identifier: MIT
#include "shell/gamepad_wake.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "unit/test_files.h"

namespace {

using namespace std::chrono_literals;

TEST(InputNodePath, OnlyKernelEventAndJoystickDevicesAreWaitedOn) {
    const struct {
        const char* path;
        bool node;
    } cases[] = {
        {"/dev/input/event3", true},
        {"/dev/input/js0", true},
        {"/dev/input/event12", true},
        {"/dev/hidraw2", false},  // reports keep coming while nothing changes
        {"/dev/input/mouse0", false},
        {"/dev/input/event", false},
        {"/dev/input/event3x", false},
        {"/dev/input/event3/../../sda", false},
        {"/tmp/dev/input/event3", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(zephr::is_input_node_path(c.path), c.node);
    }
}

TEST(InputNodePath, OnlyACharacterDeviceIsOpened) {
    const TempFolder dir;
    const std::filesystem::path plain = dir.path / "plain", fifo = dir.path / "fifo";
    write_bytes(plain, "x");
    ASSERT_TRUE(std::filesystem::is_regular_file(plain));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(zephr::open_input_node(plain.c_str()), -1);
    EXPECT_EQ(zephr::open_input_node(fifo.c_str()), -1) << "a pipe that no one writes";
    EXPECT_EQ(zephr::open_input_node((dir.path / "missing").c_str()), -1);
    const int fd = zephr::open_input_node("/dev/null");
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
}

// A pipe stands in for a gamepad's input node: the watcher reads and waits on it alike.
class GamepadWakeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe2(node, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        if (node[1] >= 0) close(node[1]);
    }
    void press() { ASSERT_EQ(write(node[1], "e", 1), 1); }
    // Waits until the count of wake-ups reaches `n`; false on a deadline.
    bool wakes_reach(int n) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 5s, [&] { return wakes >= n; });
    }
    int wakes_now() {
        std::lock_guard<std::mutex> guard(lock);
        return wakes;
    }

    int node[2] = {-1, -1};
    std::mutex lock;
    std::condition_variable changed;
    int wakes = 0;
    zephr::GamepadWake pads{[this] {
        std::lock_guard<std::mutex> guard(lock);
        ++wakes;
        changed.notify_all();
    }};
};

TEST_F(GamepadWakeTest, InputWakesTheLoopOnceUntilItHasReadTheGamepads) {
    pads.watch(7, node[0]);
    EXPECT_FALSE(pads.needs_slices());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes_now(), 0) << "woken without input";
    press();
    ASSERT_TRUE(wakes_reach(1));
    press();  // before the loop has read the gamepads: it will read this too
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wakes_now(), 1);
    pads.woken();
    press();
    EXPECT_TRUE(wakes_reach(2)) << "input after the loop read the gamepads did not wake it";
}

// A node goes away as a hang-up (an unplugged device) or as the end of its input; either way
// the thread wakes the loop once and leaves it, rather than waking on it for ever.
TEST_F(GamepadWakeTest, ANodeThatHasGoneWakesOnceAndIsLeft) {
    for (const bool hang_up : {true, false}) {
        SCOPED_TRACE(hang_up ? "hang-up" : "end of input");
        const int before = wakes_now();
        const uint32_t id = hang_up ? 7 : 8;
        if (hang_up) {
            pads.watch(id, node[0]);
            close(node[1]);
            node[1] = -1;
        } else {
            pads.watch(id, open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
        ASSERT_TRUE(wakes_reach(before + 1));
        pads.woken();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(wakes_now(), before + 1) << "the thread kept waking on a node that has gone";
        EXPECT_TRUE(pads.knows(id)) << "the gamepad stays until SDL reports it removed";
        EXPECT_FALSE(pads.needs_slices());
    }
}

TEST_F(GamepadWakeTest, SlicesLastWhileAGamepadWithoutANodeIsOpen) {
    EXPECT_FALSE(pads.needs_slices()) << "no gamepad";
    pads.watch(1, -1);
    pads.watch(2, node[0]);
    EXPECT_TRUE(pads.needs_slices());
    EXPECT_TRUE(pads.knows(1));
    pads.forget(1);
    EXPECT_FALSE(pads.knows(1));
    EXPECT_FALSE(pads.needs_slices());
    // A forgotten gamepad's node is closed: its writer sees the reader gone.
    pads.forget(2);
    pollfd writer{node[1], 0, 0};
    for (int i = 0; i < 500 && !(writer.revents & POLLERR); ++i) poll(&writer, 1, 10);
    EXPECT_TRUE(writer.revents & POLLERR) << "the node of a forgotten gamepad stayed open";
}

}  // namespace
