// SPDX-License-Identifier: MIT
// Running the real launcher under Xvfb and reading what it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct _XDisplay;  // X11's display, kept out of the tests' namespace

namespace harness {

namespace fs = std::filesystem;

// An RGBA image read from a PNG file.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width == 0; }
    // 0xRRGGBBAA at (x, y).
    uint32_t pixel(int x, int y) const;
    // How many pixels of the rectangle [x0, x1) x [y0, y1) have this exact colour.
    int count(uint32_t rrggbbaa, int x0, int y0, int x1, int y1) const;
    // How many are within `tolerance` of this colour in each of red, green and blue.
    int count_near(uint32_t rrggbbaa, int x0, int y0, int x1, int y1, int tolerance) const;
};

// Whether two 0xRRGGBBAA colours differ by at most `tolerance` in each of red, green and blue
// (alpha is not compared).
bool near(uint32_t a, uint32_t b, int tolerance);

Image load_png(const fs::path& path);

// The value of `key` in `section` of an INI text, with headers and keys trimmed as the launcher
// reads them; "" when there is none.
std::string ini_value(const std::string& text, const std::string& section, const std::string& key);

struct Outcome {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // standard output and error together
};

struct Launch {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // added to (or replacing in) the test's own
    std::vector<std::string> unset_env;
    fs::path program;     // default: the launcher in the build
    fs::path working_dir;  // default: the test's folder
    int timeout_seconds = 90;
};

Outcome run(const Launch& launch);

// A launcher left running with its window shown (a script without --screenshot leaves it
// open), read the way a person sees it: from the X server.
class RunningLauncher {
public:
    explicit RunningLauncher(const Launch& launch);
    ~RunningLauncher();  // ends it
    RunningLauncher(const RunningLauncher&) = delete;
    RunningLauncher& operator=(const RunningLauncher&) = delete;

    // The window's pixels now; empty while it is not shown.
    Image capture() const;
    // Captures until `ready` says yes, or until a last-resort limit (a state that never
    // comes); returns the last capture. A loaded machine may take its time, so a limit below
    // a minute is taken as a minute.
    Image capture_when(const std::function<bool(const Image&)>& ready, int limit_ms = 60000) const;
    // Where the X server shows the window: its top-left corner on the screen and its size;
    // all 0 while it is not shown.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Placement placement() const;
    // What a window manager or dock reads to name the shown window and draw its icon: the
    // class of WM_CLASS, and the size and middle pixel (0xAARRGGBB) of the first image of
    // _NET_WM_ICON; empty and 0 where there is none.
    struct Identity {
        std::string wm_class;
        int icon_width = 0, icon_height = 0;
        uint32_t icon_middle = 0;
    };
    Identity identity() const;
    // Moves the mouse to (x, y) of the window and clicks the left button, as a person does;
    // false when the window is not shown.
    bool click(int x, int y) const;
    // Gives the window the keyboard's focus and presses and releases the key of this X key
    // name ("space", "Return"), as a person does; false when the window is not shown.
    bool press_key(const char* key_name) const;

private:
    pid_t pid = 0;
    ::_XDisplay* display = nullptr;
};

// Script characters that hold gamepad input `c` (pressed with `*`, let go by pressing it
// again) for at least `seconds` of a capture's clock, where each frame counts 1/60 s and the
// quick pace plays a character every 4 frames; the fewest pauses that reach it.
std::string held_for(char c, double seconds);

fs::path launcher_in_build();
fs::path bin_dir();

// Makes the reference ROM set in `folder` with the build's make_rom_set, or one of its broken
// variants. A failure fails the test; to stop there, call it in ASSERT_NO_FATAL_FAILURE.
void make_rom_set(const fs::path& folder, const std::string& variant = "");

// A line of the frame probe's logs (tools/frame_probe): the monotonic time and the CPU time in
// nanoseconds, the allocations counted and the waits so far.
struct ProbeLine {
    long long time = 0;
    long allocations = 0;
    long long cpu_ns = 0;
    long waits = 0;
};

// The log's lines up to the first that does not read whole; none when it is missing.
std::vector<ProbeLine> read_probe_log(const fs::path& path);

// Every test gets a fresh folder with a data folder ("home", passed as QUORVEX_HOME).
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The launcher (or `program`) with QUORVEX_HOME = home() and the x11 video driver, in the
    // test's folder; `env` adds to those or replaces them.
    Launch launch_of(std::vector<std::string> args, const std::map<std::string, std::string>& env = {},
                     fs::path program = {}) const;
    // Runs launch_of(args, env).
    Outcome launch(std::vector<std::string> args, std::map<std::string, std::string> env = {});
    // Runs `l` with --press SCRIPT --screenshot added; returns the image, saved as shotN.png
    // in the test's folder so that each capture of a test is there to see after a failure.
    Image screenshot(Launch l, const std::string& script);
    // --press SCRIPT --screenshot PREFIX; returns the image PREFIX.png.
    Image press_and_capture(const std::string& script, std::map<std::string, std::string> env = {});
    // A copy of the launcher in its own folder (so files beside it are the test's to choose).
    fs::path launcher_copy(const fs::path& folder);

    fs::path dir;   // the test's folder
    int screenshots = 0;  // taken so far; numbers their files
    fs::path home() const { return dir / "home"; }
    std::string read_file(const fs::path& path) const;
};

}  // namespace harness
