// SPDX-License-Identifier: MIT
// Finding features by typing, and arranging the ones found in their groups. What does not
// change during a run (the lowered texts, the group headings) is worked out once when the
// list is loaded; each frame only splits the typed words and walks the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/feature_list.h"

namespace zephr {

// Fixed per feature list; built by index_features.
struct FeatureIndex {
    // Per feature: title, description, group, id and each choice, one per line, with ASCII
    // capitals lowered.
    std::vector<std::string> search_texts;
    // Per feature: the number of its group, counted in order of first appearance in the list.
    std::vector<int32_t> group_of;
    // Per group number: its name with ASCII small letters raised, as its heading shows it.
    std::vector<std::string> headings;
};

FeatureIndex index_features(const std::vector<FeatureInfo>& features);

// The typed words, ASCII-lowered and split at white space. Holds its own copy of the text.
struct SearchWords {
    static constexpr size_t kCapacity = 128;  // the search field's buffer, zero included
    char lowered[kCapacity] = {};
    struct Word {
        uint8_t start;
        uint8_t length;
    } words[kCapacity / 2] = {};
    int32_t count = 0;  // 0: no filter

    std::string_view word(int32_t i) const { return {lowered + words[i].start, words[i].length}; }
};

// Reads up to the terminating zero or kCapacity - 1 bytes, whichever comes first.
void split_search_words(const char* typed, SearchWords& out);

// Every word occurs in the (already lowered) text; true when there are no words.
bool search_matches(const SearchWords& words, std::string_view text);

// The visible features in drawing order: grouped, groups in the order of their first
// visible feature, features of a group in list order.
struct FeatureLayout {
    std::vector<int32_t> order;         // feature indexes
    std::vector<int32_t> group_starts;  // where each group begins in order, then order.size()
    int32_t visible = 0;

    // Working space of arrange_features, kept with the layout so that arranging into the same
    // layout again (every frame) allocates nothing once it has grown.
    std::vector<int32_t> rank_of_feature, rank_of_group, group_sizes, next_place;
};

// Fills `out` afresh; whatever it held before does not matter.
void arrange_features(const FeatureIndex& index, const SearchWords& words, FeatureLayout& out);

}  // namespace zephr
