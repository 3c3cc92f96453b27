// An INI file kept as its lines, so that every line the launcher does not change is written
// back exactly as it was read. Lookups parse the lines afresh; nothing is indexed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zephr {

class Ini {
public:
    explicit Ini(std::filesystem::path file);

    // Replaces the lines with the file's; a missing or unreadable file gives no lines.
    void load();
    // Replaces the lines with `text`, split as load() splits a file (for tests and callers
    // that hold the text in memory).
    void load_text(std::string_view text);
    // The lines as save() writes them, each ended by "\n".
    std::string text() const;
    // Writes the lines through a temporary file that replaces the old one only once it is
    // complete on disk; false on any failure, and then the old file is untouched. A symbolic
    // link is followed, so the link itself stays.
    bool save() const;
    // The first value of `key` in `section`; empty when there is none.
    std::string get(std::string_view section, std::string_view key) const;
    // Every key line in file order, with its section ("" before the first header); the views
    // live as long as the lines are unchanged.
    using KeyVisitor = std::function<void(std::string_view section, std::string_view key,
                                          std::string_view value)>;
    void each_key(const KeyVisitor& visit) const;
    // Changes or adds one key line; nothing is written until save().
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::filesystem::path path;
    std::vector<std::string> lines;
};

}  // namespace zephr
