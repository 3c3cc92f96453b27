// SPDX-License-Identifier: MIT
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>

namespace zephr {

const char* const kUsageText =
    "Usage: quorvex-launcher [options]\n"
    "  --play              start the game straight away, without a window; exit with its status\n"
    "  --check PATH        check a ROM set (zip or folder) without a window; exit 0 when usable, 2 when not\n"
    "  --size WxH          window size in logical pixels (default 980x660, also for a value below\n"
    "                      320x240); the window is never smaller than 800x540\n"
    "  --press SCRIPT      play scripted keys, gamepad buttons, text and page switches into the window\n"
    "  --screenshot PREFIX write PNG images of the pages (or of the scripted end state) and quit\n"
    "  --help              show this text\n"
    "  --version           show the launcher's version\n"
    "Environment: QUORVEX_HOME chooses the folder for settings, saves and logs.\n";

namespace {

// Looks like an option ("-x", "--xyz") but is none of ours; a lone "-" and plain words are
// not options and are skipped.
bool unknown_option(const char* arg) {
    if (arg[0] != '-' || arg[1] == '\0') return false;
    for (const char* option : {"--play", "--help", "--version", "--size", "--screenshot",
                               "--press", "--check"})
        if (std::strcmp(arg, option) == 0) return false;
    return true;
}

void usage_mistake(CommandLine& cl, const char* arg) {
    if (!cl.usage_error)
        cl.usage_problem = std::strcmp(arg, "--check") == 0 ? std::string("--check needs a path")
                                                            : std::string("unknown option: ") + arg;
    cl.usage_error = true;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (std::strcmp(arg, "--play") == 0) {
            cl.play = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            cl.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            cl.version = true;
        } else if (!has_value) {
            // --check needs its path; an option of ours that stands last is otherwise ignored.
            if (std::strcmp(arg, "--check") == 0 || unknown_option(arg)) usage_mistake(cl, arg);
            continue;
        } else if (std::strcmp(arg, "--size") == 0) {
            int w = 0, h = 0;
            // A malformed or too small size falls back to the default, losing an earlier one.
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240) {
                cl.width = w;
                cl.height = h;
            } else {
                cl.width = 980;
                cl.height = 660;
            }
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            cl.screenshot_prefix = argv[++i];
        } else if (std::strcmp(arg, "--press") == 0) {
            cl.press_script = argv[++i];
            cl.script_given = true;
        } else if (std::strcmp(arg, "--check") == 0) {
            cl.check_path = argv[++i];
            cl.check_given = true;
        } else if (unknown_option(arg)) {
            usage_mistake(cl, arg);
        }
    }
    return cl;
}

void window_pixel_size(int width, int height, float scale, int usable_width, int usable_height,
                       int& pixel_width, int& pixel_height) {
    auto fit = [](int logical, float s, int usable) {
        // In float and double alike a huge product stays finite; it is cut down before the
        // conversion back to int.
        double pixels = static_cast<double>(static_cast<float>(logical) * s);
        if (usable > 0 && pixels > usable) pixels = usable;
        if (pixels > kMaxWindowSide) pixels = kMaxWindowSide;
        if (pixels < 1) pixels = 1;
        return static_cast<int>(pixels);
    };
    pixel_width = fit(width, scale, usable_width);
    pixel_height = fit(height, scale, usable_height);
}

}  // namespace zephr
