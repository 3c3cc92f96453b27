// SPDX-License-Identifier: MIT
// An INI file kept as its lines, so that every line the launcher does not change is written
// back exactly as it was read. Beside the lines it keeps where each section's keys are, so a
// lookup reads one line however long the file: a page may look up thousands of values per
// frame, and a preset's switch writes as many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Ini::save goes through save_file; its callers clear a killed save's leftovers with
// remove_stale_temporaries.
#include "base/safe_save.h"

namespace zephr {

class Ini {
public:
    explicit Ini(std::filesystem::path file);

    // Replaces the lines with the file's. A missing file gives no lines. A file that cannot be
    // read whole gives no lines too and says why in `unread_reason`: anything but a regular
    // file (a FIFO or a device is never waited on or read), a file above kMaxFileSize, one
    // that cannot be opened or whose read fails part-way.
    void load();
    // Replaces the lines with `text`, split as load() splits a file (for tests and callers
    // that hold the text in memory). A leading UTF-8 byte-order mark is not part of the first
    // line; it is remembered and written back.
    void load_text(std::string_view text);
    // The lines as save() writes them, each ended by "\n".
    std::string text() const;
    // Writes the lines; false on any failure, with the reason in `save_error`. A symbolic link
    // is followed, so the link itself stays. Normally through a temporary file that replaces
    // the old one only once it is complete on disk (the old file is untouched on failure).
    // Where a replaced file would not be the same file to its user, it is written in place
    // instead: when its folder is not writable, when it has more than one hard link, or when
    // its owner could not be kept. In place, the old text is read first and kept in memory; the
    // room for the new content is taken next, so a full disk leaves the old bytes, and any
    // failure after that writes the old text back and cuts the file to its old length. Where
    // even that fails, `save_damaged` is set and a copy of the old text is put beside the file
    // or in the folder of `path` (`old_text_copy`). In place is not crash-safe: a kill in the
    // middle leaves a file that is neither. Refused, file untouched: a file the last load()
    // did not read whole, one another program emptied within the last minute (it may be
    // half-way through rewriting it), text longer than kMaxFileSize (it would not be read back), a file the one
    // saving may not write, a link loop, anything but a regular file.
    bool save();
    // Whether the file should be read again before the next change: it is no longer the one
    // last loaded or saved (another program wrote, replaced, made or removed it), it had been
    // changed within a second of being read (a writer may not have finished, and a second write
    // within the same tick of the clock would not show), or it was read empty after holding
    // text.
    bool changed_on_disk() const;
    // The first value of `key` in `section`; empty when there is none.
    std::string get(std::string_view section, std::string_view key) const;
    // Every key line in file order, with its section ("" before the first header); the views
    // live as long as the lines are unchanged.
    using KeyVisitor = std::function<void(std::string_view section, std::string_view key,
                                          std::string_view value)>;
    void each_key(const KeyVisitor& visit) const;
    // Changes or adds one key line; nothing is written until save().
    void set(std::string_view section, std::string_view key, std::string_view value);
    // The same as set() with each pair in turn, line for line, in one pass over the lines
    // however many keys are new.
    struct KeyValue {
        std::string_view key;
        std::string value;
    };
    void set(std::string_view section, std::span<const KeyValue> values);

    // Code that changes `lines` other than through load, load_text and set calls this before
    // the next get or set, which otherwise go by where the keys were.
    void reindex();
    // Counts every load, set and reindex: a caller that keeps what it read can tell whether
    // it is still current.
    uint64_t generation() const { return generation_; }
    // How many lines have been parsed since construction (by load, set, reindex and get), for
    // tests that show a lookup does not walk the file.
    size_t lines_parsed() const { return lines_parsed_; }

    // Far above any real settings file; a larger one is not read into memory.
    static constexpr size_t kMaxFileSize = 4u << 20;

    std::filesystem::path path;
    std::vector<std::string> lines;
    bool byte_order_mark = false;  // the file began with one; save() writes it back
    // Why the last load() did not read the file whole, in lower case ("larger than 4 MiB",
    // "permission denied"); empty when it did or when there was no file. While set, save()
    // refuses: a file only partly known is never written over.
    std::string unread_reason;
    // Why the last save() failed, as the system says it ("No space left on device"); empty
    // after a save that succeeded.
    std::string save_error;
    // An in-place save failed and could not put the old text back: the file may be neither
    // old nor new. `old_text_copy` names where the old text was put (empty when nowhere). Both
    // stay until a save succeeds.
    bool save_damaged = false;
    std::string old_text_copy;

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class Value>
    using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Where one section's keys are in `lines`, over all its blocks.
    struct SectionPlaces {
        StringMap<size_t> first_line_of_key;
        size_t after_last_line = kNone;  // just after its last line that is neither a header nor blank
        size_t last_header = kNone;
    };

    const SectionPlaces* places_of(std::string_view section) const;
    static size_t first_line(const SectionPlaces& places, std::string_view key);  // kNone: none
    // Applies values from the front until one whose line reads as a section header (which
    // moves the lines after it into another section), or only the first when the section is
    // new and its header would not read back as its name; returns how many it applied.
    size_t set_until_header(std::string_view section, std::span<const KeyValue> values);

    StringMap<SectionPlaces> sections_;
    uint64_t generation_ = 0;
    mutable size_t lines_parsed_ = 0;
    // What the file on disk was when it was last loaded or saved; all zero for no file.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::filesystem::path& file);
    static Stamp stamp_of(const struct stat& st);
    Stamp stamp;
    bool stamp_unsettled = false;  // the file was read within a second of its last change
    bool emptied = false;          // read empty, where the same file held text before
};

// `text` without a leading UTF-8 byte-order mark, which some editors put at the start of a
// file; left in the first line it would hide the first section header.
std::string_view without_byte_order_mark(std::string_view text);

// Whether `value`, stored under `key` in `section`, reads back exactly after a save and a
// load: it does not when it begins or ends with what lines are trimmed of, or holds a line
// break.
bool value_survives_save(std::string_view section, std::string_view key, std::string_view value);

}  // namespace zephr
