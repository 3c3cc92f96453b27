// SPDX-License-Identifier: MIT
// The safe save of a whole file, through its own interface: which road it takes, what it
// refuses, the reason it gives and the status of what it wrote; and the clearing of the
// temporary files that killed saves leave.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "base/safe_save.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::SaveOptions;
using zephr::SaveResult;

// Runs a table of starting states through save_file, then checks each outcome twice: from what the
// call reports and from what is left on disk. Each case builds its state in a fresh TempFolder,
// takes an lstat, saves under run_with_deadline, and compares the returned text, the inode and the
// contents with the expected road. The second test lays out aged, linked and foreign-owned files
// around a settings file, calls remove_stale_temporaries, and checks which names survive. In both
// tests the setup must be complete before the call, since the comparisons rest on it.
TEST(SaveFile, TakesTheRightRoadAndSaysWhatItDid) {
    // The old text is exactly 8 bytes (4 for the header line, 4 for "k=1"), so the limits of 8 and
    // 7 below fall on either side of it. The new text is 16 bytes and is still accepted at limit
    // 8: the limit measures the old file.
    const std::string old_text = "[s]\nk=1\n", new_text = "[s]\nk=2\nadded=1\n";
    // The checks tell the roads apart by inode: made had none before, replaced ends with another,
    // in_place keeps the same one, and refused keeps both the inode and the old text.
    enum Road { made, replaced, in_place, refused };
    const struct Case {
        const char* what;
        const char* name;  // saved at, under the folder
        std::function<void(const fs::path& folder)> make;
        size_t old_size_limit;
        Road road;
        int error;
        const char* reason;
    } cases[] = {
        {"nothing there, in folders still to be made", "a/b/settings.ini", [](const fs::path&) {}, 64, made, 0, ""},
        {"a plain file", "settings.ini", [&](const fs::path& d) { write_bytes(d / "settings.ini", old_text); }, 64,
         replaced, 0, ""},
        {"a file with a second name",
         "settings.ini",
         [&](const fs::path& d) {
             write_bytes(d / "settings.ini", old_text);
             // With a second name on the inode, swapping in a new file would leave second.ini
             // holding the old text, so the expected road is in_place.
             fs::create_hard_link(d / "settings.ini", d / "second.ini");
         },
         64, in_place, 0, ""},
        {"in place, the old file just at the limit",
         "settings.ini",
         [&](const fs::path& d) {
             write_bytes(d / "settings.ini", old_text);
             fs::create_hard_link(d / "settings.ini", d / "second.ini");
         },
         8, in_place, 0, ""},
        {"in place, the old file above the limit",
         "settings.ini",
         [&](const fs::path& d) {
             write_bytes(d / "settings.ini", old_text);
             // 8 bytes against a limit of 7: the save must refuse before it changes anything, and
             // both names keep the old text.
             fs::create_hard_link(d / "settings.ini", d / "second.ini");
         },
         7, refused, EFBIG, "file too large"},
        {"a link loop",
         "settings.ini",
         [](const fs::path& d) {
             // Each link points at the other, so following either one ends in ELOOP, while lstat
             // still finds the link itself.
             fs::create_symlink(d / "loop.ini", d / "settings.ini");
             fs::create_symlink(d / "settings.ini", d / "loop.ini");
         },
         64, refused, ELOOP, "too many levels of symbolic links"},
        {"a folder", "settings.ini", [](const fs::path& d) { fs::create_directories(d / "settings.ini"); }, 64,
         refused, EISDIR, "is a directory"},
        {"a FIFO", "settings.ini", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "settings.ini").c_str(), 0644), 0); },
         64, refused, EINVAL, "invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        c.make(tmp.path);
        const fs::path file = tmp.path / c.name;
        struct stat before {};
        // lstat, because stat would fail on the link loop and report that nothing was there, which
        // would break the check that every road but made starts from something existing.
        const bool existed = lstat(file.c_str(), &before) == 0;
        // The deadline turns a save that hangs, as opening a FIFO with nobody at the other end
        // can, into a failed case. The lambda's results come back only as text, so everything to
        // be checked is packed into one string.
        ChildOutcome outcome = run_with_deadline(
            [&] {
                SaveOptions options;
                options.old_size_limit = c.old_size_limit;
                const SaveResult out = zephr::save_file(file, new_text, options);
                struct stat now {};
                // The status that the save reports must describe the file now at that path: same
                // inode, same size.
                const bool written_is_file = stat(file.c_str(), &now) == 0 && now.st_ino == out.written.st_ino &&
                                             now.st_size == out.written.st_size;
                // A good save of the plain file gives "0||saved|". Whatever follows the last bar
                // is a complaint: a wrong status, the damaged flag or the path of a copy.
                return std::to_string(out.error) + "|" + out.reason + "|" + (out.saved() ? "saved" : "not saved") +
                       "|" + (out.saved() && !written_is_file ? "written is not the file" : "") +
                       (out.damaged ? "damaged" : "") + out.old_text_copy;
            },
            5000);
        ASSERT_TRUE(outcome.finished) << "the save waited or crashed";
        EXPECT_EQ(outcome.output, std::to_string(c.error) + "|" + c.reason + "|" +
                                      (c.road == refused ? "not saved" : "saved") + "|");
        struct stat after {};
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        EXPECT_EQ(existed, c.road != made);
        if (c.road == replaced || c.road == in_place) {
            EXPECT_EQ(after.st_ino != before.st_ino, c.road == replaced);
        }
        if (c.road == refused) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        // The status is from lstat, so the link loop, the folder and the FIFO are passed over;
        // reading the FIFO here, outside the deadline, could block.
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(read_bytes(file), c.road == refused ? old_text : new_text);
        }
        if (fs::exists(tmp.path / "second.ini")) {
            EXPECT_EQ(read_bytes(tmp.path / "second.ini"), read_bytes(file)) << "in place, through both names";
        }
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "left " << entry.path();
    }
}

// Only the saves' own leftovers go: their pattern, the user's own, with no other link, in the
// data folder itself (not where a settings link leads, which may be anyone's folder).
TEST(StaleTemporaries, OnlyOwnTemporariesOlderThanAMinuteAreRemoved) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    write_bytes(file, "[features]\n");
    // Two minutes back, well past the one-minute limit, so slow test runs or coarse file times
    // cannot tip a case over.
    const time_t old_time = time(nullptr) - 120;
    const bool root = geteuid() == 0;
    const struct {
        const char* name;
        bool old;
        bool removed;
        const char* how = "";  // "other user", "linked", "linked into"
    } cases[] = {
        {".settings.ini.tmp-123-0-456", true, true},
        {".settings.ini.tmp-123-1-456", false, false},  // a save may be writing it now
        {".launcher.ini.tmp-123-0-456", true, false},   // another file's
        {"settings.ini.tmp-123-0-456", true, false},    // not the pattern
        {".settings.ini.bak", true, false},
        {".settings.ini.tmp-notes", true, false},       // a name the saves never make
        {".settings.ini.tmp-", true, false},
        {".settings.ini.tmp-12-3.ini", true, false},
        {".settings.ini.tmp-77-0-1", true, false, "linked"},  // a second name of some file
        {".settings.ini.tmp-88-0-1", true, false, "other user"},
    };
    for (const auto& c : cases) {
        const fs::path p = tmp.path / c.name;
        write_bytes(p, "x");
        // This raises the file's link count to 2, which alone must spare it: its name, age and
        // owner are those of the first case.
        if (std::string(c.how) == "linked") fs::create_hard_link(p, tmp.path / "kept.ini");
        if (std::string(c.how) == "other user" && root) {
            ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
        }
        if (c.old) {
            // Must come after write_bytes, since writing sets the modification time to now.
            const utimbuf then{old_time, old_time};
            ASSERT_EQ(utime(p.c_str(), &then), 0);
        }
    }
    // A settings file that is a link into another folder: that folder's files stay.
    const fs::path elsewhere = tmp.path / "elsewhere";
    write_bytes(elsewhere / "game.ini", "[game]\n");
    write_bytes(elsewhere / ".game.ini.tmp-1-2-3", "x");
    const utimbuf then{old_time, old_time};
    // Aged like the others, so that being too recent cannot be why it survives.
    ASSERT_EQ(utime((elsewhere / ".game.ini.tmp-1-2-3").c_str(), &then), 0);
    // The link's name and its target's are both game.ini, so a cleaner that followed the link
    // would find a leftover matching its pattern.
    fs::create_symlink(elsewhere / "game.ini", tmp.path / "game.ini");

    zephr::remove_stale_temporaries(file);
    zephr::remove_stale_temporaries(tmp.path / "game.ini");
    for (const auto& c : cases) {
        // Without root the chown was skipped, so the file is an ordinary old leftover of the
        // user's own and the expectation does not apply.
        if (std::string(c.how) == "other user" && !root) continue;  // only root can give it away
        EXPECT_EQ(fs::exists(tmp.path / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(elsewhere / ".game.ini.tmp-1-2-3"));
    EXPECT_TRUE(fs::exists(file));
}
