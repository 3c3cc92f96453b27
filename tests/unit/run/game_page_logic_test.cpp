// SPDX-License-Identifier: MIT
// The Game page's window-free rules: the chooser's listing and order, the display options'
// requirement chains, and cutting a text at the front on character boundaries.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "run/chooser_listing.h"
#include "settings/ini.h"
#include "shell/text_fit.h"
#include "unit/test_files.h"

namespace {

namespace fs = std::filesystem;
using zephr::ChooserEntry;

struct Folder : TempFolder {
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    void folder(const std::string& name) const { fs::create_directories(path / name); }
};

std::vector<std::string> shown(const fs::path& folder, const char* pattern) {
    auto entries = zephr::list_chooser_entries(folder, zephr::chooser_patterns(pattern));
    zephr::sort_chooser_entries(entries);
    std::vector<std::string> names;
    for (const ChooserEntry& e : entries) names.push_back(e.name + (e.is_dir ? "/" : ""));
    return names;
}

TEST(ChooserListing, ShowsFoldersAndMatchingFilesOnlyInOrder) {
    Folder f;
    for (const char* name : {"b.zip", "A.zip", "c.zip", "GAME.ZIP", "game.zip.bak", "zip", "notes.txt",
                             ".hidden.zip", "archive.Zip", "dot."})
        f.file(name);
    for (const char* name : {"roms", "Backup", ".config", "z.zip"}) f.folder(name);
    fs::create_directory_symlink(f.path / "roms", f.path / "linked");
    fs::create_symlink(f.path / "b.zip", f.path / "link.zip");
    fs::create_symlink(f.path / "missing.zip", f.path / "dangling.zip");  // a file by its name

    EXPECT_EQ(shown(f.path, "zip"),
              (std::vector<std::string>{"Backup/", "linked/", "roms/", "z.zip/", "A.zip", "archive.Zip",
                                        "b.zip", "c.zip", "dangling.zip", "GAME.ZIP", "link.zip"}));
}

TEST(ChooserListing, FilterPatternsAreCaseFreeAndStarOrNullAcceptsEveryFile) {
    Folder f;
    for (const char* name : {"a.ZIP", "b.7z", "c.txt", "plain"}) f.file(name);
    EXPECT_EQ(shown(f.path, "zip;7Z"), (std::vector<std::string>{"a.ZIP", "b.7z"}));
    EXPECT_EQ(shown(f.path, "txt;*"), (std::vector<std::string>{"a.ZIP", "b.7z", "c.txt", "plain"}));
    EXPECT_EQ(shown(f.path, nullptr), (std::vector<std::string>{"a.ZIP", "b.7z", "c.txt", "plain"}));
}

TEST(ChooserListing, AFolderThatCannotBeListedIsEmpty) {
    Folder f;
    f.file("file.zip");
    EXPECT_TRUE(shown(f.path / "gone", "zip").empty());
    EXPECT_TRUE(shown(f.path / "file.zip", "zip").empty());
}

TEST(ChooserListing, SortsByLowerCaseBytesWithPrefixesFirst) {
    std::vector<ChooserEntry> entries = {{"c", false}, {"b", false}, {"A", false}, {"ab", false},
                                         {"a_", false}, {"Zeta", true}, {"alpha", true}};
    zephr::sort_chooser_entries(entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // '_' (0x5f) sorts before 'b' (0x62) once "A" and "a" compare equal.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Zeta", "A", "a_", "ab", "b", "c"}));
}

// A name with a line break or another control character would be drawn over the next row:
// the label shows a placeholder for each, and the name itself stays as it is.
TEST(ChooserListing, LabelsShowControlCharactersAsAPlaceholder) {
    const std::string mark = "\xEF\xBF\xBD";
    const struct {
        std::string name;
        bool is_dir;
        std::string label;
    } cases[] = {
        {"quorvex.zip", false, "quorvex.zip"},
        {"roms", true, "roms/"},
        {"two\nlines.zip", false, "two" + mark + "lines.zip"},
        {"tab\there\r", true, "tab" + mark + "here" + mark + "/"},
        {std::string("nul\0x", 5) + "\x1b[2J\x7f", false, "nul" + mark + "x" + mark + "[2J" + mark},
        {"caf\xC3\xA9 \xE2\x80\xA6.zip", false, "caf\xC3\xA9 \xE2\x80\xA6.zip"},
        {std::string(255, '\n'), true, [&] { std::string s; for (int i = 0; i < 255; ++i) s += mark; return s + "/"; }()},
    };
    for (const auto& c : cases) {
        char label[1024];
        zephr::chooser_label(zephr::ChooserEntry{c.name, c.is_dir}, label, sizeof label);
        EXPECT_EQ(std::string(label), c.label) << ::testing::PrintToString(c.name);
    }
    char small[6];
    zephr::chooser_label(zephr::ChooserEntry{"abcdefgh", false}, small, sizeof small);
    EXPECT_STREQ(small, "abcde");
}

// Takes from `listing` as the chooser does, each time its reader says there is something,
// until it is done; returns the sizes seen after each take.
std::vector<size_t> take_all(zephr::ChooserListing& listing, std::mutex& m, std::condition_variable& cv,
                             int& wakes) {
    std::vector<size_t> sizes;
    int seen = 0;
    while (!listing.done()) {
        bool ordered = false;
        if (listing.take(ordered)) {
            sizes.push_back(listing.size());
            continue;
        }
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return wakes > seen; });
        seen = wakes;
    }
    return sizes;
}

// The chooser's reader: batches of at most kBatch entries, one handed over per take, then the
// same entries as the plain listing in the same order; a dropped listing lets its reader go,
// and the next folder is read in full.
TEST(ChooserListing, ReadsInBatchesBesideTheCallerAndSortsAtTheEnd) {
    Folder f;
    const size_t files = 2 * zephr::ChooserListing::kBatch + 17;
    char name[32];
    for (size_t i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "Set %05zu.zip", (i * 7919) % files);
        f.file(name);
    }
    for (const char* name : {"notes.txt", ".hidden.zip"}) f.file(name);
    for (const char* name : {"b-folder", "A-folder"}) f.folder(name);
    fs::create_directory_symlink(f.path / "b-folder", f.path / "linked");
    Folder small;
    small.file("one.zip");

    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    auto wake = [&] {
        std::lock_guard<std::mutex> lock(m);
        ++wakes;
        cv.notify_all();
    };
    const auto patterns = zephr::chooser_patterns("zip");
    zephr::ChooserListing listing;
    listing.start(f.path, patterns, wake);
    const std::vector<size_t> sizes = take_all(listing, m, cv, wakes);
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 1; i < sizes.size(); ++i)
        EXPECT_LE(sizes[i] - sizes[i - 1], zephr::ChooserListing::kBatch) << "take " << i;
    EXPECT_GE(sizes.size(), 3u);
    std::vector<std::string> names;
    for (size_t i = 0; i < listing.size(); ++i) names.push_back(listing[i].name + (listing[i].is_dir ? "/" : ""));
    EXPECT_EQ(names, shown(f.path, "zip"));
    EXPECT_EQ(listing.index_of(&listing[5]), 5);

    // Dropped after one batch: nothing is left, and the reader waiting on the next is let go.
    listing.start(f.path, patterns, wake);
    bool ordered = false;
    {
        std::unique_lock<std::mutex> lock(m);
        const int before = wakes;
        lock.unlock();
        while (!listing.take(ordered)) {
            lock.lock();
            cv.wait(lock, [&] { return wakes > before; });
            lock.unlock();
        }
    }
    EXPECT_EQ(listing.size(), zephr::ChooserListing::kBatch);
    listing.start(small.path, patterns, wake);
    EXPECT_EQ(listing.size(), 0u);
    take_all(listing, m, cv, wakes);
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "one.zip");
    listing.drop();
    EXPECT_TRUE(listing.done());
    EXPECT_EQ(listing.size(), 0u);
}

TEST(ChooserFolder, NormalisesAndKnowsItsWayUp) {
    struct Case {
        const char* in;
        const char* folder;
        bool has_parent;
    } cases[] = {
        {"/", "/", false},
        {"/home/user/", "/home/user", true},
        {"/home/user/roms/../games/./", "/home/user/games", true},
        {"/home", "/home", true},
        {"//", "/", false},
    };
    for (const Case& c : cases) {
        const fs::path folder = zephr::chooser_folder_path(c.in);
        EXPECT_EQ(folder, fs::path(c.folder)) << c.in;
        EXPECT_EQ(zephr::chooser_has_parent(folder), c.has_parent) << c.in;
    }
    EXPECT_EQ(zephr::chooser_folder_path("/home/user").parent_path(), fs::path("/home"));
}

// One unit per character, so results are easy to read; "…" is one character too.
float characters(std::string_view s) {
    float n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Bytes count too: a cut inside a character would change the width and break the UTF-8.
float bytes(std::string_view s) { return static_cast<float>(s.size()); }

TEST(EllipsizeFront, KeepsTheEndAndCutsOnlyBetweenCharacters) {
    struct Case {
        const char* text;
        float max;
        zephr::MeasureText measure;
        const char* expected;
    } cases[] = {
        {"/home/user/quorvex.zip", 40, characters, "/home/user/quorvex.zip"},
        {"/home/user/quorvex.zip", 22, characters, "/home/user/quorvex.zip"},
        {"/home/user/quorvex.zip", 12, characters, "\xE2\x80\xA6quorvex.zip"},
        {"/home/user/quorvex.zip", 1, characters, "\xE2\x80\xA6"},
        {"/home/user/quorvex.zip", 0, characters, "\xE2\x80\xA6"},
        {"/sp\xC3\xA4t/\xC3\xBC\xC3\xBC.zip", 8, characters, "\xE2\x80\xA6/\xC3\xBC\xC3\xBC.zip"},
        // 9 bytes allow "…" (3) and 6 more: "ü.zip" is exactly 6, "üü.zip" would need 8.
        {"/sp\xC3\xA4t/\xC3\xBC\xC3\xBC.zip", 9, bytes, "\xE2\x80\xA6\xC3\xBC.zip"},
        // 10 bytes: a tail of 7 would start inside the second-to-last "ü"; the cut moves on.
        {"/sp\xC3\xA4t/\xC3\xBC\xC3\xBC.zip", 10, bytes, "\xE2\x80\xA6\xC3\xBC.zip"},
        {"\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", 7, bytes, "\xE2\x80\xA6\xF0\x9F\x8E\xAE"},
        {"\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", 6, bytes, "\xE2\x80\xA6"},
        {"", 0, characters, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zephr::ellipsize_front(c.text, c.max, c.measure), c.expected)
            << c.text << " in " << c.max;
}

TEST(EllipsizeFront, MatchesAWalkFromTheFrontForEveryWidth) {
    // The cut is searched by halving; a plain walk over character starts is the reference.
    const std::string text = "/m\xC3\xA9" "dia/\xE6\x97\xA5\xE6\x9C\xAC/r\xC3\xB6m/quorvex \xF0\x9F\x8E\xAE.zip";
    // The per-frame form fits into one buffer kept across calls: nothing of an earlier,
    // longer result may remain.
    std::string kept = "an earlier and much longer text than any of the results below";
    for (float max = 0; max <= bytes(text) + 1; ++max) {
        std::string expected;
        if (bytes(text) <= max) {
            expected = text;
        } else {
            expected = "\xE2\x80\xA6";
            for (size_t p = 1; p < text.size(); ++p) {
                if ((static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) continue;
                if (3 + text.size() - p <= max) {
                    expected += text.substr(p);
                    break;
                }
            }
        }
        EXPECT_EQ(zephr::ellipsize_front(text, max, bytes), expected) << max;
        zephr::ellipsize_front_into(text, max, bytes, kept);
        EXPECT_EQ(kept, expected) << max;
    }
}

}  // namespace
