// SPDX-License-Identifier: MIT
// The safe save of a whole file.
//   [SECTION] Names beside the file
//   [SECTION] Saving in place
//   [SECTION] Saving through a temporary file
//   [SECTION] The save
//   [SECTION] Leftovers of killed saves
#include "base/safe_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "base/regular_file.h"

namespace zephr {
namespace {

namespace fs = std::filesystem;

// [SECTION] Names beside the file

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : "."; }

// Where a save must write: the final target of a chain of symbolic links, so the links stay.
// A loop (or a chain too long to follow) ends on a link, which the save then refuses.
fs::path write_target(const fs::path& path) {
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

// Creates a fresh file ".NAME.tmp-PID-N-TICK" beside `target` (mode 0666 less the umask); -1
// with errno when none can be made.
int create_temporary(const fs::path& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = folder_of(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        name = (folder / ("." + target.filename().string() + ".tmp-" + std::to_string(getpid()) +
                          "-" + std::to_string(counter++) + "-" + std::to_string(tick % 100000)))
                   .string();
        const int fd = open_for_writing(name.c_str(), kWriteCreate | kWriteOnlyNew, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether `name` is one of the temporary files that saves of a file make: `prefix`, then
// digits and dashes only.
bool temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    return name.substr(prefix.size()).find_first_not_of("0123456789-") == std::string_view::npos;
}

// A copy of `old` in a new file "NAME.bak-PID-TIME" beside `target`, else beside `path` (the
// folder the caller named, when `target` is where a link led); its path, or empty when
// neither could be made. Readable by its owner only: the text may be private.
std::string keep_copy(std::string_view old, const fs::path& target, const fs::path& path) {
    for (const fs::path& beside : {target, path}) {
        const std::string name = (folder_of(beside) / (beside.filename().string() + ".bak-" +
                                                       std::to_string(getpid()) + "-" +
                                                       std::to_string(::time(nullptr))))
                                     .string();
        const int fd = open_for_writing(name.c_str(), kWriteCreate | kWriteOnlyNew, 0600);
        if (fd < 0) continue;
        const bool kept = write_all(fd, old) && ::fsync(fd) == 0;
        if (::close(fd) == 0 && kept) return name;
        ::unlink(name.c_str());
    }
    return {};
}

// [SECTION] Saving in place

// The part of `content` beyond the old end, written there and synced before any old byte is
// overwritten: a full disk, a size limit or a quota stops this write, which leaves the old
// bytes. (A reservation with fallocate would pass a size limit and then fail part-way through
// the old bytes.) 0 or the errno.
int take_room(int fd, off_t old_size, std::string_view content) {
    if (static_cast<off_t>(content.size()) <= old_size) return 0;
    int error = write_all_at(fd, content.substr(static_cast<size_t>(old_size)), old_size);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    return error;
}

// The old bytes overwritten with the start of `content` (the rest is already in place), the
// file cut to its new length and synced. 0 or the errno.
int overwrite(int fd, off_t old_size, std::string_view content) {
    const size_t head = std::min(content.size(), static_cast<size_t>(old_size));
    int error = write_all_at(fd, content.substr(0, head), 0);
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    return error;
}

// The file back to `old`: its bytes (when some were overwritten) and its length, synced.
bool put_back(int fd, std::string_view old, bool overwritten) {
    if (overwritten && write_all_at(fd, old, 0) != 0) return false;
    return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

// Rewrites the existing regular file itself: its inode, owner, mode and other links stay what
// they were. Its old text is read first and kept; the room for the new content is taken next,
// and any failure from then on puts the old text back.
void write_in_place(const fs::path& target, const fs::path& path, std::string_view content,
                    const SaveOptions& options, SaveResult& out) {
    struct stat st {};
    const int fd = open_for_writing(target.c_str(), kWriteExisting | kWriteAlsoRead, 0, &st);
    if (fd < 0) {
        out.error = errno;
        return;
    }
    std::string old;
    int error = 0;
    if (static_cast<uint64_t>(st.st_size) > options.old_size_limit) error = EFBIG;
    else error = read_all(fd, options.old_size_limit, old);
    if (error == 0) {
        const off_t old_size = static_cast<off_t>(old.size());
        bool overwritten = false;
        error = take_room(fd, old_size, content);
        if (error == 0) {
            overwritten = true;
            error = overwrite(fd, old_size, content);
        }
        if (error != 0 && !put_back(fd, old, overwritten)) {
            out.damaged = true;
            if (options.keep_copy_when_damaged) out.old_text_copy = keep_copy(old, target, path);
        }
    }
    if (error == 0 && ::fstat(fd, &out.written) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    out.error = error;
}

// [SECTION] Saving through a temporary file

// Writes `content` to a temporary file beside `target` and renames it over `target`. With
// `old` (the file being replaced) the new file takes its owner, group and mode first; when the
// owner cannot be given, nothing is replaced (`owner_kept` false). 0 or the errno; `written`
// is the new file as it was renamed.
int replace(const fs::path& target, std::string_view content, const struct stat* old,
            bool& owner_kept, struct stat& written) {
    owner_kept = true;
    std::string temporary;
    const int fd = create_temporary(target, temporary);
    if (fd < 0) return errno;
    if (old) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            owner_kept = false;
            return error;
        }
        ::fchmod(fd, old->st_mode & 07777);
    }
    int error = write_all(fd, content) ? 0 : errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0 && ::fstat(fd, &written) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable; the new content is already complete either way.
    const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// [SECTION] The save

// Writing in place would leave a truncated file behind a full disk or a crash, so the content
// normally goes through a temporary file. A rename makes a new file, though: where that would
// not be the same file to its user, the file is written in place, and a file the writer may
// not write is left alone.
void save_content(const fs::path& path, std::string_view content, const SaveOptions& options,
                  SaveResult& out) {
    const fs::path target = write_target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    bool owner_kept = true;
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        out.error = errno == ENOENT ? replace(target, content, nullptr, owner_kept, out.written) : errno;
        return;
    }
    if (S_ISLNK(old.st_mode)) out.error = ELOOP;  // the chain of links never ended
    else if (S_ISDIR(old.st_mode)) out.error = EISDIR;
    else if (!S_ISREG(old.st_mode)) out.error = EINVAL;  // a FIFO, a device
    else if (::access(target.c_str(), W_OK) != 0) out.error = errno;
    if (out.error != 0) return;
    if (old.st_nlink > 1 || ::access(folder_of(target).c_str(), W_OK | X_OK) != 0) {
        write_in_place(target, path, content, options, out);
        return;
    }
    out.error = replace(target, content, &old, owner_kept, out.written);
    if (!owner_kept) write_in_place(target, path, content, options, out);
}

}  // namespace

SaveResult save_file(const fs::path& path, std::string_view content, const SaveOptions& options) {
    SaveResult out;
    save_content(path, content, options, out);
    if (out.error != 0) out.reason = error_reason(out.error);
    return out;
}

// [SECTION] Leftovers of killed saves

void remove_stale_temporaries(const fs::path& file) {
    // The folder of the name itself, not where a link leads: a folder elsewhere may hold
    // another program's or another user's files of a like name.
    const fs::path folder = folder_of(file);
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    const time_t a_minute_ago = ::time(nullptr) - 60;
    const uid_t me = ::geteuid();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder with a huge number of entries is not walked to its end.
    for (int seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        if (!temporary_name(it->path().filename().string(), prefix)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            st.st_nlink == 1 && st.st_mtime < a_minute_ago)
            ::unlink(it->path().c_str());
    }
}

}  // namespace zephr
