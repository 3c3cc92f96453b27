// SPDX-License-Identifier: MIT
#include "profile/program_cipher.h"

namespace zephr {
namespace {

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint16_t inverse_mod_65536(uint16_t odd) {
    // Newton's iteration doubles the correct low bits each step: 3 -> 6 -> 12 -> 24.
    uint32_t x = odd;  // correct to 3 bits for any odd number
    for (int i = 0; i < 3; ++i) x = x * (2u - odd * x);
    return static_cast<uint16_t>(x);
}

inline uint32_t word_hash(const ProgramKey& key, uint32_t index) {
    uint32_t h = (index ^ key.mix[0]) * 0x9E3779B1u;
    h ^= h >> 15;
    h = (h + key.mix[1]) * 0x85EBCA77u;
    h ^= h >> 13;
    return h ^ key.mix[2];
}

inline uint32_t rotation_of(const ProgramKey& key, uint32_t index, uint32_t h) {
    return (index + key.rotation + (h >> 24)) & 15u;
}

inline uint16_t rotl16(uint32_t w, uint32_t r) {
    return static_cast<uint16_t>((w << r) | (w >> ((16 - r) & 15)));
}

inline uint16_t rotr16(uint32_t w, uint32_t r) {
    return static_cast<uint16_t>((w >> r) | (w << ((16 - r) & 15)));
}

}  // namespace

void program_key_setup(const uint8_t* key_data, ProgramKey& key, uint32_t& range_end_bytes) {
    range_end_bytes = (uint32_t{key_data[16]} << 24 | uint32_t{key_data[17]} << 16 |
                       uint32_t{key_data[18]} << 8 | uint32_t{key_data[19]}) &
                      0x01FFFFFEu;
    uint64_t seed = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < kProgramKeyBytes; ++i) seed = (seed ^ key_data[i]) * 0x100000001B3ull;
    uint64_t a = splitmix64(seed), b = splitmix64(seed);
    key.mix[0] = static_cast<uint32_t>(a);
    key.mix[1] = static_cast<uint32_t>(a >> 32);
    key.mix[2] = static_cast<uint32_t>(b);
    key.rotation = static_cast<uint32_t>(b >> 32) & 15u;
    for (int i = 0; i < 16; i += 4) {
        uint64_t m = splitmix64(seed);
        for (int j = 0; j < 4; ++j) {
            uint16_t odd = static_cast<uint16_t>(m >> (16 * j)) | 1u;
            key.mul[i + j] = odd;
            key.mul_inverse[i + j] = inverse_mod_65536(odd);
        }
    }
}

void program_decrypt(const uint16_t* in, uint16_t* out, size_t count, const ProgramKey& key,
                     uint32_t first_index, uint32_t range_end_words) {
    for (size_t n = 0; n < count; ++n) {
        uint32_t index = first_index + static_cast<uint32_t>(n);
        uint32_t w = in[n];
        if (index < range_end_words) {
            uint32_t h = word_hash(key, index);
            w = (w - (h >> 16)) & 0xFFFFu;
            w = (w * key.mul_inverse[h >> 28]) & 0xFFFFu;
            w = rotr16(w, rotation_of(key, index, h));
            w ^= h & 0xFFFFu;
        }
        out[n] = static_cast<uint16_t>(w);
    }
}

void program_encrypt(const uint16_t* in, uint16_t* out, size_t count, const ProgramKey& key,
                     uint32_t first_index, uint32_t range_end_words) {
    for (size_t n = 0; n < count; ++n) {
        uint32_t index = first_index + static_cast<uint32_t>(n);
        uint32_t w = in[n];
        if (index < range_end_words) {
            uint32_t h = word_hash(key, index);
            w ^= h & 0xFFFFu;
            w = rotl16(w, rotation_of(key, index, h));
            w = (w * key.mul[h >> 28]) & 0xFFFFu;
            w = (w + (h >> 16)) & 0xFFFFu;
        }
        out[n] = static_cast<uint16_t>(w);
    }
}

}  // namespace zephr
