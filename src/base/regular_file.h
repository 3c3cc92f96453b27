// SPDX-License-Identifier: MIT
// Reading and writing outside files without ever waiting on something that is not a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zephr {

// Opens `path` read-only when it is a regular file and returns the descriptor (the caller
// closes it), or -1. A FIFO, a device or a folder is never read, so nothing waits for a
// writer or reads without end. The type is looked at before opening (no device is opened at
// all) and again on the opened file (nothing can be swapped in between); O_NONBLOCK keeps
// the open itself from waiting meanwhile. `opened`, when given, receives the opened file's
// status.
int open_regular_file(const char* path, struct stat* opened = nullptr);

// How open_for_writing opens a file; any combination.
enum WriteOpen : unsigned {
    kWriteExisting = 0,
    kWriteCreate = 1u << 0,    // made when missing, with the given mode less the umask
    kWriteOnlyNew = 1u << 1,   // with kWriteCreate: fails with EEXIST when there is a file
    kWriteAlsoRead = 1u << 2,  // opened for reading as well
    kWriteEmptied = 1u << 3,   // cut to no bytes once it passed every check (when it has any)
    kWriteOwnOnly = 1u << 4,   // only a file of the effective user: EPERM for anyone else's
    kWriteOneName = 1u << 5,   // only a file with no other hard link: EMLINK otherwise
};

// Opens `path` for writing and returns the descriptor (the caller closes it), or -1 with
// errno saying why. A final symbolic link is not followed (ELOOP), the open never waits (a
// FIFO without a reader fails at once) and never takes a terminal as the controlling one; what
// is opened must then be a regular file (EINVAL otherwise), so nothing but a file is ever
// written or emptied. `opened`, when given, receives the opened file's status as checked.
int open_for_writing(const char* path, unsigned how, mode_t mode, struct stat* opened = nullptr);

// Whether there is a file of any type at `path` (a link is followed); an error reading its
// status counts as none.
bool any_file_at(const std::filesystem::path& path);

// Reads `fd` to its end into `out`, again after an interrupted read. 0 when all of it fitted
// in `limit` bytes; EFBIG when there was more (`out` then holds the first `limit`); otherwise
// the errno of the read that failed.
int read_all(int fd, size_t limit, std::string& out);

// Writes all of `data` to `fd` at its offset, again after an interrupted write; false on any
// failure, with errno saying why (EIO for a write that took nothing).
bool write_all(int fd, std::string_view data);
// The same at `offset`, leaving the descriptor's own offset alone; 0 or the errno.
int write_all_at(int fd, std::string_view data, off_t offset);

// An errno as a fragment for a message, in lower case ("permission denied").
std::string error_reason(int error);

}  // namespace zephr
