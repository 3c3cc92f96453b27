// SPDX-License-Identifier: MIT
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace zephr {

// Turns the launcher's argument list into a CommandLine and works out a path and a window size for
// its callers. parse_command_line walks the words once, and the helpers in the unnamed namespace
// classify a word, parse a size or word a mistake. A mistake does not stop the walk: it is
// recorded in the result and later words still count. Nothing here prints or exits, so acting on
// the result is left to the caller.
const char* const kUsageText =
    "Usage: quorvex-launcher [options] [ROM-SET]\n"
    "  ROM-SET             a ROM set (zip or folder) to use, as if dropped on the window\n"
    "  --play              start the game straight away, without a window; exit with its status\n"
    "  --check PATH        check a ROM set (zip or folder) without a window; exit 0 when usable, 2 when not\n"
    "  --size WxH          window size in logical pixels (default 980x660, also for a value below\n"
    "                      320x240); the window is never smaller than 800x540\n"
    "  --press SCRIPT      play scripted keys, gamepad buttons, text and page switches into the window\n"
    "  --screenshot PREFIX write PNG images of the pages (or of the scripted end state) and quit\n"
    "  --help              show this text\n"
    "  --version           show the launcher's version\n"
    "A mistake on the command line (an unknown option, an option without its value, a size that\n"
    "is not WxH, a second ROM set) prints this text and exits with status 64.\n"
    "Environment: QUORVEX_HOME chooses the folder for settings, saves and logs.\n";

namespace {

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

// Looks like an option ("-x", "--xyz") but is none of ours. A lone "-" is no option and no
// ROM set either (it would mean standard input, which a set never comes from): it is skipped.
bool unknown_option(const char* arg) {
    if (arg[0] != '-' || arg[1] == '\0') return false;
    for (const char* option : {"--play", "--help", "--version", "--size", "--screenshot",
                               "--press", "--check"})
        if (is(arg, option)) return false;
    return true;
}

// Each option whose branch reads argv[++i] must be listed here, or as the last word it would read
// past the arguments.
bool takes_value(const char* arg) {
    return is(arg, "--size") || is(arg, "--screenshot") || is(arg, "--press") || is(arg, "--check");
}

// Only the first mistake is named.
void usage_mistake(CommandLine& cl, std::string problem) {
    // usage_error doubles as the mark that a problem is already named, so it is tested before it
    // is set.
    if (!cl.usage_error) cl.usage_problem = std::move(problem);
    cl.usage_error = true;
}

std::string missing_value_problem(const char* option) {
    if (is(option, "--check")) return "--check needs a path";
    if (is(option, "--size")) return "--size needs a size, as in 1280x800";
    if (is(option, "--press")) return "--press needs a script";
    // --screenshot is the untested remainder, so another option with a value needs its own line
    // above.
    return "--screenshot needs a path prefix";
}

// "WxH": two whole numbers (a minus sign allowed: the size rule decides what is too small)
// and nothing else, no spaces; a number beyond int is no size.
bool parse_size(const char* text, int& w, int& h) {
    // Moves `at` past the digits it reads, so the caller goes on at the first character that is no
    // digit.
    auto number = [](const char*& at, int& out) {
        const char* start = at;
        if (*at == '-') ++at;
        if (*at < '0' || *at > '9') return false;
        long long value = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            value = value * 10 + (*at - '0');
            // Checked after each digit, so a long run of digits cannot overflow the long long. The
            // limit applies before the sign, so -2147483648 is refused too.
            if (value > 2147483647LL) return false;
        }
        out = static_cast<int>(*start == '-' ? -value : value);
        return true;
    };
    const char* at = text;
    if (!number(at, w) || *at != 'x') return false;
    ++at;
    // Digits must end the text: "1280x800" passes, "1280x800px" stops at the "p" and fails.
    return number(at, h) && *at == '\0';
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (is(arg, "--play")) {
            cl.play = true;
        } else if (is(arg, "--help")) {
            cl.help = true;
        } else if (is(arg, "--version")) {
            cl.version = true;
        } else if (takes_value(arg) && i + 1 >= argc) {
            // Catches a last word without its value, so the branches below can take argv[++i]
            // unchecked.
            usage_mistake(cl, missing_value_problem(arg));
        } else if (is(arg, "--size")) {
            // The value is consumed even when malformed, so the "abc" of "--size abc" is not then
            // taken for a ROM set.
            const char* value = argv[++i];
            int w = 0, h = 0;
            if (!parse_size(value, w, h)) {
                usage_mistake(cl, std::string("--size takes a size as in 1280x800, not ") + value);
            } else if (w >= 320 && h >= 240) {
                // Both sides must be large enough: 1280x200 gives 980x660, not 1280x660.
                cl.width = w;
                cl.height = h;
            } else {
                // A size too small falls back to the default, losing an earlier one.
                cl.width = 980;
                cl.height = 660;
            }
        } else if (is(arg, "--screenshot")) {
            cl.screenshot_prefix = argv[++i];
            // CommandLine has no flag for a given prefix, so an empty one would look like none.
            if (cl.screenshot_prefix.empty()) usage_mistake(cl, missing_value_problem(arg));
        } else if (is(arg, "--press")) {
            cl.press_script = argv[++i];
            // Tells an empty script from no script.
            cl.script_given = true;
        } else if (is(arg, "--check")) {
            cl.check_path = argv[++i];
            cl.check_given = true;
        } else if (unknown_option(arg)) {
            usage_mistake(cl, std::string("unknown option: ") + arg);
        } else if (arg[0] != '\0' && !is(arg, "-")) {
            if (cl.rom_set.empty())
                cl.rom_set = arg;
            else
                usage_mistake(cl, std::string("one ROM set at a time: ") + arg);
        }
    }
    return cl;
}

std::filesystem::path rom_set_argument_path(const std::string& word) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(word, ec);
    // If the current folder cannot be had, the word is kept as typed.
    return ec ? std::filesystem::path(word) : absolute.lexically_normal();
}

void window_pixel_size(int width, int height, float scale, int usable_width, int usable_height,
                       int& pixel_width, int& pixel_height) {
    auto fit = [](int logical, float s, int usable) {
        // In float and double alike a huge product stays finite; it is cut down before the
        // conversion back to int.
        double pixels = static_cast<double>(static_cast<float>(logical) * s);
        // A bound of 0 or less means unknown and is skipped.
        if (usable > 0 && pixels > usable) pixels = usable;
        if (pixels > kMaxWindowSide) pixels = kMaxWindowSide;
        if (pixels < 1) pixels = 1;
        // Drops the fraction: 981 at scale 1.25 is 1226.25, giving 1226.
        return static_cast<int>(pixels);
    };
    // Each side is cut on its own, so proportions can change: 980x660 at scale 2 within 1920x1040
    // becomes 1920x1040, not 1960x1320.
    pixel_width = fit(width, scale, usable_width);
    pixel_height = fit(height, scale, usable_height);
}

}  // namespace zephr
