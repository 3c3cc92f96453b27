// SPDX-License-Identifier: MIT
// Bytes against std::vector<uint8_t> as the oracle, through growth that crosses from heap
// blocks to mappings of their own and moves mappings, zero-filled images, copies and swaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"

namespace zephr {
namespace {

constexpr size_t kLarge = Bytes::kLargeBlock;

// Appends `count` bytes numbered from `from`, as the reader appends a member.
void append(Bytes& b, std::vector<uint8_t>& oracle, size_t count, uint8_t from) {
    const size_t at = b.size();
    b.resize(at + count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t v = static_cast<uint8_t>(from + i * 31);
        b[at + i] = v;
        oracle.push_back(v);
    }
}

void expect_same(const Bytes& b, const std::vector<uint8_t>& oracle) {
    ASSERT_EQ(b.size(), oracle.size());
    EXPECT_EQ(std::memcmp(b.data(), oracle.data(), oracle.size()), 0);
}

TEST(Bytes, KeepsItsBytesWhileGrowingAcrossTheLargeBlockSize) {
    // Appends of member sizes: small blocks, the step to a mapping, and mappings that grow.
    const size_t steps[] = {100, 4096, kLarge / 2, kLarge / 2 + 1, 3 * kLarge, 1, 5 * kLarge + 7};
    Bytes b;
    std::vector<uint8_t> oracle;
    uint8_t from = 1;
    for (size_t count : steps) {
        SCOPED_TRACE(count);
        append(b, oracle, count, from++);
        expect_same(b, oracle);
    }
    // Shrinking keeps the block; growing again reuses it and keeps what is left.
    b.resize(10);
    oracle.resize(10);
    append(b, oracle, 2 * kLarge, 9);
    expect_same(b, oracle);
}

TEST(Bytes, ZeroFilledImagesOfEverySize) {
    for (size_t size : {size_t{0}, size_t{5}, kLarge - 1, kLarge, 8 * kLarge + 3}) {
        SCOPED_TRACE(size);
        Bytes b;
        std::vector<uint8_t> oracle;
        append(b, oracle, 1000, 3);  // a block already there is replaced
        b.assign(size, 0);
        expect_same(b, std::vector<uint8_t>(size, 0));
        // The image then grows by the members placed after the zeros.
        oracle.assign(size, 0);
        append(b, oracle, kLarge + 11, 5);
        expect_same(b, oracle);
    }
    Bytes filled;
    filled.assign(kLarge + 1, 0xAB);
    expect_same(filled, std::vector<uint8_t>(kLarge + 1, 0xAB));
}

TEST(Bytes, CopiesMovesAndSwapsBetweenSmallAndLargeBlocks) {
    Bytes small, large;
    std::vector<uint8_t> small_oracle, large_oracle;
    append(small, small_oracle, 300, 1);
    append(large, large_oracle, 2 * kLarge + 5, 2);

    Bytes copy(large);
    expect_same(copy, large_oracle);
    copy[0] = static_cast<uint8_t>(copy[0] + 1);
    EXPECT_NE(copy[0], large[0]) << "a copy shares its bytes";

    small.swap(large);
    expect_same(small, large_oracle);
    expect_same(large, small_oracle);

    Bytes moved(std::move(small));
    expect_same(moved, large_oracle);
    EXPECT_TRUE(small.empty());
    moved = large;  // a large block given up for a small one
    expect_same(moved, small_oracle);
}

}  // namespace
}  // namespace zephr
