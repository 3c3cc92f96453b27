// SPDX-License-Identifier: MIT
// What the launcher's own file chooser lists: one folder's visible entries, sorted, with the
// rules as plain functions so they are tested without a window.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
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
// the patterns' extensions (any case). An entry's kind comes from the folder's own listing;
// only a link, or an entry of unknown kind, costs a look at the file. A folder that cannot be
// listed gives what was gathered before the failure, possibly nothing. Unsorted.
std::vector<ChooserEntry> list_chooser_entries(const std::filesystem::path& folder,
                                               const std::vector<std::string>& patterns);

// Folders first, then files; each group by name in ASCII lower case, byte by byte.
bool chooser_before(const ChooserEntry& a, const ChooserEntry& b);
void sort_chooser_entries(std::vector<ChooserEntry>& entries);

// A folder's listing read on a thread of its own, so that a folder of any size never holds up
// a frame. The reader hands over one batch of entries at a time and reads the next only once
// the interface has taken it; once all are in, it sorts them and hands over the order. Until
// then the entries are in the order the folder gives them. Used from one thread.
class ChooserListing {
public:
    // Entries per batch: taking one costs a frame a fraction of a millisecond.
    static constexpr size_t kBatch = 2048;

    ChooserListing() = default;
    ~ChooserListing() { drop(); }
    ChooserListing(const ChooserListing&) = delete;
    ChooserListing& operator=(const ChooserListing&) = delete;

    // Drops any listing under way and starts reading `folder`; `wake` is called on the
    // reader's thread whenever there is something to take. Lists nothing when no thread can
    // be had.
    void start(const std::filesystem::path& folder, const std::vector<std::string>& patterns,
               std::function<void()> wake);
    // Lets the reader go: it stops at its next entry, and what it gathered is freed with it.
    void drop();
    // Takes at most one batch, or the final order; true when the entries changed. `order`
    // becomes true when the entries were put in order (their indexes changed).
    bool take(bool& order);
    bool done() const { return done_; }
    size_t size() const { return size_; }
    const ChooserEntry& operator[](size_t i) const {
        return order_.empty() ? (*chunks_[i / kBatch])[i % kBatch] : *order_[i];
    }
    // The index of an entry taken from this listing (by address), or -1.
    int index_of(const ChooserEntry* entry) const;

private:
    struct Job;
    std::shared_ptr<Job> job_;
    std::vector<const std::vector<ChooserEntry>*> chunks_;
    std::vector<const ChooserEntry*> order_;
    size_t size_ = 0;
    bool done_ = true;
};

// The row label of `entry` into `out` (always terminated): its name, "/" after a folder.
// Control characters (a line break would be drawn over the next row) show as U+FFFD; the name
// itself is unchanged. `size` of 1024 holds any name a file system allows.
void chooser_label(const ChooserEntry& entry, char* out, size_t size);

}  // namespace zephr
