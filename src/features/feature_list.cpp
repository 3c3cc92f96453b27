// SPDX-License-Identifier: MIT
#include "features/feature_list.h"

#include <cstdlib>

#include "base/text_lines.h"

namespace zephr {
namespace {

constexpr size_t kMinFields = 5;

// strtoul's reading, stored in 32 bits: leading white space, then digits; anything else
// ends the number, and a field without a number reads as 0.
int32_t read_flags(std::string_view field) {
    const std::string text(field);  // strtoul needs the terminating zero
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)));
}

// Pieces as a stream read up to '|' gives them: every piece that ends at a '|' counts, even
// an empty one; the rest after the last '|' counts only when it is not empty.
std::vector<std::string> split_choices(std::string_view field) {
    std::vector<std::string> choices;
    size_t start = 0;
    for (size_t bar = field.find('|'); bar != std::string_view::npos; bar = field.find('|', start)) {
        choices.emplace_back(field.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < field.size()) choices.emplace_back(field.substr(start));
    return choices;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool feature_id_usable(std::string_view id) {
    if (id.empty() || is_space(id.front()) || is_space(id.back())) return false;
    if (id.front() == '#' || id.front() == ';') return false;
    if (id.find_first_of("=[]\n\r") != std::string_view::npos) return false;
    return id != "preset";
}

std::vector<FeatureInfo> parse_feature_list(std::string_view text) {
    std::vector<FeatureInfo> features;
    std::string_view fields[6];
    size_t start = 0;
    for (std::string_view line; next_line(text, start, line);) {
        // Fields after the sixth are not needed; counting stops there.
        size_t count = 0;
        size_t from = 0;
        for (;;) {
            const size_t tab = line.find('\t', from);
            const size_t stop = tab == std::string_view::npos ? line.size() : tab;
            fields[count++] = line.substr(from, stop - from);
            if (tab == std::string_view::npos || count == 6) break;
            from = tab + 1;
        }
        if (count < kMinFields || !feature_id_usable(fields[0])) continue;

        FeatureInfo& f = features.emplace_back();
        f.id = fields[0];
        f.group = fields[1];
        f.flags = read_flags(fields[2]);
        f.title = fields[3];
        f.description = fields[4];
        if (count == 6 && !fields[5].empty()) f.choices = split_choices(fields[5]);
    }
    return features;
}

}  // namespace zephr
