// SPDX-License-Identifier: MIT
// The line-preserving INI file: reading, changing single keys, and saving without ever
// losing the old file.
//   [SECTION] reading   - get and the splitting of lines
//   [SECTION] changing  - set, with the worked example as its first rows
//   [SECTION] files     - fixture round trips, links, permissions and failed saves
//   [SECTION] hostile files - what is not a settings file, byte-order marks, whose file it is
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "settings/ini.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::Ini;

namespace {

fs::path fixture(const char* name) {
    return fs::path(QUORVEX_SOURCE_DIR) / "tests/unit/settings/fixtures" / name;
}

Ini from_text(std::string_view text) {
    Ini ini("unused.ini");
    ini.load_text(text);
    return ini;
}

}  // namespace

// [SECTION] reading

struct GetCase {
    const char* name;  // the case as the test runner reports it
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
};

void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }

class IniGet : public testing::TestWithParam<GetCase> {};

TEST_P(IniGet, FindsTheFirstValueOfTheKeyInItsSection) {
    const GetCase& c = GetParam();
    EXPECT_EQ(from_text(c.text).get(c.section, c.key), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniGet,
    testing::Values(
        GetCase{"KeyBeforeAnySection", "a=1\n[s]\na=2\n", "", "a", "1"},
        GetCase{"KeyInItsSection", "a=1\n[s]\na=2\n", "s", "a", "2"},
        GetCase{"HeaderTrimmed", "  [  my section ]  \nk=v\n", "my section", "k", "v"},
        GetCase{"HeaderWithTrailingTextIsNoHeader", "[s] trailing\nk=v\n", "s", "k", ""},
        GetCase{"KeyUnderABrokenHeaderIsInTheTop", "[s] trailing\nk=v\n", "", "k", "v"},
        GetCase{"UnclosedHeaderIsNoHeader", "[s\nk=v\n", "", "k", "v"},
        GetCase{"EmptyHeaderIsNoHeader", "[]\nk=v\n", "", "k", "v"},
        GetCase{"KeyAndValueTrimmed", "[s]\n \t key \t = \t value \t\n", "s", "key", "value"},
        GetCase{"ValueKeepsLaterEquals", "[s]\nk=a=b\n", "s", "k", "a=b"},
        GetCase{"EmptyValue", "[s]\nk=\n", "s", "k", ""},
        GetCase{"CommentedLinesAreNoKeys", "[s]\n#k=1\n;k=2\n", "s", "k", ""},
        GetCase{"IndentedCommentIsNoKey", "[s]\n  # k=1\n", "s", "k", ""},
        GetCase{"KeysAreCaseSensitive", "[s]\nK=1\n", "s", "k", ""},
        GetCase{"SectionsAreCaseSensitive", "[S]\nk=1\n", "s", "k", ""},
        GetCase{"FirstOfARepeatedKey", "[s]\nk=1\nk=2\n", "s", "k", "1"},
        GetCase{"KeyInALaterBlockOfItsSection", "[s]\n[t]\nk=1\n[s]\nk=2\n", "s", "k", "2"},
        GetCase{"CrLfLineEnds", "[s]\r\nk = v\r\n", "s", "k", "v"},
        GetCase{"LastLineWithoutEnd", "[s]\nk=last line without end", "s", "k", "last line without end"},
        GetCase{"EmptyKey", "[s]\nno equals\n=orphan\n", "s", "", "orphan"}),
    [](const testing::TestParamInfo<GetCase>& info) { return std::string(info.param.name); });

TEST(IniLoad, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(from_text(c.text).lines, c.lines) << c.text;
}

TEST(IniLoad, MissingFileGivesNoLinesAndReplacesOldOnes) {
    TempFolder tmp;
    Ini ini(tmp.path / "absent.ini");
    ini.lines = {"stale"};
    ini.load();
    EXPECT_TRUE(ini.lines.empty());
    EXPECT_EQ(ini.get("", "stale"), "");
}

// [SECTION] changing

struct SetCase {
    const char* name;  // the case as the test runner reports it
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class IniSet : public testing::TestWithParam<SetCase> {};

TEST_P(IniSet, ChangesOrInsertsOneLineAndKeepsTheRest) {
    const SetCase& c = GetParam();
    Ini ini = from_text(c.before);
    ini.set(c.section, c.key, c.value);
    EXPECT_EQ(ini.text(), c.after) << c.before;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniSet,
    testing::Values(
        // The worked example, one call at a time on the same three lines.
        SetCase{"NewSection", "[game]\nrom=/a/b.zip\n\n", "video", "fullscreen", "1",
                "[game]\nrom=/a/b.zip\n\n[video]\nfullscreen=1\n"},
        SetCase{"ChangedValue", "[game]\nrom=/a/b.zip\n\n[video]\nfullscreen=1\n", "game", "rom", "/c.zip",
                "[game]\nrom=/c.zip\n\n[video]\nfullscreen=1\n"},
        // A new key joins its section's keys; the blank line stays before the next header.
        SetCase{"NewKeyAtTheSectionsEnd", "[game]\nrom=/c.zip\n\n[video]\nfullscreen=1\n", "game", "extra", "x",
                "[game]\nrom=/c.zip\nextra=x\n\n[video]\nfullscreen=1\n"},
        SetCase{"NewKeyBeforeBlankLines", "[a]\n\n\n[b]\n", "a", "k", "v", "[a]\nk=v\n\n\n[b]\n"},
        SetCase{"NewKeyAfterAComment", "[a]\nx=1\n; note\n\n", "a", "k", "v", "[a]\nx=1\n; note\nk=v\n\n"},
        // Replacing drops the old spacing of that line only.
        SetCase{"ReplacedLineLosesItsSpacing", "; c\n[s]\n  k  =  old  \n  other = 1 \n", "s", "k", "new",
                "; c\n[s]\nk=new\n  other = 1 \n"},
        SetCase{"FirstOfARepeatedKey", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        // A commented-out key gets a real line after it.
        SetCase{"CommentedKeyGetsARealLine", "[s]\n# k=1\n", "s", "k", "2", "[s]\n# k=1\nk=2\n"},
        // New sections: an empty line before the header unless the file ends with one.
        SetCase{"NewSectionAfterALineWithoutEnd", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n\n[b]\nk=v\n"},
        SetCase{"NewSectionInAnEmptyFile", "", "b", "k", "v", "[b]\nk=v\n"},
        SetCase{"TopKeyInAnEmptyFile", "", "", "k", "v", "[]\nk=v\n"},
        SetCase{"TopKeyBeforeTheFirstHeader", "k=1\n[s]\n", "", "j", "2", "k=1\nj=2\n[s]\n"},
        // An empty section followed by another header.
        SetCase{"KeyInAnEmptySection", "[a]\n[b]\nx=1\n", "a", "k", "v", "[a]\nk=v\n[b]\nx=1\n"},
        // The last block of a repeated section takes the new key; malformed lines count.
        SetCase{"LastBlockOfARepeatedSection", "[a]\nx=1\n[b]\n[a]\nbroken\n[c]\n", "a", "k", "v",
                "[a]\nx=1\n[b]\n[a]\nbroken\nk=v\n[c]\n"},
        SetCase{"LastEmptyBlockOfARepeatedSection", "[a]\n[b]\n[a]\n[c]\n", "a", "k", "v", "[a]\n[b]\n[a]\nk=v\n[c]\n"},
        SetCase{"EmptyValue", "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// [SECTION] files

TEST(IniFile, UntouchedFileRoundTripsByteForByte) {
    TempFolder tmp;
    std::string original = read_bytes(fixture("keeps_everything.ini"));
    ASSERT_FALSE(original.empty());
    write_bytes(tmp.path / "launcher.ini", original);
    Ini ini(tmp.path / "launcher.ini");
    ini.load();
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(tmp.path / "launcher.ini"), original);
}

TEST(IniFile, ChangesKeepEveryOtherLine) {
    TempFolder tmp;
    fs::copy_file(fixture("keeps_everything.ini"), tmp.path / "launcher.ini");
    Ini ini(tmp.path / "launcher.ini");
    ini.load();
    EXPECT_EQ(ini.get("", "top"), "level");
    EXPECT_EQ(ini.get("launcher", "theme"), "dark");
    EXPECT_EQ(ini.get("launcher", "preset_chosen"), "");
    EXPECT_EQ(ini.get("game", "rom"), "/old/quorvex.zip   ; not a comment");
    EXPECT_EQ(ini.get("audio", "x"), "a=b");

    ini.set("launcher", "preset_chosen", "1");
    ini.set("game", "rom", "/new/quorvex.zip");
    ini.set("game", "added", "yes");
    ini.set("video", "fullscreen", "1");
    ini.set("steam", "added", "1");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(tmp.path / "launcher.ini"),
              read_bytes(fixture("keeps_everything.expected.ini")));
}

TEST(IniFile, CarriageReturnsReadAsPlainLinesAndAreNotWrittenBack) {
    TempFolder tmp;
    fs::copy_file(fixture("crlf.ini"), tmp.path / "settings.ini");
    Ini ini(tmp.path / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.get("features", "preset"), "custom");
    EXPECT_EQ(ini.get("features", "widescreen"), "1");
    EXPECT_EQ(ini.get("keyboard1", "up"), "Up");
    ini.set("features", "preset", "enhanced");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(tmp.path / "settings.ini"), read_bytes(fixture("crlf.expected.ini")));
}

TEST(IniFile, SaveCreatesMissingFolders) {
    TempFolder tmp;
    Ini ini(tmp.path / "a" / "b" / "launcher.ini");
    ini.set("launcher", "preset_chosen", "1");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(tmp.path / "a" / "b" / "launcher.ini"), "[launcher]\npreset_chosen=1\n");
}

TEST(IniFile, SaveKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempFolder tmp;
    fs::path file = tmp.path / "settings.ini";
    write_bytes(file, "[s]\nk=1\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Ini ini(file);
    ini.load();
    ini.set("s", "k", "2");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(file), "[s]\nk=2\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

TEST(IniFile, SaveThroughSymbolicLinksKeepsTheLinks) {
    TempFolder tmp;
    fs::create_directories(tmp.path / "real");
    write_bytes(tmp.path / "real" / "settings.ini", "[s]\nk=1\n");
    fs::create_symlink("real/settings.ini", tmp.path / "middle.ini");  // relative target
    fs::create_symlink(tmp.path / "middle.ini", tmp.path / "settings.ini");
    Ini ini(tmp.path / "settings.ini");
    ini.load();
    EXPECT_EQ(ini.get("s", "k"), "1");
    ini.set("s", "k", "2");
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(fs::is_symlink(tmp.path / "settings.ini"));
    EXPECT_TRUE(fs::is_symlink(tmp.path / "middle.ini"));
    EXPECT_EQ(read_bytes(tmp.path / "real" / "settings.ini"), "[s]\nk=2\n");
}

TEST(IniFile, SaveThroughDanglingLinkCreatesTheTarget) {
    TempFolder tmp;
    fs::create_symlink(tmp.path / "elsewhere" / "launcher.ini", tmp.path / "launcher.ini");
    Ini ini(tmp.path / "launcher.ini");
    ini.set("a", "b", "c");
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(fs::is_symlink(tmp.path / "launcher.ini"));
    EXPECT_EQ(read_bytes(tmp.path / "elsewhere" / "launcher.ini"), "[a]\nb=c\n");
}

TEST(IniFile, SaveFailsWhenTheFolderCannotBeMade) {
    TempFolder tmp;
    write_bytes(tmp.path / "file", "x");
    Ini ini(tmp.path / "file" / "launcher.ini");
    ini.set("a", "b", "c");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ini.get("a", "b"), "c");  // the lines keep the new value for the run
}

TEST(IniFile, SaveOverAFolderFailsAndLeavesIt) {
    TempFolder tmp;
    fs::create_directories(tmp.path / "launcher.ini" / "inside");
    Ini ini(tmp.path / "launcher.ini");
    ini.set("a", "b", "c");
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(fs::is_directory(tmp.path / "launcher.ini" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

// A full disk in miniature: the file-size limit makes the write fail part-way. Writing in
// place would have truncated the old file by then.
TEST(IniFile, FailedWriteLeavesTheOldFileIntact) {
    TempFolder tmp;
    fs::path file = tmp.path / "settings.ini";
    std::string old_content = "; hand-made\n[features]\npreset=custom\nwidescreen=1\n";
    write_bytes(file, old_content);

    Ini ini(file);
    ini.load();
    ini.set("features", "notes", std::string(4096, 'x'));

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = ini.save();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(file), old_content);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

// [SECTION] hostile files

// Only a regular file of sane size is read; anything else loads as no lines at once, without
// an exception, a wait for a FIFO's writer or an endless read.
TEST(IniFile, LoadReadsOnlyRegularFilesAndNeverWaits) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a file above the cap",
         [](const fs::path& p) {
             write_bytes(p, "[features]\npreset=pure\n");
             ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(Ini::kMaxFileSize) + 1), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path file = tmp.path / "settings.ini";
        c.make(file);
        ChildOutcome outcome = run_with_deadline(
            [&] {
                Ini ini(file);
                ini.lines = {"stale"};
                ini.load();
                return std::to_string(ini.lines.size());
            },
            5000);
        ASSERT_TRUE(outcome.finished) << "load did not end normally within 5 s";
        EXPECT_EQ(outcome.output, "0");
    }
}

TEST(IniFile, ByteOrderMarkIsReadPastAndWrittenBack) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini";
    write_bytes(file, "\xEF\xBB\xBF[features]\r\npreset=pure\r\n");
    Ini ini(file);
    ini.load();
    EXPECT_TRUE(ini.byte_order_mark);
    EXPECT_EQ(ini.lines.front(), "[features]");
    EXPECT_EQ(ini.get("features", "preset"), "pure");
    ini.set("features", "preset", "custom");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_bytes(file), "\xEF\xBB\xBF[features]\npreset=custom\n");

    // Only a mark at the very start is one.
    Ini later = from_text("[a]\n\xEF\xBB\xBF[b]\nk=v\n");
    EXPECT_FALSE(later.byte_order_mark);
    EXPECT_EQ(later.get("b", "k"), "");
}

// Saving as someone else than the file's owner, or beside links, must not change who owns the
// file, what its other links see or whether it was meant to be written at all. The save runs
// in a child as the unprivileged user "nobody" when the tests run as root (and as the tester
// otherwise, where the cases that need a second user cannot run: the test then reports itself
// skipped, naming them, rather than passing).
TEST(IniFile, SaveKeepsTheFileWhatItIsToItsUser) {
    const bool root = geteuid() == 0;
    const uid_t saver = root ? 65534 : geteuid();
    const gid_t saver_group = root ? 65534 : getegid();
    const std::string old_text = "[s]\nk=1\n", new_text = "[s]\nk=2\n";
    struct Case {
        const char* what;
        bool needs_root;
        // Makes the folder (mode) and the file in it; gives nothing back.
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        bool saved;
        bool replaced;  // a new inode (the atomic replace) rather than the old file rewritten
    };
    auto own = [&](const fs::path& p, mode_t mode) {
        ASSERT_EQ(lchown(p.c_str(), saver, saver_group), 0);
        if (!fs::is_symlink(p)) {
            ASSERT_EQ(chmod(p.c_str(), mode), 0);
        }
    };
    const std::vector<Case> cases = {
        {"a plain file in a writable folder is replaced whole", false,
         [&](const fs::path& d, const fs::path& f) { own(d, 0755); write_bytes(f, old_text); own(f, 0644); },
         true, true},
        {"a writable file in a folder that is not is written in place", false,
         [&](const fs::path& d, const fs::path& f) { write_bytes(f, old_text); own(f, 0644); own(d, 0555); },
         true, false},
        {"a write-protected file is refused and left as it is", false,
         [&](const fs::path& d, const fs::path& f) { own(d, 0755); write_bytes(f, old_text); own(f, 0444); },
         false, false},
        {"a symbolic-link loop is refused and stays", false,
         [&](const fs::path& d, const fs::path& f) {
             own(d, 0755);
             fs::create_symlink(d / "loop.ini", f);
             fs::create_symlink(f, d / "loop.ini");
         },
         false, false},
        {"another user's file keeps its owner", true,
         [&](const fs::path& d, const fs::path& f) {
             ASSERT_EQ(chmod(d.c_str(), 0777), 0);
             write_bytes(f, old_text);
             ASSERT_EQ(chmod(f.c_str(), 0666), 0);
         },
         true, false},
        {"a file with a second hard link is written in place", false,
         [&](const fs::path& d, const fs::path& f) {
             own(d, 0755);
             write_bytes(f, old_text);
             own(f, 0644);
             fs::create_hard_link(f, d / "other.ini");
         },
         true, false},
        {"a FIFO is refused without waiting", false,
         [&](const fs::path& d, const fs::path& f) {
             own(d, 0755);
             ASSERT_EQ(mkfifo(f.c_str(), 0666), 0);
         },
         false, false},
    };
    std::string not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root) {
            not_run += std::string(not_run.empty() ? "" : "; ") + c.what;
            continue;
        }
        TempFolder tmp;
        ASSERT_EQ(chmod(tmp.path.c_str(), 0755), 0);
        const fs::path folder = tmp.path / "data", file = folder / "settings.ini";
        fs::create_directories(folder);
        c.make(folder, file);
        struct stat before {};
        const bool existed = lstat(file.c_str(), &before) == 0;
        ChildOutcome outcome = run_with_deadline(
            [&] {
                if (root && (setgid(saver_group) != 0 || setuid(saver) != 0)) return std::string("no user");
                Ini ini(file);
                ini.load_text(new_text);
                return std::string(ini.save() ? "saved" : "refused");
            },
            5000);
        chmod(folder.c_str(), 0755);  // let the temporary folder be removed
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.output, c.saved ? "saved" : "refused");
        struct stat after {};
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        ASSERT_TRUE(existed);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(read_bytes(file), c.saved ? new_text : old_text);
        }
        if (fs::exists(folder / "other.ini")) {
            EXPECT_EQ(read_bytes(folder / "other.ini"), new_text);
        }
        for (const auto& entry : fs::directory_iterator(folder))  // no temporary left behind
            EXPECT_TRUE(entry.path().filename() == "settings.ini" || entry.path().filename() == "loop.ini" ||
                        entry.path().filename() == "other.ini")
                << entry.path();
    }
    if (!not_run.empty())
        GTEST_SKIP() << "needs root to make a file of another user's, so not run: " << not_run
                     << " (CI runs the tests as root)";
}

// Values that read back exactly after a save and a load may be stored; the rest not.
TEST(IniValues, OnlyValuesThatSurviveASaveDoSo) {
    const struct {
        const char* value;
        bool survives;
    } cases[] = {
        {"/home/me/roms/quorvex.zip", true},
        {"/home/me/my roms/a=b;c#d.zip", true},
        {"/mid\rdle/x.zip", true},
        {"", true},
        {"/a/set.zip ", false},
        {" /a/set.zip", false},
        {"/a/set.zip\t", false},
        {"/a/set.zip\r", false},
        {"/a/line\nbreak.zip", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zephr::value_survives_save("game", "rom", c.value), c.survives) << ::testing::PrintToString(c.value);
}
