// SPDX-License-Identifier: MIT
// The check against sets made to hurt it: files that block or never end, members forged to be
// huge, and a machine without the memory. Each runs in a child against a deadline, so a hang
// fails at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "profile/rom_check.h"
#include "profile/zip_reader.h"
#include "rom_set_maker.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace zephr {
namespace {

namespace fs = std::filesystem;

constexpr int kDeadlineMs = 5000;

std::string not_usable(const std::string& fault) {
    return "Not usable: " + fault +
           ". This port needs the set quorvex (Quorvex (USA 950321)), with its key file. Other "
           "versions and regions of the game will not work.";
}

std::string with_dir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{D}")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

void loose_set(const fs::path& dir) {
    std::string error;
    ASSERT_TRUE(write_rom_set(dir, "loose", error)) << error;
}

void fifo(const fs::path& p) {
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
}

void sparse_file(const fs::path& p, off_t size) {
    fs::remove(p);
    std::ofstream(p).close();
    ASSERT_EQ(truncate(p.c_str(), size), 0) << p;
}

struct HostileCase {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // makes the set in the folder; gives the chosen path
    std::string message;                                // {D} stands for the folder
};

// Nothing that is not a regular file is opened for reading: a FIFO would wait for a writer
// forever, a device would be read without end. They count as files that cannot be read.
TEST(HostileSet, FilesThatBlockOrNeverEndAreNotRead) {
    const std::vector<HostileCase> cases = {
        {"a loose member that is a FIFO",
         [](const fs::path& d) { loose_set(d); fifo(d / "qvxu.03"); return d.string(); },
         not_usable("{D}/qvxu.03 is not a regular file")},
        {"a loose member that links to a FIFO",
         [](const fs::path& d) {
             loose_set(d);
             fifo(d / ".pipe");
             fs::remove(d / "qvx.14m");
             fs::create_symlink(d / ".pipe", d / "qvx.14m");
             return d.string();
         },
         not_usable("{D}/qvx.14m is not a regular file")},
        {"a loose member that links to an endless device",
         [](const fs::path& d) {
             loose_set(d);
             fs::remove(d / "qvx.11m");
             fs::create_symlink("/dev/zero", d / "qvx.11m");
             return d.string();
         },
         not_usable("{D}/qvx.11m is not a regular file")},
        {"a FIFO named quorvex.zip in the chosen folder",
         [](const fs::path& d) { fifo(d / "quorvex.zip"); return d.string(); },
         not_usable("missing file: {D}/qvxu.03")},
        {"a FIFO chosen as the zip",
         [](const fs::path& d) { fifo(d / "set.zip"); return (d / "set.zip").string(); },
         not_usable("{D}/set.zip is not a zip file")},
        {"an endless device chosen as the zip",
         [](const fs::path& d) {
             fs::create_symlink("/dev/zero", d / "zero.zip");
             return (d / "zero.zip").string();
         },
         not_usable("{D}/zero.zip is not a zip file")},
        // Each fault is named for what it is, not taken for a missing or vanished file.
        {"a loose member that is a loop of symbolic links",
         [](const fs::path& d) {
             loose_set(d);
             fs::remove(d / "qvx.14m");
             fs::create_symlink(d / "qvx.14m", d / "qvx.14m");
             return d.string();
         },
         not_usable("{D}/qvx.14m is a loop of symbolic links")},
        {"a chosen path that is a loop of symbolic links",
         [](const fs::path& d) {
             fs::create_symlink(d / "b.zip", d / "a.zip");
             fs::create_symlink(d / "a.zip", d / "b.zip");
             return (d / "a.zip").string();
         },
         "Not usable: {D}/a.zip is a loop of symbolic links."},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        const std::string chosen = c.make(t.path);
        ChildOutcome outcome =
            run_with_deadline([&] { return check_rom_set(chosen).message; }, kDeadlineMs);
        ASSERT_TRUE(outcome.finished) << "the check did not end within " << kDeadlineMs << " ms";
        EXPECT_EQ(outcome.output, with_dir(c.message, t.str()));
    }
}

// Every member of the set, made of `size` zero bytes with its last four forged so that its
// CRC32 is the one the set's lists expect: a set that the CRCs cannot tell from the real one.
std::vector<std::pair<std::string, std::vector<uint8_t>>> forged_members(size_t size) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    for (const RomMember& m : reference_members()) {
        std::vector<uint8_t> data(size, 0);
        forge_crc(data.data(), data.size(), m.crc);
        members.emplace_back(m.name, std::move(data));
    }
    return members;
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The members of the real cap's attack shortened to 3 MiB, and the cap to 16 MiB: the set is
// refused at the member that goes over the cap, before anything is unpacked. With room for
// it, the same forged set loads, so it is the cap that refuses it.
TEST(HostileSet, ForgedMembersAboveTheSetsCapAreRefusedBeforeUnpacking) {
    const auto members = forged_members(3u << 20);
    struct Case {
        const char* what;
        bool zip;
        std::string message;
    } cases[] = {
        {"in a zip", true, "could not unpack qvx.16m from {D}/quorvex.zip"},
        {"as loose files", false, "{D}/qvx.16m is too large to be qvx.16m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        std::string chosen = t.str();
        if (c.zip) {
            std::vector<ZipWriteEntry> entries;
            for (const auto& [name, data] : members) entries.push_back(pack_member(name, data.data(), data.size()));
            write_bytes(t.path / "quorvex.zip", build_zip(entries));
            chosen = (t.path / "quorvex.zip").string();
        } else {
            for (const auto& [name, data] : members) write_bytes(t.path / name, data);
        }
        RomSetMembers set_members = quorvex_rom_set_members();
        set_members.max_unpacked = 16u << 20;  // program 9 MiB, key 3, qvx.14m 3, qvx.16m over
        RomImages images;
        std::string error;
        EXPECT_FALSE(load_rom_set(chosen, set_members, images, error));
        EXPECT_EQ(error, with_dir(c.message, t.str()));
        EXPECT_TRUE(images.graphics.empty() && images.program.empty());

        set_members.max_unpacked = 64u << 20;
        RomImages fits;
        EXPECT_TRUE(load_rom_set(chosen, set_members, fits, error)) << error;
    }
}

// The real cap against a huge loose member: it is not read, so the check ends at once and
// its memory stays small.
TEST(HostileSet, AHugeLooseMemberIsNotRead) {
    TempFolder t;
    loose_set(t.path);
    sparse_file(t.path / "qvx.14m", off_t{1} << 30);
    ChildOutcome outcome =
        run_with_deadline([&] { return check_rom_set(t.str()).message; }, kDeadlineMs);
    ASSERT_TRUE(outcome.finished) << "the check did not end within " << kDeadlineMs << " ms";
    EXPECT_EQ(outcome.output, not_usable(t.str() + "/qvx.14m is too large to be qvx.14m"));
    EXPECT_LT(outcome.peak_kib, 200 * 1024);
}

// With the address space limited, a member the machine cannot hold says so, instead of
// passing for a damaged or missing file.
TEST(HostileSet, RunningOutOfMemoryIsSaidSo) {
    TempFolder t;
    const size_t size = 64u << 20;
    {
        std::vector<uint8_t> zeros(size, 0);
        write_bytes(t.path / "big.zip", build_zip({pack_member("big.bin", zeros.data(), zeros.size())}));
    }
    fs::create_directories(t.path / "loose");
    sparse_file(t.path / "loose" / "big.bin", static_cast<off_t>(size));
    struct Case {
        const char* what;
        bool zip;
    } cases[] = {{"a zip member", true}, {"a loose file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RomSource source;
        if (c.zip) {
            source.archives.resize(1);
            ASSERT_TRUE(open_zip(source.archives[0], (t.path / "big.zip").string()));
        } else {
            source.folder = (t.path / "loose").string();
        }
        ChildOutcome outcome = run_with_deadline(
            [&] {
                long pages = 0;
                if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                    std::fclose(f);
                }
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max =
                    static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (24u << 20);
                if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
                Bytes data;
                std::string error;
                return read_member(source, {"big.bin", 0}, data, error) ? std::string("read") : error;
            },
            kDeadlineMs);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.output, "there is not enough memory to load the set");
    }
}

}  // namespace
}  // namespace zephr
