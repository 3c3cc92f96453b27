// SPDX-License-Identifier: MIT
// What the launcher's own file chooser lists: one folder's visible entries, sorted, with the
// rules as plain functions so they are tested without a window.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zephr {

struct ChooserEntry {
    std::string name;
    bool is_dir = false;  // a symbolic link counts as what it points to
};

// The accepted extensions of a filter such as "zip;7z": lower case, one per ";"-separated
// part. A null filter accepts every file, as "*" does.
std::vector<std::string> chooser_patterns(const char* filter_pattern);

// A folder path as the chooser shows and lists it: lexically normal, without a trailing
// separator unless it is the root.
std::filesystem::path chooser_folder_path(const std::filesystem::path& folder);

// Whether the chooser offers a ".." row in this folder (it is not a root).
bool chooser_has_parent(const std::filesystem::path& folder);

// The visible entries of `folder`: no hidden names, folders always, files only with one of
// the patterns' extensions (any case). A folder that cannot be listed gives what was gathered
// before the failure, possibly nothing. Unsorted.
std::vector<ChooserEntry> list_chooser_entries(const std::filesystem::path& folder,
                                               const std::vector<std::string>& patterns);

// Folders first, then files; each group by name in ASCII lower case, byte by byte.
void sort_chooser_entries(std::vector<ChooserEntry>& entries);

// The row label of `entry` into `out` (always terminated): its name, "/" after a folder.
// Control characters (a line break would be drawn over the next row) show as U+FFFD; the name
// itself is unchanged. `size` of 1024 holds any name a file system allows.
void chooser_label(const ChooserEntry& entry, char* out, size_t size);

}  // namespace zephr
