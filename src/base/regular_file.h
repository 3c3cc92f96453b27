// SPDX-License-Identifier: MIT
// Reading and writing outside files without ever waiting on something that is not a file.
#pragma once

#include <sys/stat.h>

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

// Whether there is a file of any type at `path` (a link is followed); an error reading its
// status counts as none.
bool any_file_at(const std::filesystem::path& path);

// Reads `fd` to its end into `out`, again after an interrupted read. 0 when all of it fitted
// in `limit` bytes; EFBIG when there was more (`out` then holds the first `limit`); otherwise
// the errno of the read that failed.
int read_all(int fd, size_t limit, std::string& out);

// Writes all of `data` to `fd`, again after an interrupted write; false on any failure.
bool write_all(int fd, std::string_view data);

}  // namespace zephr
