#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/scripted_input.h"

namespace {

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
        {{"--size", "abc"}, 980, 660},
        {{"--size", "1280x800", "--size", "10x10"}, 980, 660},  // an invalid one loses the earlier
        {{"--size", "1280x800", "--size", "1000x700"}, 1000, 700},
        {{"--size"}, 980, 660},  // a value-less option at the end is ignored
    };
    for (const auto& c : cases) {
        auto cl = parse(c.args);
        EXPECT_EQ(cl.width, c.w) << ::testing::PrintToString(c.args);
        EXPECT_EQ(cl.height, c.h) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, ValuesAreTakenVerbatimAndPlayStandsAnywhere) {
    auto cl = parse({"--press", "--play", "--screenshot", "/tmp/s", "stray", "--play"});
    EXPECT_EQ(cl.press_script, "--play");
    EXPECT_TRUE(cl.script_given);
    EXPECT_EQ(cl.screenshot_prefix, "/tmp/s");
    EXPECT_TRUE(cl.play);

    auto empty_script = parse({"--press", ""});
    EXPECT_TRUE(empty_script.script_given);
    EXPECT_FALSE(parse({"--press"}).script_given);
    EXPECT_FALSE(parse({"--press", "x", "--size", "1x1"}).play);
}

TEST(CommandLine, CheckTakesAPath) {
    auto cl = parse({"--check", "/a b/set.zip"});
    EXPECT_TRUE(cl.check_given);
    EXPECT_EQ(cl.check_path, "/a b/set.zip");
}

TEST(ScriptedInput, OnlyGamepadCharactersNeedTheVirtualGamepad) {
    for (const char* s : {"A", "[", "]", "B", "U", "D", "L", "R", "2dd\"Abc\"e"})
        EXPECT_TRUE(zephr::script_uses_gamepad(s)) << s;
    for (const char* s : {"", "udlrexsf", "012", "\"abc\""})
        EXPECT_FALSE(zephr::script_uses_gamepad(s)) << s;
}

}  // namespace
