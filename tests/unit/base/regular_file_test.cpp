// SPDX-License-Identifier: MIT
// The floor's reads and writes of outside files: the write open that opens nothing but a
// regular file (and empties nothing else), and the loops that read and write whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include "base/regular_file.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using namespace zephr;

// What is at the name, how it is opened, and what comes of it: a descriptor or the reason,
// and the text the name holds afterwards. Every open runs against a deadline, so one that
// waited for a FIFO's reader fails the case instead of hanging the test.
TEST(OpenForWriting, OpensOnlyARegularFileThatPassesEveryCheck) {
    const bool root = geteuid() == 0;
    const std::string text = "someone's text\n";
    const struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& name)> make;
        unsigned how;
        int error;         // 0: opened
        const char* left;  // the bytes at the name afterwards; null: not a regular file there
        bool needs_root = false;
    } cases[] = {
        {"nothing there, made", [](const fs::path&, const fs::path&) {}, kWriteCreate, 0, ""},
        {"nothing there, not to be made", [](const fs::path&, const fs::path&) {}, kWriteExisting, ENOENT, nullptr},
        {"a file, kept as it is", [&](const fs::path&, const fs::path& n) { write_bytes(n, text); },
         kWriteCreate, 0, text.c_str()},
        {"a file, emptied", [&](const fs::path&, const fs::path& n) { write_bytes(n, text); },
         kWriteCreate | kWriteEmptied, 0, ""},
        {"a file where only a new one may be", [&](const fs::path&, const fs::path& n) { write_bytes(n, text); },
         kWriteCreate | kWriteOnlyNew, EEXIST, text.c_str()},
        {"a link to a file",
         [&](const fs::path& d, const fs::path& n) {
             write_bytes(d / "real", text);
             fs::create_symlink(d / "real", n);
         },
         kWriteCreate | kWriteEmptied, ELOOP, nullptr},
        {"a dangling link", [](const fs::path& d, const fs::path& n) { fs::create_symlink(d / "nowhere", n); },
         kWriteCreate, ELOOP, nullptr},
        {"a FIFO without a reader", [](const fs::path&, const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); },
         kWriteCreate | kWriteEmptied, ENXIO, nullptr},
        {"a FIFO opened for reading too", [](const fs::path&, const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); },
         kWriteAlsoRead | kWriteEmptied, EINVAL, nullptr},
        {"a folder", [](const fs::path&, const fs::path& n) { fs::create_directories(n); }, kWriteCreate, EISDIR, nullptr},
        {"a file with a second name, one name asked for",
         [&](const fs::path& d, const fs::path& n) {
             write_bytes(n, text);
             fs::create_hard_link(n, d / "second");
         },
         kWriteCreate | kWriteOneName | kWriteEmptied, EMLINK, text.c_str()},
        {"a file with a second name, any asked for",
         [&](const fs::path& d, const fs::path& n) {
             write_bytes(n, text);
             fs::create_hard_link(n, d / "second");
         },
         kWriteCreate | kWriteEmptied, 0, ""},
        {"another user's file, own asked for",
         [&](const fs::path&, const fs::path& n) {
             write_bytes(n, text);
             ASSERT_EQ(chown(n.c_str(), 65534, 65534), 0);
         },
         kWriteCreate | kWriteOwnOnly | kWriteEmptied, EPERM, text.c_str(), true},
        {"another user's file, any asked for",
         [&](const fs::path&, const fs::path& n) {
             write_bytes(n, text);
             ASSERT_EQ(chown(n.c_str(), 65534, 65534), 0);
         },
         kWriteCreate | kWriteEmptied, 0, "", true},
    };
    std::string not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root) {
            not_run += std::string(not_run.empty() ? "" : "; ") + c.what;
            continue;
        }
        TempFolder tmp;
        const fs::path name = tmp.path / "file";
        c.make(tmp.path, name);
        ChildOutcome outcome = run_with_deadline(
            [&] {
                struct stat opened {};
                const int fd = open_for_writing(name.c_str(), c.how, 0644, &opened);
                if (fd < 0) return std::string("error ") + std::to_string(errno);
                struct stat now {};
                const bool same = fstat(fd, &now) == 0 && now.st_ino == opened.st_ino && S_ISREG(opened.st_mode);
                const int flags = fcntl(fd, F_GETFD);
                close(fd);
                return std::string(same ? "opened" : "other status") +
                       ((flags & FD_CLOEXEC) ? "" : ", kept across exec");
            },
            5000);
        ASSERT_TRUE(outcome.finished) << "the open waited or crashed";
        EXPECT_EQ(outcome.output, c.error == 0 ? std::string("opened") : "error " + std::to_string(c.error));
        if (c.left) {
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
            EXPECT_EQ(read_bytes(name), c.left);
        } else if (fs::exists(fs::symlink_status(name)) && fs::is_symlink(fs::symlink_status(name))) {
            EXPECT_TRUE(read_bytes(tmp.path / "real") == text || !fs::exists(tmp.path / "real"))
                << "the file behind the link was emptied";
        }
        EXPECT_FALSE(fs::exists(tmp.path / "nowhere")) << "a dangling link's target was made";
    }
    if (!not_run.empty())
        GTEST_SKIP() << "needs root to make a file of another user's, so not run: " << not_run;
}

// A file made by the open takes the mode it is given, less the umask.
TEST(OpenForWriting, ANewFileTakesTheModeGivenLessTheUmask) {
    TempFolder tmp;
    const mode_t old_mask = umask(022);
    for (const mode_t mode : {0600, 0644, 0666}) {
        const fs::path name = tmp.path / ("file-" + std::to_string(mode));
        const int fd = open_for_writing(name.c_str(), kWriteCreate | kWriteOnlyNew, mode);
        ASSERT_GE(fd, 0);
        close(fd);
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & ~0022u) << std::oct << mode;
    }
    umask(old_mask);
}

// The bounded read under every settings file: a file that fits is read whole, one byte more
// is refused with what fitted, across the reader's chunks.
TEST(ReadAll, ReadsToTheEndOrSaysTheLimitWasPassed) {
    const struct {
        size_t size, limit;
        int result;
    } cases[] = {{0, 0, 0}, {1, 0, EFBIG}, {10, 10, 0}, {11, 10, EFBIG},
                 {40000, 40000, 0}, {40001, 40000, EFBIG}, {40000, 16385, EFBIG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        const std::string content(c.size, 'x');
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
        std::fflush(file);
        std::rewind(file);
        std::string out = "old";
        EXPECT_EQ(zephr::read_all(fileno(file), c.limit, out), c.result);
        EXPECT_EQ(out.size(), std::min(c.size, c.limit));
        std::fclose(file);
    }
}

// Both writers carry on after a short write and stop at the first failure with its reason.
// The file-size limit makes the first write short (it writes up to the limit) and the next
// one fail, as a disk filling up does. The writer at an offset leaves the descriptor's own
// offset where it was.
TEST(WriteAll, ContinuesAfterAShortWriteAndSaysWhyItStopped) {
    const struct {
        const char* what;
        off_t offset;  // negative: at the descriptor's offset (write_all)
        size_t size;
        rlim_t limit;
        int error;
        size_t length;  // of the file afterwards
    } cases[] = {
        {"at the offset, all fits", -1, 3000, 4096, 0, 3000},
        {"at the offset, cut by the limit", -1, 6000, 4096, EFBIG, 4096},
        {"at a place, all fits", 100, 3000, 4096, 0, 3100},
        {"at a place, cut by the limit", 100, 6000, 4096, EFBIG, 4096},
        {"at a place past the limit", 5000, 10, 4096, EFBIG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path name = tmp.path / "file";
        ChildOutcome outcome = run_with_deadline(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit small{c.limit, c.limit};
                if (setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("no limit");
                const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0) return std::string("no file");
                const std::string data(c.size, 'x');
                int error = 0;
                if (c.offset < 0) error = write_all(fd, data) ? 0 : errno;
                else error = write_all_at(fd, data, c.offset);
                const off_t at = lseek(fd, 0, SEEK_CUR);
                close(fd);
                return std::to_string(error) + "|" + std::to_string(at);
            },
            5000);
        ASSERT_TRUE(outcome.finished);
        const off_t expected_at = c.offset < 0 ? static_cast<off_t>(c.length) : 0;
        EXPECT_EQ(outcome.output, std::to_string(c.error) + "|" + std::to_string(expected_at));
        EXPECT_EQ(fs::file_size(name), c.length);
    }
    EXPECT_EQ(write_all_at(-1, "x", 0), EBADF);
    EXPECT_EQ(write_all_at(STDOUT_FILENO, "x", -1), EINVAL) << "a place before the start";
}

TEST(ErrorReason, IsTheSystemsWordsInLowerCase) {
    EXPECT_EQ(error_reason(ENOSPC), "no space left on device");
    EXPECT_EQ(error_reason(EACCES), "permission denied");
    EXPECT_EQ(error_reason(EFBIG), "file too large");
}
