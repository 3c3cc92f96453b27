// SPDX-License-Identifier: MIT
// Settings files under bad luck: a file that cannot be read whole is never written over, a
// full disk never leaves less than the old content, a failed save says why, and a file
// changed by someone else is noticed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>

#include "settings/ini.h"
#include "settings/settings_notice.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::Ini;

namespace {

// Runs `save` with the process's file-size limit at `limit` bytes, as a disk that is full past
// that size: a write or a reservation beyond it fails.
bool save_with_size_limit(Ini& ini, rlim_t limit) {
    rlimit old_limit{};
    if (getrlimit(RLIMIT_FSIZE, &old_limit) != 0) return true;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = ini.save();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    return saved;
}

}  // namespace

// A file that is not read whole loads as nothing, says why, and is left byte for byte as it
// was by a change and a save. The unreadable one is tried as the unprivileged user "nobody"
// when the tests run as root, who reads everything.
TEST(IniNotReadWhole, TheFileIsLeftAsItWasAndTheReasonIsKept) {
    const bool root = geteuid() == 0;
    const std::string user_text = "; mine\n[game]\nrom=/home/me/quorvex.zip\n[video]\nfullscreen=1\n";
    const struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"above the cap",
         [&](const fs::path& f) {
             write_bytes(f, user_text + std::string(Ini::kMaxFileSize, '#') + "\n");
         },
         "it's larger than 4 MiB"},
        {"not readable by its user",
         [&](const fs::path& f) {
             write_bytes(f, user_text);
             if (root) {
                 ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
             }
             ASSERT_EQ(chmod(f.c_str(), 0200), 0);
         },
         "permission denied"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "it's a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        ASSERT_EQ(chmod(tmp.path.c_str(), 0777), 0);
        const fs::path file = tmp.path / "launcher.ini";
        c.make(file);
        const std::string before = fs::is_regular_file(file) ? read_bytes(file) : "";
        ChildOutcome outcome = run_with_deadline(
            [&] {
                if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("no user");
                Ini ini(file);
                ini.load();
                const std::string seen = std::to_string(ini.lines.size()) + "|" + ini.unread_reason;
                ini.set("launcher", "preset_chosen", "1");
                const bool saved = ini.save();
                char notice[512];
                zephr::settings_notice(ini, notice, sizeof notice);
                return seen + "|" + (saved ? "saved" : "refused") + "|" + notice;
            },
            10000);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.output, std::string("0|") + c.reason + "|refused|Couldn't read launcher.ini (" +
                                      c.reason + "), so changes here won't be saved to it.");
        if (fs::is_regular_file(file)) {
            chmod(file.c_str(), 0600);
            EXPECT_TRUE(read_bytes(file) == before) << "the file was written over";
        }
    }
}

// Where the file must be written in place (a second hard link here), a disk that cannot hold
// the new content leaves every old byte, with the reason kept; the next save that fits
// succeeds and clears it.
TEST(IniInPlace, AFullDiskLeavesTheOldBytesAndSaysWhy) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    const std::string old_text = "; hand-made\n[features]\npreset=custom\nwidescreen=1\n";
    write_bytes(file, old_text);
    fs::create_hard_link(file, tmp.path / "other.ini");

    Ini ini(file);
    ini.load();
    ini.set("features", "notes", std::string(4096, 'x'));
    EXPECT_FALSE(save_with_size_limit(ini, 1024));
    EXPECT_EQ(read_bytes(file), old_text);
    EXPECT_EQ(ini.save_error, "File too large");
    char notice[256];
    ASSERT_TRUE(zephr::settings_notice(ini, notice, sizeof notice));
    EXPECT_STREQ(notice, "Couldn't save the settings: File too large.");

    ini.set("features", "notes", "short");
    EXPECT_TRUE(save_with_size_limit(ini, 1024));
    EXPECT_EQ(ini.save_error, "");
    EXPECT_FALSE(zephr::settings_notice(ini, notice, sizeof notice));
    EXPECT_EQ(read_bytes(tmp.path / "other.ini"), ini.text()) << "written in place, through both names";

    // Shorter content than the old is cut to its length.
    ini.load_text("[features]\npreset=pure\n");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(file), "[features]\npreset=pure\n");
}

TEST(IniChanges, AFileWrittenByAnotherProgramIsNoticed) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    Ini ini(file);
    ini.load();
    EXPECT_FALSE(ini.changed_on_disk()) << "still no file";
    write_bytes(file, "[keyboard1]\nup=I\n");
    EXPECT_TRUE(ini.changed_on_disk()) << "a file made";
    const utimbuf earlier{time(nullptr) - 10, time(nullptr) - 10};  // not just changed
    ASSERT_EQ(utime(file.c_str(), &earlier), 0);
    ini.load();
    EXPECT_FALSE(ini.changed_on_disk());
    ini.set("keyboard1", "down", "K");
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.changed_on_disk()) << "its own save is no change";

    // Another program rewrites it in place with the same length: only the time tells.
    const std::string same_length = "[keyboard1]\nup=J\ndown=K\n";
    ASSERT_EQ(same_length.size(), read_bytes(file).size());
    write_bytes(file, same_length);
    const utimbuf later{time(nullptr) + 5, time(nullptr) + 5};
    ASSERT_EQ(utime(file.c_str(), &later), 0);
    EXPECT_TRUE(ini.changed_on_disk());
    ini.load();
    fs::remove(file);
    EXPECT_TRUE(ini.changed_on_disk()) << "a file removed";
}

// Text the next start would refuse to read is not written: the file keeps every byte, in
// place or not, and the page says why.
TEST(IniSave, TextAboveTheReadCapIsRefusedBeforeWriting) {
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "replaced");
        TempFolder tmp;
        const fs::path file = tmp.path / "settings.ini";
        std::string text = "[keyboard1]\nup=W\n[game_data]\n";
        while (text.size() < Ini::kMaxFileSize - 200) text += "replay=" + std::string(100, 'r') + "\n";
        text.resize(Ini::kMaxFileSize - 201);
        text += "\n";
        write_bytes(file, text);
        if (in_place) fs::create_hard_link(file, tmp.path / "other.ini");
        Ini ini(file);
        ini.load();
        ASSERT_EQ(ini.unread_reason, "");
        ini.set("keyboard1", "lp", std::string(300, 'A'));  // 200 bytes would have fitted
        ASSERT_FALSE(ini.save());
        EXPECT_EQ(ini.save_error, "settings.ini would be larger than 4 MiB");
        EXPECT_TRUE(read_bytes(file) == text) << "the file was written";
        ini.set("keyboard1", "lp", "A");  // back under the cap
        EXPECT_TRUE(ini.save());
        EXPECT_EQ(ini.save_error, "");
    }
}

// Another program rewrites the file by truncating it and then writing: a read caught in
// between is not saved over, and once the writer is done its keys are kept.
TEST(IniChanges, AFileEmptiedByAnotherProgramIsNotSavedOver) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    write_bytes(file, "[keyboard1]\nup=W\n");
    Ini ini(file);
    ini.load();
    { std::ofstream truncate(file, std::ios::binary | std::ios::trunc); }  // the writer, half-way
    ASSERT_TRUE(ini.changed_on_disk());
    ini.load();
    EXPECT_TRUE(ini.lines.empty());
    ini.set("keyboard1", "lp", "A");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.save_error, "settings.ini was emptied by another program, which may still be writing it");
    EXPECT_EQ(read_bytes(file), "");
    EXPECT_TRUE(ini.changed_on_disk()) << "read again before the next change";

    std::ofstream(file, std::ios::binary | std::ios::app) << "[keyboard1]\nup=I\ndown=K\n";  // done
    ASSERT_TRUE(ini.changed_on_disk());
    ini.load();
    ini.set("keyboard1", "lp", "A");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(file), "[keyboard1]\nup=I\ndown=K\nlp=A\n");

    // Replaced by a new empty file (made beside it, so it cannot take the old file's inode): a
    // file of no text, which is saved as any other.
    write_bytes(tmp.path / "new.ini", "");
    fs::rename(tmp.path / "new.ini", file);
    ini.load();
    ini.set("keyboard1", "up", "W");
    EXPECT_TRUE(ini.save());

    // Emptied in place and left so for a minute: emptied on purpose, and saved over.
    ini.set("keyboard1", "up", "I");
    ASSERT_TRUE(ini.save());
    { std::ofstream truncate(file, std::ios::binary | std::ios::trunc); }
    ini.load();
    EXPECT_FALSE(ini.save()) << "just emptied";
    const struct timespec long_ago[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), long_ago, 0), 0);
    ini.load();
    ini.set("keyboard1", "up", "W");
    EXPECT_TRUE(ini.save()) << ini.save_error;
    EXPECT_EQ(read_bytes(file), "[keyboard1]\nup=W\n");
}

// A file read within a second of its last change may still be written to in the same tick of
// the file system's clock, which no stamp would show: it is read again before the next change.
TEST(IniChanges, AFileReadRightAfterAChangeIsReadAgain) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    write_bytes(file, "[keyboard1]\nup=W\n");
    struct stat first {};
    ASSERT_EQ(stat(file.c_str(), &first), 0);
    Ini ini(file);
    ini.load();
    // Rewritten in place, same length, same time to the nanosecond.
    write_bytes(file, "[keyboard1]\nup=I\n");
    const timespec times[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_TRUE(ini.changed_on_disk());
    ini.load();
    EXPECT_EQ(ini.get("keyboard1", "up"), "I");

    // Once it has been still for a second, it is read once more and then left.
    const timespec then[2] = {{time(nullptr) - 5, 0}, {time(nullptr) - 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), then, 0), 0);
    ASSERT_TRUE(ini.changed_on_disk());
    ini.load();
    EXPECT_FALSE(ini.changed_on_disk());
    ini.set("keyboard1", "lp", "A");
    ASSERT_TRUE(ini.save());
    EXPECT_FALSE(ini.changed_on_disk()) << "its own save is no change";
}
