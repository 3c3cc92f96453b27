// An INI file kept as its lines, so that every line the launcher does not change is written
// back exactly as it was read. Lookups parse the lines afresh; nothing is indexed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zephr {

class Ini {
public:
    explicit Ini(std::filesystem::path file);

    // Replaces the lines with the file's; a missing or unreadable file gives no lines.
    void load();
    // Writes the lines; false on any failure.
    bool save() const;
    // The first value of `key` in `section`; empty when there is none.
    std::string get(std::string_view section, std::string_view key) const;
    // Changes or adds one key line; nothing is written until save().
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::filesystem::path path;
    std::vector<std::string> lines;
};

}  // namespace zephr
