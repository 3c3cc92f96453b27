// SPDX-License-Identifier: MIT
// Saving the whole of a file so that a failure never leaves less than its old content.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zephr {

struct SaveOptions {
    // An old file larger than this is not read into memory for an in-place save, which is
    // then refused (EFBIG) with the file untouched.
    size_t old_size_limit = 0;
    // Whether an in-place save that cannot put the old text back writes a copy of it.
    bool keep_copy_when_damaged = true;
};

// What save_file did; owned by the caller.
struct SaveResult {
    int error = 0;              // 0 when saved, else the errno of the refusal or failure
    std::string reason;         // `error` in lower case ("no space left on device"); empty when saved
    bool damaged = false;       // written in place, and the old text could not be put back
    std::string old_text_copy;  // where the old text was kept then ("NAME.bak-PID-TIME"); empty when nowhere
    struct stat written {};     // the saved file, from its own descriptor
    bool saved() const { return error == 0; }
};

// Writes `content` as the whole of the file at `path`, making its folders when missing. A
// chain of symbolic links is followed to its end, so the links stay.
//
// Normally through a temporary file beside it, synced and renamed over the old one, which is
// untouched on failure; it takes the old file's owner, group and mode first. Where the new
// file would not be the same file to its user (the old one has other hard links, its folder
// may not be changed, or its owner cannot be given) it is written in place: its old text is
// read and kept in memory, the room for the new content is taken first, so a full disk leaves
// the old bytes, and any failure after that writes the old text back and cuts the file to its
// old length. Where even that fails the result is `damaged`, and with `keep_copy_when_damaged`
// the old text is put in a new file "NAME.bak-PID-TIME", readable by its owner only, beside the
// file or else beside `path` itself. In place is not crash-safe: a kill in the middle leaves a
// file that is neither old nor new.
//
// Refused with the file untouched: a file the user may not write, a link loop (ELOOP), a
// folder (EISDIR), anything else that is not a regular file (EINVAL), and, in place, an old
// file above `options.old_size_limit` (EFBIG).
SaveResult save_file(const std::filesystem::path& path, std::string_view content, const SaveOptions& options);

// Removes the temporary files that saves of `file` leave beside it when they are killed
// part-way, once they are older than a minute: a save still writing one is never that slow.
// Only names of the saves' own pattern (".NAME.tmp-" then digits and dashes) in the folder of
// `file` itself, owned by the effective user and with no other link, are removed.
void remove_stale_temporaries(const std::filesystem::path& file);

}  // namespace zephr
