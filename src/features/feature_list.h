// SPDX-License-Identifier: MIT
// The optional features as the game program reports them on request, and the reading of its
// report: one feature per line, tab-separated fields
//   id, group, flags (decimal), title, description[, choices separated by '|'].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephr {

struct FeatureInfo {
    std::string id;     // the key of its value in settings.ini, section features
    std::string group;  // its card on the page; exclusive features exclude within it
    std::string title;
    std::string description;
    int32_t flags = 0;
    std::vector<std::string> choices;  // empty: an on/off switch
};

// Bits of FeatureInfo::flags the launcher reads; the others are carried along.
constexpr int32_t flag_enhanced = 2;   // on under the Enhanced preset
constexpr int32_t flag_exclusive = 4;  // at most one such feature of a group is on
constexpr int32_t flag_locked = 8;     // always 0; changes are ignored

// One record per well-formed line, in the order of the lines. A line with fewer than five
// fields is skipped, and so is one whose id could not be read back from settings.ini as
// its own key (see feature_id_usable). Duplicate ids are kept.
std::vector<FeatureInfo> parse_feature_list(std::string_view text);

// Whether an id can be stored as a key of section features and read back as that same key:
// not empty; no '=', '[', ']' or line break; no white space at either end; not starting
// with a comment mark ('#', ';'); and not "preset", the key the preset itself is kept under.
bool feature_id_usable(std::string_view id);

}  // namespace zephr
