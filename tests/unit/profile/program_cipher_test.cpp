// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "profile/program_cipher.h"
#include "profile/rom_check.h"

namespace zephr {
namespace {

std::vector<uint8_t> key_bytes(uint32_t seed, uint32_t range_end) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> key(kProgramKeyBytes);
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 4; ++i) key[16 + i] = static_cast<uint8_t>(range_end >> (24 - 8 * i));
    return key;
}

TEST(ProgramCipher, KeySetupTakesTheRangeEndFromTheLastFourBytes) {
    ProgramKey key;
    uint32_t end = 0;
    program_key_setup(key_bytes(1, 0x00100000).data(), key, end);
    EXPECT_EQ(end, 0x00100000u);
    program_key_setup(key_bytes(1, 0xFFFFFFFF).data(), key, end);
    EXPECT_EQ(end, 0x01FFFFFEu);  // even and below 32 MiB
}

TEST(ProgramCipher, RoundTripsAndPassesThroughFromTheRangeEnd) {
    std::mt19937 rng(7);
    std::vector<uint16_t> plain(100000);
    for (auto& w : plain) w = static_cast<uint16_t>(rng());
    ProgramKey key;
    uint32_t end_bytes;
    program_key_setup(key_bytes(2, 120000).data(), key, end_bytes);
    uint32_t end_words = end_bytes / 2;  // 60000: the rest passes through
    const uint32_t first = 5;

    std::vector<uint16_t> secret(plain.size()), back(plain.size());
    program_encrypt(plain.data(), secret.data(), plain.size(), key, first, end_words);
    size_t changed = 0;
    for (size_t k = 0; k < plain.size(); ++k) {
        if (first + k >= end_words) {
            ASSERT_EQ(secret[k], plain[k]) << k;
        } else {
            changed += secret[k] != plain[k];
        }
    }
    EXPECT_GT(changed, (end_words - first) * 99 / 100);

    // Decrypting in pieces with their own first index gives the same words as in one go.
    program_decrypt(secret.data(), back.data(), 1000, key, first, end_words);
    program_decrypt(secret.data() + 1000, back.data() + 1000, plain.size() - 1000, key,
                    first + 1000, end_words);
    EXPECT_EQ(back, plain);
}

TEST(ProgramCipher, EqualWordsAtDifferentAddressesDecryptDifferently) {
    ProgramKey key;
    uint32_t end;
    program_key_setup(key_bytes(3, 0x01000000).data(), key, end);
    std::vector<uint16_t> same(4096, 0x4E75), out(4096);
    program_decrypt(same.data(), out.data(), same.size(), key, 0, end / 2);
    EXPECT_GT(std::set<uint16_t>(out.begin(), out.end()).size(), 3900u);
}

TEST(ProgramCipher, EveryKeyByteCounts) {
    std::vector<uint16_t> words(256, 0x1234), reference(256), other(256);
    std::vector<uint8_t> base = key_bytes(4, 0x00100000);
    ProgramKey key;
    uint32_t end;
    program_key_setup(base.data(), key, end);
    program_decrypt(words.data(), reference.data(), words.size(), key, 0, 0x1000);
    for (size_t i = 0; i < kProgramKeyBytes; ++i) {
        std::vector<uint8_t> changed = base;
        changed[i] ^= 0x80;
        program_key_setup(changed.data(), key, end);
        program_decrypt(words.data(), other.data(), words.size(), key, 0, 0x1000);
        EXPECT_NE(other, reference) << "key byte " << i;
    }
}

// The arrangement exactly as the board documents it, recursion and all.
void unshuffle_reference(uint64_t* words, size_t count) {
    if (count == 2) return;
    size_t h = count / 2;
    unshuffle_reference(words, h);
    unshuffle_reference(words + h, h);
    for (size_t i = 0; i < count / 4; ++i) std::swap(words[count / 4 + i], words[count / 2 + i]);
}

TEST(UnshuffleGraphics, MatchesTheRecursiveDefinition) {
    for (size_t count = 2; count <= 65536; count *= 2) {
        std::vector<uint64_t> fast(count), slow(count);
        for (size_t i = 0; i < count; ++i) fast[i] = slow[i] = i * 0x9E3779B97F4A7C15ull;
        unshuffle_graphics(fast.data(), count);
        unshuffle_reference(slow.data(), count);
        ASSERT_EQ(fast, slow) << count;
    }
}

}  // namespace
}  // namespace zephr
