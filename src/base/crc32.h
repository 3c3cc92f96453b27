// SPDX-License-Identifier: MIT
// CRC32 as zlib computes it (crc32(crc, data, size)), faster on large buffers: on processors
// with carry-less multiplication it folds 64 bytes at a time. It was a sixth of the set's check.
//
// Depends on the C library and zlib only, so the fuzz targets can build it on their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zephr {

// The CRC32 of `data` continued from `crc` (0 to start), equal to zlib's for every input.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace zephr
