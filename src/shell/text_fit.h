// SPDX-License-Identifier: MIT
// Fitting a text to a width by cutting it at the front, so that its end (a file name at the
// end of a path) stays visible. The measure is handed in, so this needs no font.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zephr {

// Width of a text in whatever unit the caller compares with; must not shrink as the text grows.
using MeasureText = std::function<float(std::string_view)>;

// The text itself when it fits in max_width, otherwise "…" followed by the longest tail of
// the text (starting on a UTF-8 character boundary) that fits; "…" alone when none does.
std::string ellipsize_front(std::string_view text, float max_width, const MeasureText& measure);

// The same into `out`, which the caller owns and keeps between calls: once it has grown to
// the longest text, fitting allocates nothing (for texts drawn every frame).
void ellipsize_front_into(std::string_view text, float max_width, const MeasureText& measure,
                          std::string& out);

}  // namespace zephr
