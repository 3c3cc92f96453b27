// SPDX-License-Identifier: MIT
// Presets and feature values in settings.ini: reading values, choosing a preset, switching one
// feature. The settings are held in memory (Ini::load_text); the file's other lines must
// come through every change unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/presets.h"
#include "settings/ini.h"

using zephr::FeatureInfo;
using zephr::Ini;

namespace {

constexpr int32_t kEnhanced = zephr::flag_enhanced, kExclusive = zephr::flag_exclusive,
                  kLocked = zephr::flag_locked;

FeatureInfo feature(const char* id, const char* group, int32_t flags, std::vector<std::string> choices = {}) {
    return FeatureInfo{id, group, id, "", flags, std::move(choices)};
}

Ini settings(const std::string& text) {
    Ini ini("unused.ini");
    ini.load_text(text);
    return ini;
}

std::vector<int32_t> values(const std::string& text, const std::vector<FeatureInfo>& features) {
    return zephr::feature_values(settings(text), features);
}

// One of each kind, in one list: a plain switch, an enhanced switch, two enhanced choices (one
// with a single choice), an exclusive enhanced pair, a locked enhanced switch.
const std::vector<FeatureInfo> kList = {
    feature("plain", "A", 0),
    feature("better", "A", kEnhanced),
    feature("speed", "A", kEnhanced, {"Off", "Fast", "Faster"}),
    feature("single", "A", kEnhanced, {"Only"}),
    feature("x1", "B", kEnhanced | kExclusive),
    feature("x2", "B", kEnhanced | kExclusive),
    feature("locked", "B", kEnhanced | kLocked),
};

}  // namespace

TEST(FeatureValues, FollowThePresetWhenNothingIsStored) {
    struct Case {
        const char* text;
        std::vector<int32_t> values;
    } cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0}},
        {"[other]\nbetter=1\n", {0, 0, 0, 0, 0, 0, 0}},  // another section's key is not a value
        {"[features]\npreset=pure\n", {0, 0, 0, 0, 0, 0, 0}},
        {"[features]\npreset=enhanced\n", {0, 1, 1, 0, 1, 0, 0}},
        {"[features]\npreset=Enhanced\n", {0, 0, 0, 0, 0, 0, 0}},  // case-sensitive
        {"[features]\npreset=custom\n", {0, 0, 0, 0, 0, 0, 0}},
        {"[features]\npreset=enhanced\nbetter=\nspeed=\n", {0, 1, 1, 0, 1, 0, 0}},  // empty is nothing
    };
    for (const Case& c : cases) EXPECT_EQ(values(c.text, kList), c.values) << c.text;
}

TEST(FeatureValues, StoredTextsAreReadAndFitted) {
    const std::vector<FeatureInfo> list = {feature("s", "A", 0), feature("c", "A", 0, {"a", "b", "c"})};
    struct Case {
        const char* stored;
        int32_t on_switch;
        int32_t on_choice;
    } cases[] = {
        {"0", 0, 0},    {"off", 0, 0},  {"false", 0, 0}, {"no", 0, 0},
        {"1", 1, 1},    {"2", 1, 2},    {"3", 1, 0},     {"00", 1, 1},   {"Off", 1, 1},
        {"OFF", 1, 1},  {"on", 1, 1},   {"yes", 1, 1},   {"true", 1, 1}, {"-4", 1, 1},
        {"2abc", 1, 2}, {" 2", 1, 2},   {"99999999999", 1, 0},  // cut to 32 bits: 1215752191
    };
    for (const Case& c : cases) {
        const std::string text = std::string("[features]\npreset=enhanced\ns=") + c.stored + "\nc=" + c.stored + "\n";
        EXPECT_EQ(values(text, list), (std::vector<int32_t>{c.on_switch, c.on_choice})) << c.stored;
    }
}

TEST(FeatureValues, LockedAndExclusiveRules) {
    struct Case {
        const char* name;
        std::vector<FeatureInfo> list;
        const char* text;
        std::vector<int32_t> values;
    } cases[] = {
        {"locked is 0 whatever is stored", {feature("l", "A", kLocked | kEnhanced)},
         "[features]\npreset=enhanced\nl=1\n", {0}},
        {"two exclusive enhanced: only the first", {feature("a", "G", kEnhanced | kExclusive), feature("b", "G", kEnhanced | kExclusive)},
         "[features]\npreset=enhanced\n", {1, 0}},
        {"exclusive in different groups both on", {feature("a", "G", kEnhanced | kExclusive), feature("b", "H", kEnhanced | kExclusive)},
         "[features]\npreset=enhanced\n", {1, 1}},
        {"groups compare exactly", {feature("a", "G", kEnhanced | kExclusive), feature("b", "g", kEnhanced | kExclusive)},
         "[features]\npreset=enhanced\n", {1, 1}},
        {"an off first leaves the second on", {feature("a", "G", kExclusive), feature("b", "G", kExclusive)},
         "[features]\na=0\nb=1\n", {0, 1}},
        {"a non-exclusive between them does not count", {feature("a", "G", 0), feature("b", "G", kExclusive), feature("c", "G", kExclusive)},
         "[features]\na=1\nb=1\nc=1\n", {1, 1, 0}},
        {"a locked exclusive is off and excludes nothing", {feature("a", "G", kExclusive | kLocked), feature("b", "G", kExclusive)},
         "[features]\na=1\nb=1\n", {0, 1}},
        {"a choice out of range is off and excludes nothing", {feature("a", "G", kExclusive, {"x", "y"}), feature("b", "G", kExclusive)},
         "[features]\na=5\nb=1\n", {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(values(c.text, c.list), c.values) << c.name;
}

TEST(CurrentPreset, StoredNameOrPure) {
    struct Case {
        const char* text;
        const char* preset;
        int32_t index;
    } cases[] = {
        {"", "pure", 0},
        {"[features]\npreset=\n", "pure", 0},
        {"[features]\npreset=pure\n", "pure", 0},
        {"[features]\npreset=enhanced\n", "enhanced", 1},
        {"[features]\npreset= custom \n", "custom", 2},
        {"[features]\npreset=weird\n", "weird", 0},
        {"[features]\npreset=Custom\n", "Custom", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zephr::current_preset(settings(c.text)), c.preset) << c.text;
        EXPECT_EQ(zephr::preset_index(zephr::current_preset(settings(c.text))), c.index) << c.text;
    }
}

TEST(IsOffText, ExactlyTheFourTexts) {
    for (const char* t : {"0", "off", "false", "no"}) EXPECT_TRUE(zephr::is_off_text(t)) << t;
    for (const char* t : {"", "00", "Off", "OFF", "No", "False", " 0", "0 ", "n", "of", "none", "1"})
        EXPECT_FALSE(zephr::is_off_text(t)) << t;
}

TEST(SetPreset, PureAndEnhancedEmptyEveryStoredValueCustomKeepsThem) {
    const std::string custom =
        "; mine\n[features]\npreset=custom\nplain=1\nbetter=0\nspeed=2\nlocked=1\nunknown=7\n\n[video]\nx=1\n";
    for (const char* preset : {"pure", "enhanced"}) {
        Ini ini = settings(custom);
        zephr::set_preset(ini, kList, preset);
        EXPECT_EQ(ini.text(), std::string("; mine\n[features]\npreset=") + preset +
                                  "\nplain=\nbetter=\nspeed=\nlocked=\nunknown=7\n\n[video]\nx=1\n");
    }
    Ini ini = settings(custom);
    zephr::set_preset(ini, kList, "custom");
    EXPECT_EQ(ini.text(), custom);
}

TEST(SetPreset, CustomRightAfterEnhancedShowsEveryFeatureOff) {
    Ini ini = settings("[features]\npreset=custom\nbetter=1\nx2=1\n");
    zephr::set_preset(ini, kList, "enhanced");
    EXPECT_EQ(zephr::feature_values(ini, kList), (std::vector<int32_t>{0, 1, 1, 0, 1, 0, 0}));
    zephr::set_preset(ini, kList, "custom");
    EXPECT_EQ(zephr::feature_values(ini, kList), (std::vector<int32_t>(7, 0)));
    EXPECT_EQ(ini.get("features", "better"), "");
}

TEST(SetFeature, UnderAPresetWritesWhatWasSeenThenTheChange) {
    Ini ini = settings("# top\n[features]\npreset=enhanced\nspeed=2\n[keyboard1]\nup=W\n");
    const std::vector<int32_t> before = zephr::feature_values(ini, kList);
    zephr::set_feature(ini, kList, 0, 1);  // "plain" on
    // Every unlocked feature without a value gets the one it showed; the stored one stays.
    EXPECT_EQ(ini.text(),
              "# top\n[features]\npreset=custom\nspeed=2\nplain=1\nbetter=1\nsingle=0\nx1=1\nx2=0\n"
              "[keyboard1]\nup=W\n");
    std::vector<int32_t> expected = before;
    expected[0] = 1;
    EXPECT_EQ(zephr::feature_values(ini, kList), expected);
}

TEST(SetFeature, ExclusiveOnSwitchesTheRestOfItsGroupOff) {
    const std::vector<FeatureInfo> list = {
        feature("a", "G", kExclusive), feature("b", "G", kExclusive), feature("c", "G", kExclusive | kLocked),
        feature("d", "G", kExclusive), feature("e", "G", 0), feature("f", "H", kExclusive),
    };
    Ini ini = settings("[features]\npreset=custom\na=1\nc=\nd=off\ne=1\nf=1\n");
    zephr::set_feature(ini, list, 1, 1);
    // Empty counts as on and is overwritten; an off text is left; other groups and
    // non-exclusive features are untouched. b itself had no value under Custom.
    EXPECT_EQ(ini.text(), "[features]\npreset=custom\na=0\nc=0\nd=off\ne=1\nf=1\nb=1\n");
    EXPECT_EQ(zephr::feature_values(ini, list), (std::vector<int32_t>{0, 1, 0, 0, 1, 1}));

    // Switching off changes no other feature.
    const std::string before = ini.text();
    zephr::set_feature(ini, list, 1, 0);
    std::string expected = before;
    expected.replace(expected.find("b=1"), 3, "b=0");
    EXPECT_EQ(ini.text(), expected);
}

TEST(SetFeature, LockedOrOutOfRangeChangesNothing) {
    const std::string text = "[features]\npreset=enhanced\n";
    for (size_t index : {size_t{6}, size_t{7}, size_t{1000}, static_cast<size_t>(-1)}) {
        Ini ini = settings(text);
        zephr::set_feature(ini, kList, index, 1);
        EXPECT_EQ(ini.text(), text) << index;
        EXPECT_EQ(zephr::feature_values(ini, kList)[6], 0);
    }
}

TEST(SetFeature, ChoicesAndNegativeValuesAreWrittenAsDecimals) {
    Ini ini = settings("[features]\npreset=custom\n");
    zephr::set_feature(ini, kList, 2, 2);
    EXPECT_EQ(ini.get("features", "speed"), "2");
    zephr::set_feature(ini, kList, 0, -3);
    EXPECT_EQ(ini.get("features", "plain"), "-3");
    EXPECT_EQ(zephr::feature_values(ini, kList)[0], 1);
}

// Two lines with one id share one key: either row changes it, and an exclusive one does not
// switch itself off through its twin.
TEST(SetFeature, DuplicateIdsShareTheirValue) {
    const std::vector<FeatureInfo> list = {feature("d", "G", kExclusive), feature("d", "G", kExclusive)};
    Ini ini = settings("[features]\npreset=custom\n");
    zephr::set_feature(ini, list, 1, 1);
    EXPECT_EQ(ini.text(), "[features]\npreset=custom\nd=1\n");
    EXPECT_EQ(zephr::feature_values(ini, list), (std::vector<int32_t>{1, 0}));  // the first stays on
    zephr::set_feature(ini, list, 0, 0);
    EXPECT_EQ(zephr::feature_values(ini, list), (std::vector<int32_t>{0, 0}));
}

// A long list with many exclusive groups, interleaved: the first exclusive feature that would
// be on in each group stays on, and the first switch under Enhanced writes every value in one
// pass over the settings (lines counted, not timed) and reads back as what was shown.
TEST(SetFeature, TenThousandFeaturesInThousandsOfGroups) {
    constexpr int kFeatures = 10000, kGroups = 3000;
    std::vector<FeatureInfo> list;
    list.reserve(kFeatures);
    for (int i = 0; i < kFeatures; ++i) {
        const std::string id = "f" + std::to_string(i), group = "g" + std::to_string(i % kGroups);
        // Every seventh is a plain switch, which no group rule touches.
        list.push_back(FeatureInfo{id, group, id, "", kEnhanced | (i % 7 == 0 ? 0 : kExclusive), {}});
    }
    Ini ini = settings("; kept\n[features]\npreset=enhanced\n\n[keyboard1]\nup=W\n");
    const std::vector<int32_t> shown = zephr::feature_values(ini, list);
    for (int i = 0; i < kFeatures; ++i) {
        bool earlier_exclusive = false;  // in its group, an earlier exclusive one
        for (int j = i % kGroups; j < i && !earlier_exclusive; j += kGroups) earlier_exclusive = j % 7 != 0;
        const int expected = i % 7 == 0 || !earlier_exclusive ? 1 : 0;
        ASSERT_EQ(shown[i], expected) << list[i].id;
    }

    const size_t before = ini.lines_parsed();
    zephr::set_feature(ini, list, 1, 0);  // f1 off
    EXPECT_LE(ini.lines_parsed() - before, 4u * (kFeatures + 10)) << "more than a few passes";
    std::vector<int32_t> expected = shown;
    expected[1] = 0;
    EXPECT_EQ(zephr::feature_values(ini, list), expected);
    EXPECT_EQ(ini.lines.front(), "; kept");
    EXPECT_EQ(ini.lines[2], "preset=custom");
    EXPECT_EQ(ini.lines[ini.lines.size() - 2], "[keyboard1]");
    EXPECT_EQ(ini.get("features", "f9999"), std::to_string(shown[9999]));

    // Back to Pure empties them all, in one pass too.
    const size_t before_preset = ini.lines_parsed();
    zephr::set_preset(ini, list, "pure");
    EXPECT_LE(ini.lines_parsed() - before_preset, 4u * (kFeatures + 10));
    EXPECT_EQ(zephr::feature_values(ini, list), std::vector<int32_t>(kFeatures, 0));
    EXPECT_EQ(ini.get("features", "f5"), "");
}
