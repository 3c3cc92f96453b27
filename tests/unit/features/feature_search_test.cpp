// SPDX-License-Identifier: MIT
// Finding features by typed words and arranging the found ones in their groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/feature_search.h"

using zephr::FeatureInfo;
using zephr::SearchWords;

namespace {

std::vector<std::string> words_of(const char* typed) {
    SearchWords w;
    zephr::split_search_words(typed, w);
    std::vector<std::string> out;
    for (int32_t i = 0; i < w.count; ++i) out.emplace_back(w.word(i));
    return out;
}

const std::vector<FeatureInfo> kList = {
    {"hitboxes", "Training", "Show hitboxes", "Draws the boxes that hit.", 0, {}},
    {"widescreen", "Display", "Widescreen stages", "Edge to edge.", 0, {}},
    {"inputs", "Training", "Show inputs", "", 0, {}},
    {"scanlines", "Display", "Scanlines", "Arcade monitor lines.", 0, {"Off", "Light", "Strong"}},
    {"music", "Extras \xC3\xA4", "Arranged Music", "", 0, {}},
};

// Groups that come back after another group, and one whose name differs only in case.
const std::vector<FeatureInfo> kLettered = {
    {"a1", "A", "one", "", 0, {}}, {"b1", "B", "two", "", 0, {}},
    {"a2", "A", "two", "", 0, {}}, {"c1", "C", "one two", "", 0, {}},
    {"b2", "B", "one", "", 0, {}}, {"a3", "a", "two", "", 0, {}},
};

// The groups as "GROUP: id id; GROUP: id" for the typed text, arranged into `reused` when
// given, else into a fresh layout.
std::string arranged(const char* typed, const std::vector<FeatureInfo>& list = kList,
                     zephr::FeatureLayout* reused = nullptr) {
    const zephr::FeatureIndex index = zephr::index_features(list);
    SearchWords w;
    zephr::split_search_words(typed, w);
    zephr::FeatureLayout fresh;
    zephr::FeatureLayout& layout = reused ? *reused : fresh;
    zephr::arrange_features(index, w, layout);
    std::string out;
    for (size_t g = 0; g + 1 < layout.group_starts.size(); ++g) {
        if (g > 0) out += "; ";
        out += index.headings[index.group_of[layout.order[layout.group_starts[g]]]] + ":";
        for (int32_t k = layout.group_starts[g]; k < layout.group_starts[g + 1]; ++k)
            out += " " + list[layout.order[k]].id;
    }
    EXPECT_EQ(layout.visible, static_cast<int32_t>(layout.order.size()));
    return out;
}

}  // namespace

TEST(SearchWords, LoweredAndSplitAtWhiteSpace) {
    struct Case {
        const char* typed;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {" \t\n\v\f\r", {}},
        {"Hit", {"hit"}},
        {"  Hit   BOX\t", {"hit", "box"}},
        {"\xC3\x84x", {"\xC3\x84x"}},  // only ASCII letters are lowered
        {"a-b_C.D", {"a-b_c.d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(words_of(c.typed), c.words) << "\"" << c.typed << "\"";
}

TEST(SearchWords, ReadsAtMostTheFieldsCapacity) {
    const std::string full(SearchWords::kCapacity - 1, 'a');
    const std::string longer = full + "bcd";  // not zero-terminated within the capacity
    EXPECT_EQ(words_of(longer.c_str()), std::vector<std::string>{full});
    std::string many;
    for (int i = 0; i < 63; ++i) many += "x ";
    many += "y";
    const std::vector<std::string> words = words_of(many.c_str());
    ASSERT_EQ(words.size(), 64u);
    EXPECT_EQ(words.back(), "y");
}

TEST(ArrangeFeatures, EveryWordAnywhereInAnyField) {
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"", "TRAINING: hitboxes inputs; DISPLAY: widescreen scanlines; EXTRAS \xC3\xA4: music"},
        {"  ", "TRAINING: hitboxes inputs; DISPLAY: widescreen scanlines; EXTRAS \xC3\xA4: music"},
        {"show", "TRAINING: hitboxes inputs"},
        {"SHOW box", "TRAINING: hitboxes"},  // both words, any case
        {"box show", "TRAINING: hitboxes"},
        {"oxe", "TRAINING: hitboxes"},     // inside words
        {"strong", "DISPLAY: scanlines"},  // a choice's name
        {"display edge", "DISPLAY: widescreen"},  // group and description together
        {"widescreen stages", "DISPLAY: widescreen"},  // title and id
        {"inputs training", "TRAINING: inputs"},
        {"music \xC3\xA4", "EXTRAS \xC3\xA4: music"},
        {"\xC3\x84", ""},  // no lowering outside ASCII
        {"show\nedge", ""},  // a word never spans two fields
        {"nothing", ""},
        {"hitboxes nothing", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(arranged(c.typed), c.shown) << "\"" << c.typed << "\"";
}

TEST(ArrangeFeatures, GroupsInTheOrderOfTheirFirstVisibleFeature) {
    EXPECT_EQ(arranged("", kLettered), "A: a1 a2; B: b1 b2; C: c1; A: a3");  // "a" is a group of its own
    EXPECT_EQ(arranged("two", kLettered), "B: b1; A: a2; C: c1; A: a3");
    EXPECT_EQ(arranged("one", kLettered), "A: a1; C: c1; B: b2");
}

// The page arranges into one layout every frame, through typing and a list loaded again:
// nothing an earlier arrangement left may show.
TEST(ArrangeFeatures, ALayoutArrangedAgainMatchesAFreshOne) {
    const struct {
        const std::vector<FeatureInfo>* list;
        const char* typed;
    } steps[] = {
        {&kLettered, ""}, {&kLettered, "two"}, {&kLettered, "nothing"}, {&kLettered, "one"},
        {&kList, ""},     {&kList, "show"},    {&kLettered, "two"},     {&kList, "strong"},
        {&kList, "nothing"}, {&kLettered, ""},
    };
    zephr::FeatureLayout reused;
    for (const auto& step : steps)
        EXPECT_EQ(arranged(step.typed, *step.list, &reused), arranged(step.typed, *step.list))
            << "\"" << step.typed << "\"";
}

TEST(ArrangeFeatures, DuplicateIdsAreTwoRows) {
    const std::vector<FeatureInfo> list = {{"d", "G", "first", "", 0, {}}, {"d", "G", "second", "", 0, {}}};
    EXPECT_EQ(arranged("", list), "G: d d");
    EXPECT_EQ(arranged("second", list), "G: d");
}

TEST(IndexFeatures, SearchTextsAndHeadings) {
    const zephr::FeatureIndex index = zephr::index_features(kList);
    EXPECT_EQ(index.search_texts[3], "scanlines\narcade monitor lines.\ndisplay\nscanlines\noff\nlight\nstrong");
    EXPECT_EQ(index.search_texts[2], "show inputs\n\ntraining\ninputs");
    EXPECT_EQ(index.group_of, (std::vector<int32_t>{0, 1, 0, 1, 2}));
    EXPECT_EQ(index.headings, (std::vector<std::string>{"TRAINING", "DISPLAY", "EXTRAS \xC3\xA4"}));
}
