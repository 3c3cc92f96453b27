// SPDX-License-Identifier: MIT
// The launcher's command line.
#pragma once

#include <filesystem>
#include <string>

namespace zephr {

struct CommandLine {
    int width = 980;
    int height = 660;
    std::string screenshot_prefix;
    std::string press_script;
    bool script_given = false;
    bool play = false;
    bool help = false;
    bool version = false;
    bool check_given = false;
    std::string check_path;
    // A plain word: a ROM set for the window to use as if it had been dropped on it.
    std::string rom_set;
    // An unknown option, an option without its value, a --size that is not WxH, an empty
    // --screenshot prefix or a second ROM set: print the usage and exit 64, unless --play
    // stands anywhere on the line.
    bool usage_error = false;
    // The first mistake, named for the usage message: "unknown option: --bogus",
    // "--check needs a path", "--size takes a size as in 1280x800, not abc".
    std::string usage_problem;
};

// Arguments are taken in order; an option's value is taken verbatim even when it looks like
// an option itself. A lone "-" is skipped.
CommandLine parse_command_line(int argc, const char* const* argv);

// The ROM set's word as a path that still names it once the launcher's working folder is
// forgotten: made absolute against the current folder, as a drop's path always is.
std::filesystem::path rom_set_argument_path(const std::string& word);

// The exit status of a usage error (EX_USAGE of sysexits.h).
constexpr int kUsageExitStatus = 64;

// The largest window side, in pixels, whatever the display: far beyond any display, yet small
// enough that a software renderer draws a frame of it in reasonable time.
constexpr int kMaxWindowSide = 8192;

// The window size in pixels for `width` x `height` logical pixels at `scale`: truncated as
// SDL is given it, then kept within the display's usable bounds when they are known (both
// above 0) and within kMaxWindowSide.
void window_pixel_size(int width, int height, float scale, int usable_width, int usable_height,
                       int& pixel_width, int& pixel_height);

// One line per option, for --help.
extern const char* const kUsageText;

}  // namespace zephr
