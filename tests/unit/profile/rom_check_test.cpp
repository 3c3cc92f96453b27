// SPDX-License-Identifier: MIT
// The ROM-set check through its real entry points, on the generated reference set and its
// broken variants (tools/rom_set_maker).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "profile/game_profile.h"
#include "profile/rom_check.h"
#include "rom_set_maker.h"
#include "unit/test_files.h"

namespace zephr {
namespace {

const char* const kUsable = "Quorvex (USA 950321)";

std::string not_usable(const std::string& fault) {
    return "Not usable: " + fault +
           ". This port needs the set quorvex (Quorvex (USA 950321)), with its key file. Other "
           "versions and regions of the game will not work.";
}

std::string replace_dir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("{D}")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

const char* const kNoGraphics =
    "the set has no qvx.14m (it may be in the parent set's zip, which should be beside this one)";

struct CheckCase {
    const char* variant;  // written into a fresh folder {D}
    const char* chosen;   // path handed to the check; "{D}" is the folder
    int status;
    std::string message;  // {D} stands for the folder
};

TEST(RomCheck, EveryVariantGivesItsMessageWordForWord) {
    const std::vector<CheckCase> cases = {
        {"reference", "{D}/quorvex.zip", 0, kUsable},
        {"reference", "{D}", 0, kUsable},
        {"renamed", "{D}/my set (copy).zip", 0, kUsable},
        {"other-names", "{D}/quorvex.zip", 0, kUsable},
        {"clone", "{D}/quorvexu.zip", 0, kUsable},
        {"loose", "{D}", 0, kUsable},
        {"loose-broken-zip", "{D}", 0, kUsable},
        {"loose-mixed", "{D}", 0, kUsable},
        {"odd-program", "{D}/quorvex.zip", 0, kUsable},
        {"long-comment", "{D}/quorvex.zip", 0, kUsable},
        {"more-entries", "{D}/quorvex.zip", 0, kUsable},
        {"reference", "", 2, "It isn't there any more."},
        {"reference", "{D}/gone.zip", 2, "It isn't there any more."},
        {"not-zip", "{D}/quorvex.zip", 2, not_usable("{D}/quorvex.zip is not a zip file")},
        {"missing-member", "{D}/quorvex.zip", 2, not_usable(kNoGraphics)},
        {"clone-alone", "{D}/quorvexu.zip", 2, not_usable(kNoGraphics)},
        {"damaged", "{D}/quorvex.zip", 2, not_usable("could not unpack qvx.16m from {D}/quorvex.zip")},
        {"method-12", "{D}/quorvex.zip", 2, not_usable("could not unpack qvx.02 from {D}/quorvex.zip")},
        {"loose-missing", "{D}", 2, not_usable("missing file: {D}/qvx.12m")},
        {"loose-wrong", "{D}", 2,
         not_usable("qvx.01a is not the file this port is made from (CRC32 d71e0e33, expected "
                    "4b4e2d77)")},
        {"short-key", "{D}/quorvex.zip", 2, not_usable("the key file is not a MVT-2 key")},
        {"unequal-graphics", "{D}/quorvex.zip", 2, not_usable("graphics files of different sizes")},
    };
    for (const CheckCase& c : cases) {
        TempFolder t;
        SCOPED_TRACE(std::string(c.variant) + " at " + c.chosen);
        std::string error;
        ASSERT_TRUE(write_rom_set(t.path, c.variant, error)) << error;
        CheckResult result = check_rom_set(replace_dir(c.chosen, t.str()));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, replace_dir(c.message, t.str()));
    }
}

// The graphics are unpacked beside the rest of the set; with several faults the message must
// still name the first one in the set's order.
TEST(RomCheck, WithSeveralFaultsTheFirstInTheSetsOrderIsNamed) {
    const struct {
        std::vector<const char*> removed;
        const char* first;
    } cases[] = {
        {{"qvx.12m", "qvx.18m"}, "qvx.18m"},
        {{"qvx.20m", "qvx.12m", "qvxu.04"}, "qvxu.04"},
        {{"qvx.12m", "qvx.02"}, "qvx.02"},
        {{"qvx.16m", "quorvex.key"}, "quorvex.key"},
    };
    for (const auto& c : cases) {
        TempFolder t;
        std::string error;
        ASSERT_TRUE(write_rom_set(t.path, "loose", error)) << error;
        for (const char* name : c.removed) std::filesystem::remove(t.path / name);
        SCOPED_TRACE(c.first);
        EXPECT_EQ(check_rom_set(t.str()).message,
                  not_usable("missing file: " + t.str() + "/" + c.first));
    }
}

TEST(RomCheck, TheProfileUsesThisCheck) {
    TempFolder t;
    std::string error;
    ASSERT_TRUE(write_rom_set(t.path, "reference", error)) << error;
    EXPECT_EQ(game_profile().check((t.path / "quorvex.zip").string()).message, kUsable);
}

TEST(RomCheck, CheckCommandPrintsTheMessageAndExitsWithTheStatus) {
    TempFolder t;
    std::string error;
    ASSERT_TRUE(write_rom_set(t.path, "reference", error)) << error;
    testing::internal::CaptureStdout();
    int code = run_check_command((t.path / "quorvex.zip").string());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kUsable) + "\n");
    EXPECT_EQ(code, 0);
    testing::internal::CaptureStdout();
    code = run_check_command((t.path / "gone").string());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), (t.path / "gone").string() + " isn't there.\n");
    EXPECT_EQ(code, 2);
}

TEST(RomCheck, ListsCarryTheReferenceCrcs) {
    RomSetMembers set_members = quorvex_rom_set_members();
    std::vector<RomEntry> all;
    for (const auto* list : {&set_members.program, &set_members.graphics, &set_members.sound_program, &set_members.samples,
                             &set_members.key_file})
        all.insert(all.end(), list->begin(), list->end());
    const auto& members = reference_members();
    ASSERT_EQ(all.size(), members.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].name, members[i].name);
        EXPECT_EQ(all[i].crc, members[i].crc) << all[i].name;
    }
    EXPECT_EQ(set_members.graphics_offset, 0x800000u);
    EXPECT_EQ(set_members.set_name, "quorvex");
    EXPECT_EQ(set_members.parent_name, "quorvex");
}

TEST(RomCheck, ParsesListTokens) {
    std::vector<RomEntry> e = parse_rom_list("  a.bin:0000ABcd\tb.bin\n c:12zz d: @e:1 ");
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].name, "a.bin");
    EXPECT_EQ(e[0].crc, 0xABCDu);
    EXPECT_EQ(e[1].name, "b.bin");
    EXPECT_EQ(e[1].crc, 0u);
    EXPECT_EQ(e[2].crc, 0x12u);
    EXPECT_EQ(e[3].crc, 0u);
    EXPECT_EQ(e[4].name, "@e");  // only a leading "@" token is the graphics offset
    EXPECT_EQ(parse_rom_list("@10 g1:1 g2:2").size(), 2u);
    EXPECT_EQ(parse_graphics_offset("@10 g1:1"), 16u);
    EXPECT_EQ(parse_graphics_offset("g1:1"), 0u);
}

// The graphics image as the board documents it: zeros, the group interleaved two bytes per
// member, then every whole 2 MiB block unshuffled recursively.
std::vector<uint8_t> expected_graphics(uint64_t offset, const std::vector<const Bytes*>& m) {
    std::vector<uint8_t> image(offset, 0);
    size_t len = m[0]->size();
    size_t start = image.size();
    image.resize(start + 4 * len, 0);
    for (size_t k = 0; k + 1 < len; k += 2)
        for (int j = 0; j < 4; ++j) {
            image[start + 4 * k + 2 * j] = (*m[j])[k];
            image[start + 4 * k + 2 * j + 1] = (*m[j])[k + 1];
        }
    struct Rec {
        static void unshuffle(uint64_t* w, size_t n) {
            if (n == 2) return;
            unshuffle(w, n / 2);
            unshuffle(w + n / 2, n / 2);
            for (size_t i = 0; i < n / 4; ++i) std::swap(w[n / 4 + i], w[n / 2 + i]);
        }
    };
    for (size_t b = 0; b + 2097152 <= image.size(); b += 2097152) {
        std::vector<uint64_t> words(262144);
        std::memcpy(words.data(), image.data() + b, 2097152);
        Rec::unshuffle(words.data(), words.size());
        std::memcpy(image.data() + b, words.data(), 2097152);
    }
    return image;
}

bool same(const Bytes& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

TEST(RomCheck, BuildsTheBoardImagesOfTheReferenceSet) {
    TempFolder t;
    std::string error;
    ASSERT_TRUE(write_rom_set(t.path, "reference", error)) << error;
    RomImages images;
    ASSERT_TRUE(load_rom_set((t.path / "quorvex.zip").string(), quorvex_rom_set_members(), images, error))
        << error;
    const auto& m = reference_members();

    ASSERT_EQ(images.program.size(), 3u * 512 * 1024);
    EXPECT_EQ(images.program[0], m[0].data[1]);
    EXPECT_EQ(images.program[1], m[0].data[0]);
    EXPECT_EQ(images.encrypted_end, 0x100000u);
    // Past the encrypted range the program is in the clear; before it, it is not.
    ASSERT_EQ(images.decrypted_program.size(), images.program.size());
    EXPECT_EQ(std::memcmp(images.decrypted_program.data() + 0x100000, images.program.data() + 0x100000,
                          0x80000), 0);
    EXPECT_NE(std::memcmp(images.decrypted_program.data(), images.program.data(), 4096), 0);

    EXPECT_TRUE(same(images.graphics, expected_graphics(0x800000, {&m[3].data, &m[4].data, &m[5].data, &m[6].data})));
    EXPECT_TRUE(same(images.sound_program, [&] {
        std::vector<uint8_t> v(m[7].data.begin(), m[7].data.end());
        v.insert(v.end(), m[8].data.begin(), m[8].data.end());
        return v;
    }()));
    ASSERT_EQ(images.samples.size(), 4u << 20);
    EXPECT_EQ(images.samples[(2 << 20) + 6], m[10].data[7]);
    EXPECT_EQ(images.samples[(2 << 20) + 7], m[10].data[6]);
}

void write_file(const std::filesystem::path& p, const std::vector<uint8_t>& data) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                             static_cast<std::streamsize>(data.size()));
}

// A small loose set with its own lists (no CRC32s): exercises the loader's arithmetic on
// shapes the reference set does not have.
TEST(RomCheck, LoaderArithmeticOnASmallLooseSet) {
    TempFolder t;
    // Key: range end 4 bytes, so the first two words are encrypted.
    std::vector<uint8_t> key(20, 0x33);
    key[16] = 0, key[17] = 0, key[18] = 0, key[19] = 4;
    write_file(t.path / "k", key);
    // Program words as the board sees them: 0x1122 0x3344 0x5566; members hold them low byte
    // first, the first two encrypted.
    ProgramKey pk;
    uint32_t end;
    program_key_setup(key.data(), pk, end);
    uint16_t plain[3] = {0x1122, 0x3344, 0x5566}, secret[3];
    program_encrypt(plain, secret, 3, pk, 0, end / 2);
    write_file(t.path / "p1", {static_cast<uint8_t>(secret[0]), static_cast<uint8_t>(secret[0] >> 8),
                               static_cast<uint8_t>(secret[1]), static_cast<uint8_t>(secret[1] >> 8),
                               0x66, 0x55, 0xEE});  // odd: the last byte is dropped
    write_file(t.path / "p2", {0x77});               // a single byte contributes nothing
    // Graphics with an offset that is not a block multiple, and members of odd length.
    std::vector<Bytes> g(4);
    for (int j = 0; j < 4; ++j) {
        std::vector<uint8_t> v(262145);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * (j + 3) + j);
        write_file(t.path / ("g" + std::to_string(j)), v);
        g[j].assign(v.begin(), v.end());
    }
    write_file(t.path / "s", {1, 2, 3});

    RomSetMembers set_members;
    set_members.program = parse_rom_list("p1 p2");
    set_members.graphics = parse_rom_list("@10 g0 g1 g2 g3 s");  // the fifth is not a whole group
    set_members.graphics_offset = parse_graphics_offset("@10 g0 g1 g2 g3 s");
    set_members.sound_program = parse_rom_list("s");
    set_members.samples = parse_rom_list("s");
    set_members.key_file = parse_rom_list("k");
    RomImages images;
    std::string error;
    ASSERT_TRUE(load_rom_set(t.str(), set_members, images, error)) << error;
    EXPECT_TRUE(same(images.program, {static_cast<uint8_t>(secret[0] >> 8), static_cast<uint8_t>(secret[0]),
                                      static_cast<uint8_t>(secret[1] >> 8), static_cast<uint8_t>(secret[1]),
                                      0x55, 0x66}));
    EXPECT_TRUE(same(images.decrypted_program, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    EXPECT_TRUE(same(images.graphics, expected_graphics(16, {&g[0], &g[1], &g[2], &g[3]})));
    EXPECT_TRUE(same(images.sound_program, {1, 2, 3}));
    EXPECT_TRUE(same(images.samples, {2, 1}));

    set_members.key_file.clear();
    EXPECT_FALSE(load_rom_set(t.str(), set_members, images = RomImages{}, error));
    EXPECT_EQ(error, "the key file is not a MVT-2 key");

    EXPECT_FALSE(load_rom_set(t.str() + "/nothing", set_members, images = RomImages{}, error));
    EXPECT_EQ(error, "there is no " + t.str() + "/nothing");
}

TEST(FindRomSet, FindsAUsableRomFolderAndSkipsUnusableOnesOnTheWayUp) {
    TempFolder t;
    std::filesystem::path launcher = t.path / "1/2/3/4/5/6/7/launcher";
    std::filesystem::create_directories(launcher);
    std::string base = launcher.string() + "/";  // as SDL gives it
    std::string error;

    EXPECT_EQ(find_rom_set(base), "");

    ASSERT_TRUE(write_rom_set(t.path / "1/rom", "reference", error)) << error;  // 7 above
    EXPECT_EQ(find_rom_set(base), "");
    ASSERT_TRUE(write_rom_set(t.path / "1/2/rom", "reference", error)) << error;  // 6 above
    EXPECT_EQ(find_rom_set(base), (t.path / "1/2/rom").string());

    ASSERT_TRUE(write_rom_set(t.path / "1/2/3/4/5/rom", "not-zip", error)) << error;
    ASSERT_TRUE(write_rom_set(t.path / "1/2/3/4/rom", "reference", error)) << error;
    EXPECT_EQ(find_rom_set(base), (t.path / "1/2/3/4/rom").string());

    ASSERT_TRUE(write_rom_set(launcher / "rom", "loose", error)) << error;
    EXPECT_EQ(find_rom_set(base), (launcher / "rom").string());
    EXPECT_EQ(find_rom_set(""), "");
}

}  // namespace
}  // namespace zephr
