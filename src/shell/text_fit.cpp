// SPDX-License-Identifier: MIT
#include "shell/text_fit.h"

#include <algorithm>

namespace zephr {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool is_continuation(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 && b <= 0xBF;
}

// p moved forward onto the start of a character (or the end of the text).
size_t character_start(std::string_view text, size_t p) {
    while (p < text.size() && is_continuation(text[p])) ++p;
    return p;
}

}  // namespace

void ellipsize_front_into(std::string_view text, float max_width, const MeasureText& measure,
                          std::string& out) {
    if (measure(text) <= max_width) {
        out.assign(text);
        return;
    }
    auto fits = [&](size_t start) {
        if (start >= text.size()) return true;  // "…" alone is the last resort
        out.assign(kEllipsis);
        out.append(text.substr(start));
        return measure(out) <= max_width;
    };
    // The first character start from 1 on whose tail fits. Tails only shrink as the start
    // moves right, so a binary search over byte positions finds the same start as a walk
    // from the front would, without measuring a long path hundreds of times a frame.
    size_t low = 1, high = text.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (fits(character_start(text, mid))) high = mid;
        else low = mid + 1;
    }
    const size_t start = std::min(character_start(text, low), text.size());
    out.assign(kEllipsis);
    out.append(text.substr(start));
}

std::string ellipsize_front(std::string_view text, float max_width, const MeasureText& measure) {
    std::string out;
    ellipsize_front_into(text, max_width, measure, out);
    return out;
}

}  // namespace zephr
