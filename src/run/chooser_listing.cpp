// SPDX-License-Identifier: MIT
// The chooser's listing and order, apart from its window.
#include <algorithm>
#include <cstring>
#include <system_error>

#include "run/chooser_listing.h"

namespace zephr {
namespace fs = std::filesystem;
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

// Byte-wise comparison of the lower-cased names; a prefix comes first.
int compare_folded(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto cb = static_cast<unsigned char>(ascii_lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool accepts_file(const std::string& name, const std::vector<std::string>& patterns) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;
    const std::string extension = ascii_lower(name.substr(dot + 1));
    return std::find(patterns.begin(), patterns.end(), extension) != patterns.end();
}

}  // namespace

std::vector<std::string> chooser_patterns(const char* filter_pattern) {
    const std::string text = ascii_lower(filter_pattern ? filter_pattern : "*");
    std::vector<std::string> patterns;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        patterns.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return patterns;
}

fs::path chooser_folder_path(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

bool chooser_has_parent(const fs::path& folder) {
    return folder.has_parent_path() && folder.parent_path() != folder;
}

std::vector<ChooserEntry> list_chooser_entries(const fs::path& folder,
                                               const std::vector<std::string>& patterns) {
    const bool every_file = std::find(patterns.begin(), patterns.end(), "*") != patterns.end();
    std::vector<ChooserEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code type_ec;
        fs::file_type type = it->symlink_status(type_ec).type();
        if (type_ec || type == fs::file_type::symlink || type == fs::file_type::none ||
            type == fs::file_type::unknown) {
            type = fs::status(it->path(), type_ec).type();  // follows the link
            if (type_ec) type = fs::file_type::none;
        }
        const bool is_dir = type == fs::file_type::directory;
        if (is_dir || every_file || accepts_file(name, patterns))
            entries.push_back(ChooserEntry{std::move(name), is_dir});
    }
    return entries;
}

void sort_chooser_entries(std::vector<ChooserEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const ChooserEntry& a, const ChooserEntry& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        const int order = compare_folded(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;  // same letters: a fixed order
    });
}

void chooser_label(const ChooserEntry& entry, char* out, size_t size) {
    static constexpr char kPlaceholder[] = "\xEF\xBF\xBD";
    if (size == 0) return;
    size_t n = 0;
    auto put = [&](const char* bytes, size_t count) {
        if (n + count >= size) return false;  // leaves room for the terminator
        std::memcpy(out + n, bytes, count);
        n += count;
        return true;
    };
    for (char c : entry.name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (!(control ? put(kPlaceholder, sizeof kPlaceholder - 1) : put(&c, 1))) break;
    }
    if (entry.is_dir) put("/", 1);
    out[n] = '\0';
}

}  // namespace zephr
