// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/scripted_input.h"

namespace {

// Checks how the launcher's arguments become a CommandLine, and the helpers for the ROM set path,
// the window's pixel size and a script's need of the virtual gamepad. The parsing tests go through
// parse(), which puts a program name at argv[0] and hands over pointers into its own copy of args,
// valid until it returns. That argv has no closing null pointer, so the parser has to stop at
// argc. Most tests are tables of input and expected result.
zephr::CommandLine parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"quorvex-launcher"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return zephr::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, SizeFallsBackAndLastValidWins) {
    struct Case {
        std::vector<std::string> args;
        int w, h;
    } cases[] = {
        {{}, 980, 660},
        {{"--size", "1280x800"}, 1280, 800},
        {{"--size", "319x800"}, 980, 660},
        {{"--size", "320x240"}, 320, 240},
        {{"--size", "1280x800", "--size", "10x10"}, 980, 660},  // an invalid one loses the earlier
        {{"--size", "1280x800", "--size", "1000x700"}, 1000, 700},
        {{"--size", "-5x700"}, 980, 660},
    };
    // 319x800 is refused for its width, as a height of 800 passes in the row above. A refused size
    // brings back 980x660 rather than the size given before it, so a later --size replaces the
    // earlier outcome, good or bad.
    for (const auto& c : cases) {
        auto cl = parse(c.args);
        EXPECT_EQ(cl.width, c.w) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.height, c.h) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, ValuesAreTakenVerbatimAndPlayStandsAnywhere) {
    // The first --play is the script of --press, so only the second can set play. The stray word
    // before it does not end the parsing.
    auto cl = parse({"--press", "--play", "--screenshot", "/tmp/s", "stray", "--play"});
    EXPECT_EQ(cl.press_script, "--play");
    EXPECT_TRUE(cl.script_given);
    EXPECT_EQ(cl.screenshot_prefix, "/tmp/s");
    EXPECT_TRUE(cl.play);

    // script_given tells an empty script from a missing one: "" counts as given, while --press as
    // the last word is a usage error.
    auto empty_script = parse({"--press", ""});
    EXPECT_TRUE(empty_script.script_given);
    EXPECT_FALSE(parse({"--press"}).script_given);
    EXPECT_TRUE(parse({"--press"}).usage_error);
    EXPECT_FALSE(parse({"--press", "x", "--size", "1x1"}).play);
}

TEST(CommandLine, CheckTakesAPath) {
    auto cl = parse({"--check", "/a b/set.zip"});
    EXPECT_TRUE(cl.check_given);
    EXPECT_EQ(cl.check_path, "/a b/set.zip");
}

// A mistake answers with the usage (exit 64) and names the word; --play anywhere still wins in
// main.
TEST(CommandLine, MistakesAreUsageErrorsNamingTheWord) {
    // Only the first mistake is kept: with -v and then --also, the message names -v. An empty
    // prefix counts as missing for --screenshot, unlike the empty script that --press accepts. A
    // size has to match to its last character, so 1280x800px fails.
    const struct {
        std::vector<std::string> args;
        bool usage_error;
        std::string problem;  // the first mistake, as the message names it
    } cases[] = {
        {{"--check"}, true, "--check needs a path"},
        {{"--size", "1024x768", "--check"}, true, "--check needs a path"},
        {{"--bogus"}, true, "unknown option: --bogus"},
        {{"-x", "--play"}, true, "unknown option: -x"},
        {{"--size", "1024x768", "-v", "--also"}, true, "unknown option: -v"},
        {{"--check", "--bogus"}, false, ""},  // the path is taken verbatim
        {{"--press", "-x"}, false, ""},
        {{"--size"}, true, "--size needs a size, as in 1280x800"},
        {{"--press", "1"}, false, ""},
        {{"--size", "1280x800", "--press"}, true, "--press needs a script"},
        {{"--screenshot"}, true, "--screenshot needs a path prefix"},
        {{"--screenshot", ""}, true, "--screenshot needs a path prefix"},
        {{"--size", "abc"}, true, "--size takes a size as in 1280x800, not abc"},
        {{"--size", "1280x"}, true, "--size takes a size as in 1280x800, not 1280x"},
        {{"--size", "1280x800px"}, true, "--size takes a size as in 1280x800, not 1280x800px"},
        {{"--size", "1280 x800"}, true, "--size takes a size as in 1280x800, not 1280 x800"},
        {{"--size", "1280x 800"}, true, "--size takes a size as in 1280x800, not 1280x 800"},
        {{"--size", "99999999999x800"}, true,
         "--size takes a size as in 1280x800, not 99999999999x800"},
        {{"a.zip", "b.zip"}, true, "one ROM set at a time: b.zip"},
        {{"--size", "abc", "--bogus"}, true, "--size takes a size as in 1280x800, not abc"},
        {{"set.zip", "-"}, false, ""},  // a lone "-" is skipped
        {{"--check", "/a"}, false, ""},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        const zephr::CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.usage_error, c.usage_error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.usage_problem, c.problem) << ::testing::PrintToString(c.args);
    }
    // Parsing goes on after a mistake, or the --play behind --bogus would be lost.
    EXPECT_TRUE(parse({"--bogus", "--play"}).play);
}

// A plain word is the ROM set; option values are never taken for one.
TEST(CommandLine, APlainWordIsTheRomSet) {
    const struct {
        std::vector<std::string> args;
        std::string rom_set;
    } cases[] = {
        {{"/home/me/Games/quorvex.zip"}, "/home/me/Games/quorvex.zip"},
        {{"--size", "1280x800", "set folder/"}, "set folder/"},
        {{"--press", "set.zip"}, ""},
        {{"--check", "a.zip"}, ""},
        {{"-", ""}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.args).rom_set, c.rom_set) << ::testing::PrintToString(c.args);

    // Relative to the folder the launcher was started in, as a drop's path would be whole.
    const auto cwd = std::filesystem::current_path();
    EXPECT_EQ(zephr::rom_set_argument_path("set.zip"), cwd / "set.zip");
    // Paths compare element by element, not by the file they lead to, so "./a/.." has to be gone
    // from the result for this to hold.
    EXPECT_EQ(zephr::rom_set_argument_path("./a/../set.zip"), cwd / "set.zip");
    EXPECT_EQ(zephr::rom_set_argument_path("/x/set.zip"), "/x/set.zip");
}

TEST(CommandLine, WindowSizeStaysWithinTheDisplayAndTheMaximum) {
    // Each side is scaled and then limited on its own, so the proportions may change: 1024x768 at
    // 1.5 is 1536x1152, cut to 1280x1024. The row with 2147483647 at scale 4 goes beyond an int,
    // so the limit has to apply before the product is converted to one.
    const struct {
        int w, h;
        float scale;
        int usable_w, usable_h;  // 0: the display's size is not known
        int pixel_w, pixel_h;
    } cases[] = {
        {1024, 768, 1.0f, 1920, 1200, 1024, 768},
        {1024, 768, 2.0f, 3840, 2160, 2048, 1536},
        {1024, 768, 1.5f, 1280, 1024, 1280, 1024},
        {100000, 100000, 1.0f, 1920, 1200, 1920, 1200},
        {100000, 100000, 1.0f, 0, 0, zephr::kMaxWindowSide, zephr::kMaxWindowSide},
        {2147483647, 2147483647, 4.0f, 0, 0, zephr::kMaxWindowSide, zephr::kMaxWindowSide},
        {16384, 700, 1.0f, 0, 0, zephr::kMaxWindowSide, 700},
        {980, 660, 1.0f, 0, 0, 980, 660},
        {1000, 700, 1.25f, 1920, 1080, 1250, 875},
    };
    for (const auto& c : cases) {
        // No row expects 0, so an output left unset fails.
        int pw = 0, ph = 0;
        zephr::window_pixel_size(c.w, c.h, c.scale, c.usable_w, c.usable_h, pw, ph);
        EXPECT_EQ(pw, c.pixel_w) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(ph, c.pixel_h) << c.w << "x" << c.h << " at " << c.scale;
    }
}

TEST(ScriptedInput, OnlyGamepadCharactersNeedTheVirtualGamepad) {
    // Case decides: U, D, L, R and X need the gamepad, their small letters do not. In the last
    // string the only capital stands inside quotes and still counts.
    for (const char* s : {"A", "[", "]", "B", "X", "Y", "M", "U", "D", "L", "R", "2dd\"Abc\"e"})
        EXPECT_TRUE(zephr::script_uses_gamepad(s)) << s;
    for (const char* s : {"", "udlrexsf", "012", "\"abc\""})
        EXPECT_FALSE(zephr::script_uses_gamepad(s)) << s;
}

}  // namespace
