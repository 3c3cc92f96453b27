// SPDX-License-Identifier: MIT
// The game's command line as launcher.ini and the data folder make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "profile/game_command_line.h"
#include "run/display_options.h"
#include "settings/ini.h"

using Args = std::vector<std::string>;

namespace {

// Only the text handed to load_text supplies the settings. The object comes back by value, so each
// call gives its test settings of its own and nothing stored by one test reaches another.
zephr::Ini launcher_ini(std::string_view text) {
    zephr::Ini ini("launcher.ini");
    ini.load_text(text);
    return ini;
}

}  // namespace

// One row of the table: settings text and a data folder go in, the complete argument list comes
// out. The whole list is compared, so an extra, missing or reordered argument fails the case.
struct ArgsCase {
    const char* name;  // the case as the test runner reports it
    const char* launcher_ini;
    const char* data_folder;
    Args expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgsCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

// The instantiation below registers this suite as Cases/ArgumentsFor, so the plain TESTs further
// down can use the name ArgumentsFor without clashing with this fixture.
class ArgumentsFor : public testing::TestWithParam<ArgsCase> {};

// The three option and value pairs make six arguments; --fullscreen and --mute add one each, in
// that order whatever the order of the sections. An unset ROM still yields "" after --rom, so the
// later arguments keep their positions.
TEST_P(ArgumentsFor, BuildsSixToEightArgumentsInOrder) {
    const ArgsCase& c = GetParam();
    EXPECT_EQ(zephr::arguments_for(launcher_ini(c.launcher_ini), c.data_folder), c.expected)
        << c.launcher_ini;
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits and underscores. The "/d/" row checks that a trailing slash is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsFor,
    testing::Values(
        ArgsCase{"NothingSet", "", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        ArgsCase{"RomFromTheGameSection", "[game]\nrom = /r/quorvex.zip\n", "/d/",
                 {"--rom", "/r/quorvex.zip", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                  "/d/settings.ini"}},
        ArgsCase{"PathsAsTheyAre", "[game]\nrom=/rel dir/it's\n", "rel home",
                 {"--rom", "/rel dir/it's", "--eeprom", "rel home/saves/eeprom.bin", "--settings",
                  "rel home/settings.ini"}},
        ArgsCase{"FullScreen", "[video]\nfullscreen=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini",
                  "--fullscreen"}},
        ArgsCase{"MutedOnlyByOne", "[video]\nfullscreen=yes\n[audio]\nmuted=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini",
                  "--mute"}},
        ArgsCase{"BothSwitchesInOrder", "[audio]\nmuted=1\n[video]\nfullscreen=1\n[game]\nrom=/r\n", "/d",
                 {"--rom", "/r", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                  "/d/settings.ini", "--fullscreen", "--mute"}},
        ArgsCase{"OtherWordsAreOff", "[audio]\nmuted=true\n[video]\nfullscreen=0\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        ArgsCase{"MutedZero", "[audio]\nmuted=0\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}},
        // Keys in another section do not count.
        ArgsCase{"KeysOfAnotherSection", "fullscreen=1\nmuted=1\n[game]\nfullscreen=1\n", "/d",
                 {"--rom", "", "--eeprom", "/d/saves/eeprom.bin", "--settings", "/d/settings.ini"}}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

TEST(OptionOn, OnlyProfileOptionsCount) {
    const auto& options = zephr::game_profile().options;
    zephr::Ini ini = launcher_ini("[video]\nfullscreen=1\nvsync=1\n");
    EXPECT_TRUE(zephr::option_on(options, ini, "fullscreen"));
    // The text stores vsync=1, yet the answer is off: a stored value counts only for a name in the
    // option list, and the next check shows that names are matched with their case.
    EXPECT_FALSE(zephr::option_on(options, ini, "vsync"));
    EXPECT_FALSE(zephr::option_on(options, ini, "Fullscreen"));
    EXPECT_FALSE(zephr::option_on(options, launcher_ini(""), "fullscreen"));
}

// Display options: a requires b requires c; d stands alone and is on by default.
const std::vector<zephr::ProfileOption> kChain = {
    {"a", "A", "", false, "b"},
    {"b", "B", "", false, "c"},
    {"c", "C", "", false, nullptr},
    {"d", "D", "", true, nullptr},
};

// An option is on when its own value says so and everything it requires, followed to the end of
// the chain, is on too.
TEST(OptionOn, StoredValuesFollowTheDefaultsAndTheWholeChain) {
    struct Case {
        const char* ini;
        bool a, b, c, d;
    };
    // In the last row b=0 turns b off and with it a, although a=1 is stored; c does not depend on
    // either and stays on.
    const Case cases[] = {
        {"", false, false, false, true},  // d is on by default: anything but "0" is on
        // c is off by default and only "1" turns it on: the whole chain is off
        {"[video]\na=1\nb=1\nc=yes\nd=yes\n", false, false, false, true},
        {"[video]\na=1\nb=1\nc=1\nd=0\n", true, true, true, false},
        {"[video]\na=1\nb=0\nc=1\n", false, false, true, true},
    };
    for (const Case& c : cases) {
        zephr::Ini ini = launcher_ini(c.ini);
        EXPECT_EQ(zephr::option_on(kChain, ini, "a"), c.a) << c.ini;
        EXPECT_EQ(zephr::option_on(kChain, ini, "b"), c.b) << c.ini;
        EXPECT_EQ(zephr::option_on(kChain, ini, "c"), c.c) << c.ini;
        EXPECT_EQ(zephr::option_on(kChain, ini, "d"), c.d) << c.ini;
        EXPECT_FALSE(zephr::option_on(kChain, ini, "unknown"));
    }
}

// Both options are on by default and each requires the other, so following the chain without a
// stop would never return. The expected answer for such a loop is off.
TEST(OptionOn, ARequirementCycleEnds) {
    const std::vector<zephr::ProfileOption> cycle = {{"a", "A", "", true, "b"},
                                                     {"b", "B", "", true, "a"}};
    EXPECT_FALSE(zephr::option_on(cycle, launcher_ini(""), "a"));
}

TEST(DisplayOptions, SwitchingOnStoresTheRequiredOptionOneLevelOnly) {
    zephr::Ini ini("/nonexistent/launcher.ini");
    // Nothing is stored yet, so both values checked next come from this one call: b itself and c,
    // which b requires directly.
    zephr::switch_display_option(kChain, ini, "b", true);
    EXPECT_EQ(ini.get("video", "b"), "1");
    EXPECT_EQ(ini.get("video", "c"), "1");
    zephr::switch_display_option(kChain, ini, "c", false);  // b requires c: b goes off too
    EXPECT_EQ(ini.get("video", "c"), "0");
    EXPECT_EQ(ini.get("video", "b"), "0");
    EXPECT_EQ(ini.get("video", "a"), "");  // one level only
    zephr::switch_display_option(kChain, ini, "a", true);  // stores b, leaves c off
    EXPECT_EQ(ini.get("video", "a"), "1");
    EXPECT_EQ(ini.get("video", "b"), "1");
    EXPECT_EQ(ini.get("video", "c"), "0");
    // both still show off while c is off
    EXPECT_FALSE(zephr::option_on(kChain, ini, "a") || zephr::option_on(kChain, ini, "b"));
}

TEST(ArgumentsFor, FullScreenFollowsTheRequirementChain) {
    // This is a copy, so replacing its options leaves the profile that other tests get from
    // game_profile() as it was.
    zephr::GameProfile profile = zephr::game_profile();
    profile.options = {{"fullscreen", "Full screen", "", false, "exclusive"},
                       {"exclusive", "Exclusive", "", false, nullptr}};
    // Looks for the switch anywhere in the list; its position is checked by the table above.
    auto has_fullscreen = [&profile](const char* text) {
        Args args = zephr::arguments_for(profile, launcher_ini(text), "/d");
        return std::find(args.begin(), args.end(), "--fullscreen") != args.end();
    };
    // The option "exclusive" is off by default, so leaving it out has the same effect as the
    // stored 0 in the next check.
    EXPECT_FALSE(has_fullscreen("[video]\nfullscreen=1\n"));
    EXPECT_FALSE(has_fullscreen("[video]\nfullscreen=1\nexclusive=0\n"));
    EXPECT_TRUE(has_fullscreen("[video]\nfullscreen=1\nexclusive=1\n"));
}

// The check resolves a relative path against the working folder; the game runs inside the
// data folder, so it must be handed the path the check used.
TEST(ArgumentsFor, ARelativeRomPathIsMadeAbsolute) {
    // Index 1 is the value that follows --rom. A relative path is joined to the test's working
    // folder, not to the data folder "/d".
    Args args = zephr::arguments_for(launcher_ini("[game]\nrom=sets/quorvex.zip\n"), "/d");
    EXPECT_EQ(args[1], (std::filesystem::current_path() / "sets/quorvex.zip").string());
    EXPECT_EQ(zephr::arguments_for(launcher_ini("[game]\nrom=/r/q.zip\n"), "/d")[1], "/r/q.zip");
    // An unset path must stay empty; made absolute, it would name the working folder itself.
    EXPECT_EQ(zephr::arguments_for(launcher_ini(""), "/d")[1], "");
}

// The predicate says yes to every name, yet the result holds no --mute: build_args asks about full
// screen alone.
TEST(BuildArgs, AsksThePredicateAboutFullScreen) {
    std::vector<std::string> asked;
    zephr::ArgsRequest request{"/r.zip", "/d", [&asked](const char* name) {
                                   asked.push_back(name);
                                   return true;
                               }};
    EXPECT_EQ(zephr::build_args(request),
              (Args{"--rom", "/r.zip", "--eeprom", "/d/saves/eeprom.bin", "--settings",
                    "/d/settings.ini", "--fullscreen"}));
    // Comparing the whole list also fails if the same question is asked twice.
    EXPECT_EQ(asked, Args{"fullscreen"});
}
