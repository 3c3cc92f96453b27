// SPDX-License-Identifier: MIT
// The program-code cipher of the board family: a small word cipher keyed by the set's key file.
//
// Key set-up (from the first 20 bytes of the key file; all of them count):
//   - the end of the encrypted range, in bytes: the big-endian 32-bit value of bytes 16..19
//     masked with 0x01FFFFFE (even, below 32 MiB);
//   - the schedule: a 64-bit FNV-1a hash of the 20 bytes seeds a splitmix64 sequence, which gives
//     three 32-bit index-mixing keys, a rotation offset and sixteen odd 16-bit multipliers (with
//     their inverses modulo 2^16).
//
// Per 16-bit word w at word index i (i below the range end; words at or past it pass through):
//   h   = hash(i) from the mixing keys (two multiply-xorshift rounds)
//   encrypt: w ^= h.low16; w = rotl16(w, r); w *= mul[h >> 28]; w += h.high16 (r from i and h)
//   decrypt: the same steps undone in reverse order.
// Because h depends on i, equal words at different addresses encrypt differently. Every step is
// a bijection on 16-bit values, so decrypt(encrypt(w)) == w. There are no tables of data beyond
// the sixteen multipliers: it runs at memory speed, far above 100 MB/s.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zephr {

constexpr size_t kProgramKeyBytes = 20;

struct ProgramKey {
    uint32_t mix[3];
    uint32_t rotation;
    uint16_t mul[16];
    uint16_t mul_inverse[16];
};

// Derives the key and the end of the encrypted range (bytes) from `key_data` (20 bytes).
void program_key_setup(const uint8_t* key_data, ProgramKey& key, uint32_t& range_end_bytes);

// Decrypts `count` words of `in` into `out`; the first word has index `first_index`, and words
// whose index is at or past `range_end_words` are copied unchanged. `in` and `out` may be equal.
void program_decrypt(const uint16_t* in, uint16_t* out, size_t count, const ProgramKey& key,
                     uint32_t first_index, uint32_t range_end_words);

// The inverse of program_decrypt, for making test sets.
void program_encrypt(const uint16_t* in, uint16_t* out, size_t count, const ProgramKey& key,
                     uint32_t first_index, uint32_t range_end_words);

}  // namespace zephr
