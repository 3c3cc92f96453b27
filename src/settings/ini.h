// An INI file kept as its lines, so that every line the launcher does not change is written
// back exactly as it was read. Lookups parse the lines afresh; nothing is indexed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    // its owner could not be kept; the room for the new content is taken first, so a full
    // disk leaves the old bytes. Refused, file untouched: a file the last load() did not read
    // whole, a file the one saving may not write, a link loop, anything but a regular file.
    bool save();
    // Whether the file is no longer the one last loaded or saved (another program wrote,
    // replaced, made or removed it).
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

private:
    // What the file on disk was when it was last loaded or saved; all zero for no file.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::filesystem::path& file);
    Stamp stamp;
};

// Removes the temporary files that saves of `file` leave beside it when they are killed
// part-way (".NAME.tmp-…"), once they are older than a minute: a save still writing one is
// never that slow.
void remove_stale_temporaries(const std::filesystem::path& file);

// `text` without a leading UTF-8 byte-order mark, which some editors put at the start of a
// file; left in the first line it would hide the first section header.
std::string_view without_byte_order_mark(std::string_view text);

// Whether `value`, stored under `key` in `section`, reads back exactly after a save and a
// load: it does not when it begins or ends with what lines are trimmed of, or holds a line
// break.
bool value_survives_save(std::string_view section, std::string_view key, std::string_view value);

}  // namespace zephr
