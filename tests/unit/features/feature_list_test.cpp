// SPDX-License-Identifier: MIT
// Reading the game program's feature list: the line and field rules, as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "features/feature_list.h"
#include "features/presets.h"
#include "settings/ini.h"
#include "unit/test_files.h"

using zephr::FeatureInfo;
using zephr::parse_feature_list;

namespace {

// Flattens the records into one string, so a single comparison checks their number, order and
// every field. A switch ends in "|]" because it has no choices, while an empty choice still shows
// as "<>". Separators inside a field are not escaped, so a new case should keep "|" and brackets
// out of its expected fields.
std::string describe(const std::vector<FeatureInfo>& features) {
    std::string out;
    for (const FeatureInfo& f : features) {
        out += "[" + f.id + "|" + f.group + "|" + std::to_string(f.flags) + "|" + f.title + "|" +
               f.description + "|";
        for (const std::string& c : f.choices) out += "<" + c + ">";
        out += "]";
    }
    return out;
}

}  // namespace

TEST(ParseFeatureList, LinesAndFields) {
    struct Case {
        const char* name;
        std::string text;
        // An empty string means that no line gave a record. In the lone CR case the text stays one
        // line: its fifth field is "D\rb", its sixth is "g", which becomes the single choice, and
        // the rest is ignored.
        const char* records;
    } cases[] = {
        {"four fields add nothing", "a\tg\t0\tTitle\n", ""},
        {"five fields give a switch", "a\tg\t0\tTitle\tWhat it does\n", "[a|g|0|Title|What it does|]"},
        {"an empty sixth field is a switch too", "a\tg\t0\tT\tD\t\n", "[a|g|0|T|D|]"},
        {"fields after the sixth are ignored", "a\tg\t0\tT\tD\tX|Y\tmore\tstill\n", "[a|g|0|T|D|<X><Y>]"},
        {"title and description keep their spaces", "a\t G \t0\t T \t D \n", "[a| G |0| T | D |]"},
        {"empty fields count", "a\t\t\t\t\n", "[a||0|||]"},
        {"the last line needs no line feed", "a\tg\t2\tT\tD\nb\tg\t4\tU\tE", "[a|g|2|T|D|][b|g|4|U|E|]"},
        {"CR LF reads as LF", "a\tg\t2\tT\tD\r\nb\tg\t0\tU\tE\tX|Y\r\n", "[a|g|2|T|D|][b|g|0|U|E|<X><Y>]"},
        {"only one CR is removed", "a\tg\t0\tT\tD\r\r\n", "[a|g|0|T|D\r|]"},
        {"a lone CR ends no line", "a\tg\t0\tT\tD\rb\tg\t0\tU\tE\n", "[a|g|0|T|D\rb|<g>]"},
        {"blank, short and comment lines are skipped around good ones",
         "\n# list\nversion\t1\nx\ty\tz\nok\tg\t0\tT\tD\n\n", "[ok|g|0|T|D|]"},
        {"duplicate ids stay two records", "a\tg\t0\tT\tD\na\th\t2\tU\tE\n", "[a|g|0|T|D|][a|h|2|U|E|]"},
        {"nothing at all", "", ""},
        {"the worked example", "turbo_menus\tExtras\t6\tFaster menus\tShorter waits between screens\tOff|Short|None\n",
         "[turbo_menus|Extras|6|Faster menus|Shorter waits between screens|<Off><Short><None>]"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(parse_feature_list(c.text)), c.records) << c.name;
}

TEST(ParseFeatureList, ChoicesSplitAtBars) {
    struct Case {
        const char* field;
        // A bar ends the choice before it, and nothing after the last bar means no further choice:
        // "A|B|" gives two, "A|B||" gives a third, empty one, and "|" alone gives one empty
        // choice.
        std::vector<std::string> choices;
    } cases[] = {
        {"A", {"A"}},
        {"A|B", {"A", "B"}},
        {"A|B|", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"|A", {"", "A"}},
        {"|", {""}},
        {"||", {"", ""}},
        {"A|B||", {"A", "B", ""}},
        {" A | B ", {" A ", " B "}},
    };
    for (const Case& c : cases) {
        const auto features = parse_feature_list(std::string("a\tg\t0\tT\tD\t") + c.field + "\n");
        // Stops the test here when the count is wrong, since features[0] on an empty list would be
        // undefined behaviour.
        ASSERT_EQ(features.size(), 1u) << c.field;
        EXPECT_EQ(features[0].choices, c.choices) << c.field;
    }
}

TEST(ParseFeatureList, FlagsReadAsAnUnsignedNumberIn32Bits) {
    struct Case {
        const char* field;
        // The low 32 bits, read as signed: 4294967295 has all of them set and gives -1, while
        // 4294967302 is 2^32 + 6 and gives 6. Digits are decimal and reading stops at the first
        // other character, so "0x8" gives 0.
        int32_t flags;
    } cases[] = {
        {"6", 6}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"  14", 14}, {"+2", 2}, {"0x8", 0},
        {"007", 7}, {"2 4", 2}, {"4294967295", -1}, {"4294967302", 6},
        {"-1", -1},  // strtoul negates: all bits, locked included
        {"99999999999999999999999", -1},  // out of range reads as the largest value
    };
    for (const Case& c : cases) {
        const auto features = parse_feature_list(std::string("a\tg\t") + c.field + "\tT\tD\n");
        ASSERT_EQ(features.size(), 1u) << c.field;
        EXPECT_EQ(features[0].flags, c.flags) << c.field;
    }
}

// Such an id would be written as a key that settings.ini cannot give back (or would overwrite
// the preset), so its line is skipped like a malformed one.
TEST(ParseFeatureList, IdsThatCannotBeKeysSkipTheirLine) {
    // The last literal is in two pieces because a hex escape takes every hex digit that follows,
    // and "a" would be read as part of it.
    const char* bad[] = {"",    " a",  "a ",  "a\r", "\ra",    "a=b",  "=",   "[a]", "a[",
                         "a]",  "#a",  ";a",  "a\rb", "preset", "\x0b" "a"};
    for (const char* id : bad) {
        // The good second line shows that only the bad line is dropped and that reading goes on
        // after it.
        const std::string text = std::string(id) + "\tg\t0\tT\tD\nok\tg\t0\tT\tD\n";
        EXPECT_EQ(describe(parse_feature_list(text)), "[ok|g|0|T|D|]") << "id \"" << id << "\"";
    }
    // Near misses of the rules above: "#" and ";" are refused only at the start, a space only at
    // the ends, and "preset" only as the whole id in lower case.
    const char* good[] = {"a", "a b", "a#", "a;b", "Preset", "presets", "\xC3\xA4", "a.b-c_d"};
    for (const char* id : good) {
        const auto features = parse_feature_list(std::string(id) + "\tg\t0\tT\tD\n");
        ASSERT_EQ(features.size(), 1u) << id;
        EXPECT_EQ(features[0].id, id);
    }
}

// The fuzzer's seeds and whatever it once found troublesome: every record must have an id
// that settings.ini gives back as its own key, and the preset rules must hold over it.
TEST(ParseFeatureList, FuzzInputsStayCalm) {
    // Counted so that a folder without inputs fails at the end instead of passing with nothing
    // checked.
    size_t inputs = 0;
    for (const auto& file : std::filesystem::directory_iterator(QUORVEX_FEATURE_FIXTURES)) {
        if (file.path().filename().string().starts_with(".")) continue;
        ++inputs;
        SCOPED_TRACE(file.path().string());
        const std::vector<FeatureInfo> features = parse_feature_list(read_bytes(file.path()));
        // Fresh settings for each input, so no value set for one file can satisfy the checks of
        // the next.
        zephr::Ini settings("unused.ini");
        settings.load_text("[features]\npreset=enhanced\n");
        for (size_t i = 0; i < features.size(); ++i) {
            EXPECT_TRUE(zephr::feature_id_usable(features[i].id)) << features[i].id;
            // Called for locked features too, though only unlocked ones must then read back as
            // "1". The check follows each call directly, and features are passed by index because
            // two records may share an id.
            zephr::set_feature(settings, features, i, 1);
            if ((features[i].flags & zephr::flag_locked) == 0) {
                EXPECT_EQ(settings.get("features", features[i].id), "1") << features[i].id;
            }
        }
        // Runs after the loop has tried to switch everything on, so the zeros expected next, for
        // locked features as well, must hold over those stored values.
        zephr::set_preset(settings, features, "pure");
        for (int32_t v : zephr::feature_values(settings, features)) EXPECT_EQ(v, 0);
    }
    EXPECT_GT(inputs, 0u) << "no fuzz inputs in " << QUORVEX_FEATURE_FIXTURES;
}
