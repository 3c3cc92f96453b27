// The fast CRC32 against zlib's on every length and alignment around its folding steps.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/crc32.h"

namespace zephr {
namespace {

uint32_t zlib_crc(uint32_t crc, const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

TEST(Crc32, EqualsZlibsOnEveryLengthAlignmentAndStart) {
    std::vector<uint8_t> bytes((1u << 20) + 64);
    uint32_t seed = 1;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (uint32_t start : {0u, 0x12345678u, 0xFFFFFFFFu}) {
        for (size_t offset = 0; offset < 16; ++offset) {
            for (size_t size = 0; size <= 300; ++size)
                ASSERT_EQ(crc32_update(start, bytes.data() + offset, size),
                          zlib_crc(start, bytes.data() + offset, size))
                    << "start " << start << ", offset " << offset << ", size " << size;
        }
        EXPECT_EQ(crc32_update(start, bytes.data() + 3, 1u << 20), zlib_crc(start, bytes.data() + 3, 1u << 20));
    }
    // Continued in pieces of any size, as a stream is read.
    uint32_t crc = 0;
    for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 % 70001 + 1)
        crc = crc32_update(crc, bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(crc, zlib_crc(0, bytes.data(), bytes.size()));
    // Zeros and ones, where a wrong constant would still often pass on random bytes.
    for (uint8_t fill : {uint8_t{0}, uint8_t{0xFF}}) {
        std::vector<uint8_t> flat(4096 + 48, fill);
        EXPECT_EQ(crc32_update(0, flat.data(), flat.size()), zlib_crc(0, flat.data(), flat.size()));
    }
}

}  // namespace
}  // namespace zephr
