// SPDX-License-Identifier: MIT
#include "desktop/desktop_entry.h"

namespace zephr {

// Each pass of the loop decodes one whole sequence, so `i` always stands on a lead byte. Empty
// text counts as valid.
bool valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra;
        unsigned long value;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            value = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            value = lead & 0x07u;
        } else {
            return false;  // a continuation byte first, an overlong two-byte lead, or past F4
        }
        // The lead and its `extra` bytes must all be there before the inner loop reads them: E2 82
        // at the end leaves 2 bytes for `extra` 2 and is refused.
        if (text.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            value = (value << 6) | (next & 0x3Fu);
        }
        // Indexed by `extra`, the least value that needs that length. E0 80 80 decodes to 0, below
        // 0x800, so it is refused as overlong.
        const unsigned long smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool escape_entry_value(std::string_view value, std::string& out) {
    if (!valid_utf8(value)) return false;
    // Built apart from `out`, so a refusal halfway through leaves the caller's string untouched.
    std::string escaped;
    escaped.reserve(value.size() + 4);
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // An entry holds one key per line; of the control characters only \n, \t and \r
        // have value escapes, and consumers do not all read those back.
        if (byte < 0x20 || byte == 0x7f) return false;
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    out = std::move(escaped);
    return true;
}

bool quote_exec_argument(std::string_view path, std::string& out) {
    std::string quoted;
    quoted.reserve(path.size() + 8);
    quoted += '"';
    for (const char c : path) {
        // This is the first of two layers of escaping; the call at the end doubles each backslash
        // again. A `$` ends up as `\\$`, and a single backslash as four.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';  // a single one starts a field code
    }
    quoted += '"';
    // Control characters and bad UTF-8 in the path are caught here; the characters added above are
    // plain ASCII and can't cause a refusal.
    return escape_entry_value(quoted, out);
}

std::string desktop_entry_text(std::string_view name, std::string_view comment,
                               std::string_view exec, std::string_view icon,
                               std::string_view window_class) {
    // Nothing is checked here: a line break in a field would start a new line of the entry.
    std::string text = "[Desktop Entry]\nType=Application\nName=";
    text += name;
    text += "\nComment=";
    text += comment;
    text += "\nExec=";
    text += exec;
    text += "\n";
    if (!icon.empty()) {
        text += "Icon=";
        text += icon;
        text += "\n";
    }
    text += "Terminal=false\nCategories=Game;\n";
    if (!window_class.empty()) {
        text += "StartupWMClass=";
        text += window_class;
        text += "\n";
    }
    return text;
}

std::string steam_link(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link = "steam://addnonsteamgame/";
    link.reserve(link.size() + path.size() * 3);
    for (const char c : path) {
        // Unsigned, because a negative `char` would index outside `kHex` below.
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            link += c;
        } else {
            link += '%';
            // High half first: `/` is 0x2F and becomes %2F.
            link += kHex[byte >> 4];
            link += kHex[byte & 0x0f];
        }
    }
    return link;
}

std::string last_path_component(std::string_view path) {
    const size_t slash = path.rfind('/');
    // With a final slash, `slash + 1` equals the size, which `substr` accepts and answers with an
    // empty view.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace zephr
