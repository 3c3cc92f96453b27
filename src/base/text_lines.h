// SPDX-License-Identifier: MIT
// Text files read line by line: settings files and the game's feature list alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace zephr {

// The line of `text` that begins at `start`, without its line feed and one carriage return
// before it; `start` moves past the line. False once the text is used up: a final line feed
// ends the last line and starts none.
inline bool next_line(std::string_view text, size_t& start, std::string_view& line) {
    if (start >= text.size()) return false;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    return true;
}

}  // namespace zephr
