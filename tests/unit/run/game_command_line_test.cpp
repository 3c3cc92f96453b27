// The game's command line as launcher.ini and the data folder make it.
#include <gtest/gtest.h>

#include "profile/game_command_line.h"
#include "settings/ini.h"

using Args = std::vector<std::string>;

namespace {

zephr::Ini launcher_ini(std::string_view text) {
    zephr::Ini ini("launcher.ini");
    ini.load_text(text);
    return ini;
}

}  // namespace

struct ArgsCase {
    const char* launcher_ini;
    const char* data_folder;
    Args expected;
};

class ArgumentsFor : public testing::TestWithParam<ArgsCase> {};

TEST_P(ArgumentsFor, BuildsSixToEightArgumentsInOrder) {
    const ArgsCase& c = GetParam();
    EXPECT_EQ(zephr::arguments_for(launcher_ini(c.launcher_ini), c.data_folder), c.expected)
        << c.launcher_ini;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsFor,
    testing::Values(
        ArgsCase{"", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        ArgsCase{"[game]\nrom = /r/quorvex.zip\n", "/d/",
                 {"--rom", "/r/quorvex.zip", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                  "/d/settings.ini"}},
        ArgsCase{"[game]\nrom=rel dir/it's\n", "rel home",
                 {"--rom", "rel dir/it's", "--eeprom", "rel home/saves/eeprom.bin", "--settings",
                  "rel home/settings.ini"}},
        ArgsCase{"[video]\nfullscreen=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini",
                  "--fullscreen"}},
        ArgsCase{"[video]\nfullscreen=yes\n[audio]\nmuted=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini",
                  "--mute"}},
        ArgsCase{"[audio]\nmuted=1\n[video]\nfullscreen=1\n[game]\nrom=/r\n", "/d",
                 {"--rom", "/r", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                  "/d/settings.ini", "--fullscreen", "--mute"}},
        ArgsCase{"[audio]\nmuted=true\n[video]\nfullscreen=0\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        ArgsCase{"[audio]\nmuted=0\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        // Keys in another section do not count.
        ArgsCase{"fullscreen=1\nmuted=1\n[game]\nfullscreen=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}}));

TEST(OptionOn, OnlyProfileOptionsCount) {
    zephr::Ini ini = launcher_ini("[video]\nfullscreen=1\nvsync=1\n");
    EXPECT_TRUE(zephr::option_on(ini, "fullscreen"));
    EXPECT_FALSE(zephr::option_on(ini, "vsync"));
    EXPECT_FALSE(zephr::option_on(ini, "Fullscreen"));
    EXPECT_FALSE(zephr::option_on(launcher_ini(""), "fullscreen"));
}

TEST(BuildArgs, AsksThePredicateAboutFullScreen) {
    std::vector<std::string> asked;
    zephr::ArgsRequest request{"/r.zip", "/d", [&asked](const char* name) {
                                   asked.push_back(name);
                                   return true;
                               }};
    EXPECT_EQ(zephr::build_args(request),
              (Args{"--rom", "/r.zip", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                    "/d/settings.ini", "--fullscreen"}));
    EXPECT_EQ(asked, Args{"fullscreen"});
}
