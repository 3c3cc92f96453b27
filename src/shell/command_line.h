// SPDX-License-Identifier: MIT
// The launcher's command line.
#pragma once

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
    // An unknown option, or --check without its path: print the usage and exit 64, unless
    // --play stands anywhere on the line.
    bool usage_error = false;
    // The first mistake, named for the usage message: "unknown option: --bogus",
    // "--check needs a path".
    std::string usage_problem;
};

// Arguments are taken in order; words that are not options are skipped one at a time, and an
// option that needs a value but stands last is ignored (--check excepted: it is a usage error).
CommandLine parse_command_line(int argc, const char* const* argv);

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
