// SPDX-License-Identifier: MIT
// The zip reader against well-formed and hostile archives. Hostile archives are made from a
// small good one by changing one field, so each case names exactly what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "profile/zip_reader.h"
#include "rom_set_maker.h"
#include "unit/test_files.h"

namespace zephr {
namespace {

using Zip = std::vector<uint8_t>;

void set16(Zip& z, size_t at, uint32_t v) {
    z[at] = static_cast<uint8_t>(v);
    z[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(Zip& z, size_t at, uint32_t v) {
    set16(z, at, v & 0xFFFF);
    set16(z, at + 2, v >> 16);
}
uint32_t get32(const Zip& z, size_t at) {
    return z[at] | z[at + 1] << 8 | z[at + 2] << 16 | static_cast<uint32_t>(z[at + 3]) << 24;
}
uint16_t get16(const Zip& z, size_t at) {
    return static_cast<uint16_t>(z[at] | z[at + 1] << 8);
}
size_t end_record(const Zip& z) { return z.size() - 22; }  // the sample zips have no comment
size_t central(const Zip& z, int index) {
    size_t p = get32(z, end_record(z) + 16);
    for (int i = 0; i < index; ++i) p += 46 + get16(z, p + 28) + get16(z, p + 30) + get16(z, p + 32);
    return p;
}

std::vector<uint8_t> content(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>((i * i / 7) ^ seed ^ (i % 13 ? 0 : i));
    return v;
}

// Two members: "dir/alpha.bin" deflated and "beta.bin" stored.
struct Sample {
    std::vector<uint8_t> alpha = content(5000, 1), beta = content(700, 2);
    ZipWriteEntry a = pack_member("dir/alpha.bin", alpha.data(), alpha.size());
    ZipWriteEntry b = pack_member("beta.bin", beta.data(), beta.size(), false);
    Zip zip() const { return build_zip({a, b}); }
};

// The streaming scan must give read_member's outcome and message, the size of what it reads
// and its first bytes. Returns read_member's outcome.
bool scan_agrees(const RomSource& source, const RomEntry& entry, uint64_t limit = kMaxMemberSize) {
    Bytes data;
    std::string read_error, scan_error;
    const bool read = read_member(source, entry, data, read_error, limit);
    uint8_t head[16] = {};
    MemberScan scan;
    scan.head = head;
    scan.head_capacity = sizeof head;
    const bool scanned = scan_member(source, entry, scan, scan_error, limit);
    EXPECT_EQ(scanned, read) << entry.name;
    if (read && scanned) {
        EXPECT_EQ(scan.size, data.size()) << entry.name;
        EXPECT_EQ(0, std::memcmp(head, data.data(), std::min(sizeof head, data.size()))) << entry.name;
    } else {
        EXPECT_EQ(scan_error, read_error) << entry.name;
    }
    return read;
}

std::string write(const TempFolder& t, const std::string& name, const Zip& z) {
    std::string path = t.str() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(z.data()),
                                                static_cast<std::streamsize>(z.size()));
    return path;
}

TEST(ZipReader, FindsMembersByCrcUnderAnyNameAndByBaseNameWithoutOne) {
    TempFolder t;
    Sample s;
    RomSource source;
    source.archives.resize(1);
    ASSERT_TRUE(open_zip(source.archives[0], write(t, "a.zip", s.zip())));
    ASSERT_EQ(source.archives[0].entries.size(), 2u);
    EXPECT_EQ(source.archives[0].entries[0].name, "dir/alpha.bin");

    Bytes data;
    std::string error;
    ASSERT_TRUE(read_member(source, {"whatever", s.a.crc}, data, error)) << error;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), s.alpha.begin(), s.alpha.end()));
    ASSERT_TRUE(read_member(source, {"alpha.bin", 0}, data, error)) << error;
    EXPECT_EQ(data.size(), s.alpha.size());
    ASSERT_TRUE(read_member(source, {"beta.bin", s.b.crc}, data, error)) << error;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), s.beta.begin(), s.beta.end()));

    EXPECT_FALSE(read_member(source, {"Beta.bin", 0}, data, error));  // names are case-sensitive
    EXPECT_EQ(error, "the set has no Beta.bin (it may be in the parent set's zip, which should be "
                     "beside this one)");
    EXPECT_TRUE(data.empty());

    for (const RomEntry& e : std::vector<RomEntry>{{"whatever", s.a.crc}, {"alpha.bin", 0},
                                                   {"beta.bin", s.b.crc}, {"Beta.bin", 0}})
        scan_agrees(source, e);
    EXPECT_FALSE(scan_agrees(source, {"beta.bin", 0}, s.beta.size() - 1));  // over the limit
}

TEST(ZipReader, TheFirstArchiveWithTheCrcWinsEvenWhenItsCopyIsDamaged) {
    TempFolder t;
    Sample s;
    Zip damaged = s.zip();
    damaged[30 + s.a.name.size() + 10] ^= 0xFF;  // inside alpha's deflated data
    RomSource source;
    source.archives.resize(2);
    ASSERT_TRUE(open_zip(source.archives[0], write(t, "first.zip", damaged)));
    ASSERT_TRUE(open_zip(source.archives[1], write(t, "second.zip", s.zip())));
    Bytes data;
    std::string error;
    EXPECT_FALSE(read_member(source, {"alpha.bin", s.a.crc}, data, error));
    EXPECT_EQ(error, "could not unpack dir/alpha.bin from " + t.str() + "/first.zip");
    scan_agrees(source, {"alpha.bin", s.a.crc});
}

TEST(ZipReader, LooseFiles) {
    TempFolder t;
    Sample s;
    write(t, "beta.bin", Zip(s.beta.begin(), s.beta.end()));
    std::filesystem::create_directory(t.path / "folder.bin");
    RomSource source;
    source.folder = t.str();
    Bytes data;
    std::string error;
    EXPECT_TRUE(read_member(source, {"beta.bin", s.b.crc}, data, error)) << error;
    EXPECT_EQ(data.size(), s.beta.size());
    EXPECT_TRUE(read_member(source, {"beta.bin", 0}, data, error));

    EXPECT_FALSE(read_member(source, {"gamma.bin", 0}, data, error));
    EXPECT_EQ(error, "missing file: " + t.str() + "/gamma.bin");

    EXPECT_FALSE(read_member(source, {"beta.bin", 0x12345678}, data, error));
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "beta.bin is not the file this port is made from (CRC32 %08x, expected 12345678)",
                  s.b.crc);
    EXPECT_EQ(error, expected);

    // A folder where a file should be is refused, whatever size the file system reports for it.
    EXPECT_FALSE(read_member(source, {"folder.bin", 0x12345678}, data, error));

    // A long name keeps the whole sentence.
    std::string long_name(200, 'n');
    write(t, long_name, Zip{1, 2, 3});
    EXPECT_FALSE(read_member(source, {long_name, 1}, data, error));
    EXPECT_EQ(error, long_name + " is not the file this port is made from (CRC32 55bc801d, expected 00000001)");

    for (const RomEntry& e : std::vector<RomEntry>{{"beta.bin", s.b.crc}, {"beta.bin", 0},
                                                   {"gamma.bin", 0}, {"beta.bin", 0x12345678},
                                                   {"folder.bin", 0x12345678}, {long_name, 1}})
        scan_agrees(source, e);
    EXPECT_FALSE(scan_agrees(source, {"beta.bin", 0}, s.beta.size() - 1));  // over the limit
}

struct HostileCase {
    const char* what;
    std::function<void(Zip&, const Sample&)> damage;
    int member;  // 0 alpha, 1 beta
};

// Each damage leaves the directory readable; the member must then be refused with the
// reader's message, without crashing and without allocating what the damage declares.
TEST(ZipReader, RefusesHostileMembers) {
    const std::vector<HostileCase> cases = {
        {"declared size one more", [](Zip& z, const Sample& s) { set32(z, central(z, 0) + 24, s.a.size + 1); }, 0},
        {"declared size one less", [](Zip& z, const Sample& s) { set32(z, central(z, 0) + 24, s.a.size - 1); }, 0},
        {"declared size 0", [](Zip& z, const Sample&) { set32(z, central(z, 0) + 24, 0); }, 0},
        {"declared size 4 GiB", [](Zip& z, const Sample&) { set32(z, central(z, 0) + 24, 0xFFFFFFFF); }, 0},
        {"declared size beyond any deflate stream",
         [](Zip& z, const Sample& s) {
             set32(z, central(z, 0) + 24, static_cast<uint32_t>(s.a.stored.size() * 1032 + 1));
         }, 0},
        {"compressed size past the end of the file",
         [](Zip& z, const Sample&) { set32(z, central(z, 0) + 20, static_cast<uint32_t>(z.size())); }, 0},
        {"compressed size 4 GiB", [](Zip& z, const Sample&) { set32(z, central(z, 0) + 20, 0xFFFFFFFF); }, 0},
        {"local header past the end", [](Zip& z, const Sample&) { set32(z, central(z, 0) + 42, 0xFFFFFFF0); }, 0},
        {"truncated local header",
         [](Zip& z, const Sample&) { set32(z, central(z, 0) + 42, static_cast<uint32_t>(z.size() - 10)); }, 0},
        {"local header without its signature", [](Zip& z, const Sample&) { z[0] = 'X'; }, 0},
        {"local name length past the end", [](Zip& z, const Sample&) { set16(z, 26, 0xFFFF); }, 0},
        {"local extra length past the end", [](Zip& z, const Sample&) { set16(z, 28, 0xFFFF); }, 0},
        {"method 12", [](Zip& z, const Sample&) { set16(z, central(z, 0) + 10, 12); }, 0},
        {"stored member whose two sizes differ",
         [](Zip& z, const Sample& s) { set32(z, central(z, 1) + 24, s.b.size + 1); }, 1},
        {"stored member of 4 GiB",
         [](Zip& z, const Sample&) { set32(z, central(z, 1) + 24, 0xFFFFFFFF); set32(z, central(z, 1) + 20, 0xFFFFFFFF); }, 1},
        {"two entries sharing one local header",
         [](Zip& z, const Sample&) { set32(z, central(z, 1) + 42, 0); }, 1},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        Sample s;
        Zip z = s.zip();
        c.damage(z, s);
        RomSource source;
        source.archives.resize(1);
        std::string path = write(t, "hostile.zip", z);
        ASSERT_TRUE(open_zip(source.archives[0], path));
        const ZipWriteEntry& m = c.member == 0 ? s.a : s.b;
        Bytes data;
        std::string error;
        EXPECT_FALSE(read_member(source, {"x", m.crc}, data, error));
        EXPECT_EQ(error, "could not unpack " + m.name + " from " + path);
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(scan_agrees(source, {"x", m.crc}));
    }
}

TEST(ZipReader, RefusesADeclaredSizeAboveTheCapThatDeflateCouldReach) {
    // 300 MiB of zeros deflate to about 300 KiB, well inside the expansion limit: only the
    // size cap refuses it, before anything is allocated or inflated.
    TempFolder t;
    std::vector<uint8_t> zeros(1 << 20, 0);
    ZipWriteEntry e = pack_member("big", zeros.data(), zeros.size());
    e.size = 300u << 20;
    e.stored.resize(e.size / 1000, 0);
    RomSource source;
    source.archives.resize(1);
    std::string path = write(t, "big.zip", build_zip({e}));
    ASSERT_TRUE(open_zip(source.archives[0], path));
    Bytes data;
    std::string error;
    EXPECT_FALSE(read_member(source, {"big", 0}, data, error));
    EXPECT_EQ(error, "could not unpack big from " + path);
    EXPECT_FALSE(scan_agrees(source, {"big", 0}));
}

TEST(ZipReader, OpensDirectoriesOfEveryShape) {
    struct Case {
        const char* what;
        std::function<void(Zip&)> change;
        bool opens;
        size_t entries;
    };
    const std::vector<Case> cases = {
        {"as written", [](Zip&) {}, true, 2},
        {"end record announces more entries", [](Zip& z) { set16(z, end_record(z) + 10, 9); }, true, 2},
        {"end record announces fewer entries", [](Zip& z) { set16(z, end_record(z) + 10, 1); }, true, 1},
        {"end record announces none", [](Zip& z) { set16(z, end_record(z) + 10, 0); }, true, 0},
        {"directory past the end of the file",
         [](Zip& z) { set32(z, end_record(z) + 16, static_cast<uint32_t>(z.size())); }, false, 0},
        {"directory of 4 GiB", [](Zip& z) { set32(z, end_record(z) + 12, 0xFFFFFFFF); }, false, 0},
        {"central name length past the directory",
         [](Zip& z) { set16(z, central(z, 1) + 28, 0xFFFF); }, true, 1},
        {"central signature broken", [](Zip& z) { z[central(z, 1)] = 'X'; }, true, 1},
        {"no end record", [](Zip& z) { z[end_record(z)] = 'X'; }, false, 0},
        {"shorter than an end record", [](Zip& z) { z.resize(21); }, false, 0},
        {"longest comment",
         [](Zip& z) { set16(z, end_record(z) + 20, 0xFFFF); z.resize(z.size() + 0xFFFF, 'c'); }, true, 2},
        {"end record 65,558 bytes from the end", [](Zip& z) { z.resize(z.size() + 65536, 'c'); }, true, 2},
        {"end record one byte further", [](Zip& z) { z.resize(z.size() + 65537, 'c'); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        Zip z = Sample().zip();
        c.change(z);
        ZipArchive archive;
        std::string path = write(t, "z.zip", z);
        EXPECT_EQ(open_zip(archive, path), c.opens);
        EXPECT_EQ(archive.path, path);
        EXPECT_EQ(archive.entries.size(), c.entries);
    }
    ZipArchive missing;
    EXPECT_FALSE(open_zip(missing, "/nonexistent/z.zip"));
    EXPECT_EQ(missing.path, "/nonexistent/z.zip");
}

// The fuzzer's seeds and whatever it once found troublesome: every member of each must be
// handled calmly, a member read by its CRC32 must be exactly its declared size, and the
// streaming scan must agree with reading it whole.
TEST(ZipReader, FuzzFindingsStayFixed) {
    size_t inputs = 0;
    for (const auto& f : std::filesystem::directory_iterator(QUORVEX_ZIP_FIXTURES)) {
        if (f.path().filename().string().starts_with(".")) continue;
        ++inputs;
        SCOPED_TRACE(f.path().string());
        RomSource source;
        source.archives.resize(1);
        open_zip(source.archives[0], f.path().string());
        for (const ZipEntry& e : ZipArchive(source.archives[0]).entries) {
            Bytes data;
            std::string error;
            if (read_member(source, {e.name, e.crc}, data, error)) {
                if (e.crc != 0) {
                    EXPECT_EQ(data.size(), e.size) << e.name;
                }
            } else {
                EXPECT_FALSE(error.empty());
            }
            read_member(source, {e.name, 0}, data, error);
            scan_agrees(source, {e.name, e.crc});
            scan_agrees(source, {e.name, 0});
        }
    }
    EXPECT_GT(inputs, 0u) << "no fuzz inputs in " << QUORVEX_ZIP_FIXTURES;
}

}  // namespace
}  // namespace zephr
