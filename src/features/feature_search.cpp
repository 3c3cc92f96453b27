// SPDX-License-Identifier: MIT
#include "features/feature_search.h"

#include <unordered_map>

namespace zephr {
namespace {

// Builds one lowered text per feature, then filters and groups the features by the typed words.
// split_search_words lowers the typed text just as index_features lowers the features, so
// search_matches can compare bytes directly. arrange_features keeps the features that match and
// orders them by group with a counting sort, using the working vectors held in the layout.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void append_lowered(std::string& out, std::string_view text) {
    for (char c : text) out.push_back(ascii_lower(c));
}

}  // namespace

FeatureIndex index_features(const std::vector<FeatureInfo>& features) {
    FeatureIndex index;
    index.search_texts.reserve(features.size());
    index.group_of.reserve(features.size());
    std::unordered_map<std::string_view, int32_t> groups;
    for (const FeatureInfo& f : features) {
        std::string& text = index.search_texts.emplace_back();
        append_lowered(text, f.title);
        // The line break keeps a word from matching across two fields: typed words are split at
        // white space, so none can contain one.
        text += '\n';
        append_lowered(text, f.description);
        text += '\n';
        append_lowered(text, f.group);
        text += '\n';
        append_lowered(text, f.id);
        for (const std::string& choice : f.choices) {
            text += '\n';
            append_lowered(text, choice);
        }

        // The keys view the group strings in features, which outlive this local map. An existing
        // group keeps its number, so groups A, B, A give 0, 1, 0.
        auto [at, added] = groups.emplace(f.group, static_cast<int32_t>(index.headings.size()));
        if (added) {
            std::string& heading = index.headings.emplace_back(f.group);
            for (char& c : heading) c = ascii_upper(c);
        }
        index.group_of.push_back(at->second);
    }
    return index;
}

void split_search_words(const char* typed, SearchWords& out) {
    out.count = 0;
    size_t n = 0;
    // At most 127 bytes are read, so offsets and lengths fit in uint8_t, and one-letter words
    // parted by single spaces number at most 64, the size of words.
    for (; n < SearchWords::kCapacity - 1 && typed[n] != '\0'; ++n) out.lowered[n] = ascii_lower(typed[n]);
    out.lowered[n] = '\0';
    size_t i = 0;
    while (i < n) {
        while (i < n && is_space(out.lowered[i])) ++i;
        const size_t start = i;
        while (i < n && !is_space(out.lowered[i])) ++i;
        if (i > start)
            out.words[out.count++] = {static_cast<uint8_t>(start), static_cast<uint8_t>(i - start)};
    }
}

bool search_matches(const SearchWords& words, std::string_view text) {
    for (int32_t i = 0; i < words.count; ++i)
        if (text.find(words.word(i)) == std::string_view::npos) return false;
    return true;
}

void arrange_features(const FeatureIndex& index, const SearchWords& words, FeatureLayout& out) {
    const size_t n = index.search_texts.size();
    out.group_starts.clear();
    out.visible = 0;
    // The rank of each group by its first visible feature, how many visible features it has,
    // and each visible feature's group rank (-1: hidden) until the places are known.
    out.rank_of_group.assign(index.headings.size(), -1);
    out.group_sizes.clear();
    out.rank_of_feature.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (!search_matches(words, index.search_texts[i])) continue;
        int32_t& r = out.rank_of_group[index.group_of[i]];
        if (r < 0) {
            r = static_cast<int32_t>(out.group_sizes.size());
            out.group_sizes.push_back(0);
        }
        ++out.group_sizes[r];
        out.rank_of_feature[i] = r;
        ++out.visible;
    }
    out.next_place.resize(out.group_sizes.size());
    int32_t at = 0;
    for (size_t g = 0; g < out.group_sizes.size(); ++g) {
        out.group_starts.push_back(at);
        out.next_place[g] = at;
        at += out.group_sizes[g];
    }
    out.group_starts.push_back(at);
    out.order.resize(static_cast<size_t>(at));
    // Walking in list order keeps that order within each group. If three visible features have
    // ranks 0, 1, 0, the sizes are 2 and 1, group_starts is 0, 2, 3 and order becomes 0, 2, 1.
    for (size_t i = 0; i < n; ++i)
        if (out.rank_of_feature[i] >= 0)
            out.order[out.next_place[out.rank_of_feature[i]]++] = static_cast<int32_t>(i);
}

}  // namespace zephr
