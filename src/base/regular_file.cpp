// SPDX-License-Identifier: MIT
#include "base/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zephr {

// Opens files and hands out a descriptor only after fstat has confirmed a regular file, then moves
// contents through descriptors in loops that absorb short and interrupted transfers. Both openers
// close the descriptor themselves when a check fails, so the caller owns one only on success.
// Errors travel two ways: open_for_writing and write_all leave them in errno, while read_all and
// write_all_at return them.
int open_regular_file(const char* path, struct stat* opened) {
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (opened) *opened = st;
    return fd;
}

int open_for_writing(const char* path, unsigned how, mode_t mode, struct stat* opened) {
    int flags = ((how & kWriteAlsoRead) ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (how & kWriteCreate) flags |= O_CREAT;
    if (how & kWriteOnlyNew) flags |= O_EXCL;
    const int fd = ::open(path, flags, mode);
    if (fd < 0) return -1;
    struct stat st {};
    // The first failed check sets the error and skips the rest; truncation stands last, so a
    // refused file keeps its bytes.
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if ((how & kWriteOwnOnly) && st.st_uid != ::geteuid()) error = EPERM;
    else if ((how & kWriteOneName) && st.st_nlink != 1) error = EMLINK;
    else if ((how & kWriteEmptied) && st.st_size != 0 && ::ftruncate(fd, 0) != 0) error = errno;
    if (error != 0) {
        ::close(fd);
        // close() may change errno, so the saved reason is restored after it.
        errno = error;
        return -1;
    }
    // Taken before any truncation, so st_size is still the old length under kWriteEmptied.
    if (opened) *opened = st;
    return fd;
}

bool any_file_at(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
}

int read_all(int fd, size_t limit, std::string& out) {
    out.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // `out` never outgrows `limit`, so the subtraction cannot wrap. With limit 20000 and 16384
        // bytes held, a read of 5000 exceeds the 3616 left: 3616 are appended and EFBIG is
        // returned.
        if (static_cast<size_t>(n) > limit - out.size()) {
            out.append(chunk, limit - out.size());
            return EFBIG;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
}

namespace {

// The loop under both writers: at the descriptor's offset when `offset` is negative, else
// there (pwrite). 0 or the errno.
int write_whole(int fd, std::string_view data, off_t offset) {
    size_t done = 0;
    while (done < data.size()) {
        // After a short write, write() has advanced the descriptor's offset itself; pwrite() has
        // not, so `done` is added.
        const ssize_t n = offset < 0 ? ::write(fd, data.data() + done, data.size() - done)
                                     : ::pwrite(fd, data.data() + done, data.size() - done,
                                                offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

bool write_all(int fd, std::string_view data) {
    const int error = write_whole(fd, data, -1);
    if (error != 0) errno = error;
    return error == 0;
}

int write_all_at(int fd, std::string_view data, off_t offset) {
    // write_whole would take a negative offset as a request to write at the descriptor's own
    // position.
    return offset < 0 ? EINVAL : write_whole(fd, data, offset);
}

std::string error_reason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

}  // namespace zephr
