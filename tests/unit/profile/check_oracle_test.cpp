// The streaming check against the loader that builds the images: on every set the suite can
// make, it must reach the same verdict with the same message, and know the sizes and key the
// loader would have built.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "profile/rom_check.h"
#include "rom_set_maker.h"
#include "unit/test_files.h"

namespace zephr {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

// Returns whether the loader took the set.
bool verdicts_agree(const std::string& chosen, const RomSetMembers& set_members = quorvex_rom_set_members()) {
    SCOPED_TRACE(chosen);
    RomImages images;
    std::string load_error;
    const bool loaded = load_rom_set(chosen, set_members, images, load_error);
    RomSetLayout layout;
    std::string verify_error;
    const bool verified = verify_rom_set(chosen, set_members, layout, verify_error);
    EXPECT_EQ(verified, loaded);
    if (!loaded || !verified) {
        EXPECT_EQ(verify_error, load_error);
        return loaded;
    }
    EXPECT_EQ(layout.program_bytes, images.program.size());
    EXPECT_EQ(layout.program_bytes, images.decrypted_program.size());
    EXPECT_EQ(layout.graphics_bytes, images.graphics.size());
    EXPECT_EQ(layout.sound_program_bytes, images.sound_program.size());
    EXPECT_EQ(layout.samples_bytes, images.samples.size());
    EXPECT_EQ(layout.encrypted_end, images.encrypted_end);
    EXPECT_EQ(0, std::memcmp(&layout.key, &images.key, sizeof layout.key));
    return loaded;
}

// Every variant the set maker writes, chosen as its folder and as each file in it.
TEST(CheckOracle, AgreesOnEveryVariantOfTheSetMaker) {
    size_t usable = 0, refused = 0;
    for (const RomSetVariant& v : rom_set_variants()) {
        SCOPED_TRACE(v.name);
        TempFolder t;
        std::string error;
        ASSERT_TRUE(write_rom_set(t.path, v.name, error)) << error;
        std::vector<std::string> chosen = {t.str(), t.str() + "/gone.zip"};
        for (const auto& f : fs::directory_iterator(t.path)) chosen.push_back(f.path().string());
        for (const std::string& c : chosen) (verdicts_agree(c) ? usable : refused)++;
    }
    // Both verdicts were reached, so the agreement says something.
    EXPECT_GT(usable, 10u);
    EXPECT_GT(refused, 10u);
}

// The reference zip with one byte changed or cut short at places spread over the whole file:
// local headers, deflated data, the directory and the end record.
TEST(CheckOracle, AgreesOnDamagedCopiesOfTheReferenceZip) {
    TempFolder t;
    std::string error;
    ASSERT_TRUE(write_rom_set(t.path / "ref", "reference", error)) << error;
    const std::string zip = read_bytes(t.path / "ref/quorvex.zip");
    ASSERT_GT(zip.size(), 4096u);
    const std::string chosen = (t.path / "quorvex.zip").string();
    std::vector<size_t> places;
    for (size_t k = 0; k < 24; ++k) places.push_back(zip.size() * k / 24 + k * 977 % 4096);
    for (size_t back = 1; back <= 64; back *= 4) places.push_back(zip.size() - back);
    places.push_back(0), places.push_back(14), places.push_back(18), places.push_back(26);
    size_t refused = 0;
    for (size_t at : places) {
        if (at >= zip.size()) continue;
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string damaged = zip;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        write_bytes(chosen, damaged);
        refused += !verdicts_agree(chosen);
        write_bytes(chosen, zip.substr(0, at));
        verdicts_agree(chosen);
    }
    EXPECT_GT(refused, places.size() / 2);
}

// The fuzz corpus's zips, chosen as the set's zip, alone and beside the loose set.
TEST(CheckOracle, AgreesOnTheFuzzFindings) {
    for (const auto& f : fs::directory_iterator(QUORVEX_ZIP_FIXTURES)) {
        if (f.path().filename().string().starts_with(".")) continue;
        TempFolder t;
        std::string error;
        ASSERT_TRUE(write_rom_set(t.path, "loose", error)) << error;
        fs::copy_file(f.path(), t.path / "quorvex.zip");
        verdicts_agree((t.path / "quorvex.zip").string());
        verdicts_agree(t.str());
    }
}

// Sets made to hurt the reader: files that are not regular, forged members over the set's
// cap and under it, graphics of an odd size, a key one byte short. Each starts from the loose
// set and replaces some of its members.
TEST(CheckOracle, AgreesOnHostileSets) {
    using Make = void (*)(const fs::path&);
    struct Case {
        const char* what;
        Make make;
        uint64_t cap;
    };
    const Make forged = [](const fs::path& d) {
        for (const RomMember& m : reference_members()) {
            std::vector<uint8_t> data(3u << 20, 0);
            forge_crc(data.data(), data.size(), m.crc);
            write_file(d / m.name, data);
        }
    };
    const Case cases[] = {
        {"a FIFO member",
         [](const fs::path& d) {
             fs::remove(d / "qvx.16m");
             ASSERT_EQ(mkfifo((d / "qvx.16m").c_str(), 0644), 0);
         },
         kMaxSetSize},
        {"a member linked to an endless device",
         [](const fs::path& d) {
             fs::remove(d / "qvx.11m");
             fs::create_symlink("/dev/zero", d / "qvx.11m");
         },
         kMaxSetSize},
        {"a member that is a folder",
         [](const fs::path& d) {
             fs::remove(d / "qvx.02");
             fs::create_directory(d / "qvx.02");
         },
         kMaxSetSize},
        {"a sparse member of 1 GiB",
         [](const fs::path& d) { fs::resize_file(d / "qvx.14m", uintmax_t{1} << 30); }, kMaxSetSize},
        {"forged members over a 16 MiB cap", forged, 16u << 20},
        {"forged members under a 64 MiB cap", forged, 64u << 20},
        {"a key one byte short with the right CRC32",
         [](const fs::path& d) {
             std::vector<uint8_t> key(kProgramKeyBytes - 1, 7);
             forge_crc(key.data(), key.size(), reference_members().back().crc);
             write_file(d / "quorvex.key", key);
         },
         kMaxSetSize},
        {"graphics of an odd size with the right CRC32s",
         [](const fs::path& d) {
             for (size_t i = 3; i < 7; ++i) {
                 std::vector<uint8_t> g(4097, static_cast<uint8_t>(i));
                 forge_crc(g.data(), g.size(), reference_members()[i].crc);
                 write_file(d / reference_members()[i].name, g);
             }
         },
         kMaxSetSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        std::string error;
        ASSERT_TRUE(write_rom_set(t.path, "loose", error)) << error;
        c.make(t.path);
        RomSetMembers set_members = quorvex_rom_set_members();
        set_members.max_unpacked = c.cap;
        verdicts_agree(t.str(), set_members);
    }
}

}  // namespace
}  // namespace zephr
