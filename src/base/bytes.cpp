// SPDX-License-Identifier: MIT
#include "base/bytes.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace zephr {

namespace {

// Under AddressSanitizer every block comes from malloc, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif

bool is_mapped(size_t capacity) { return kMapLargeBlocks && capacity >= Bytes::kLargeBlock; }

// A fresh mapping of `size` bytes (a multiple of the huge page) that starts on a huge page, so
// that the system can back all of it with huge pages; null when there is no room.
uint8_t* map_block(size_t size) {
    const size_t padded = size + Bytes::kHugePage;
    void* p = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + Bytes::kHugePage - 1) & ~(uintptr_t{Bytes::kHugePage} - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = start + padded;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Where huge pages are off or refused, the block works in small pages all the same.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(aligned);
}

// The capacity of a mapped block holding `size` bytes: whole huge pages.
size_t mapped_capacity(size_t size) {
    if (size > SIZE_MAX - 2 * Bytes::kHugePage) throw std::bad_alloc();
    return (size + Bytes::kHugePage - 1) & ~(Bytes::kHugePage - 1);
}

}  // namespace

void Bytes::release(uint8_t* data, size_t capacity) {
    if (is_mapped(capacity)) munmap(data, capacity);
    else std::free(data);
}

void Bytes::reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    if (!is_mapped(capacity)) {
        void* grown = std::realloc(data_, capacity);
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(grown);
        capacity_ = capacity;
        return;
    }
    capacity = mapped_capacity(capacity);
    uint8_t* grown = nullptr;
    if (is_mapped(capacity_)) {
        // The pages move with the mapping; none is copied or touched.
        void* moved = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw std::bad_alloc();
        grown = static_cast<uint8_t*>(moved);
        madvise(grown, capacity, MADV_HUGEPAGE);
    } else {
        grown = map_block(capacity);
        if (!grown) throw std::bad_alloc();
        if (size_) std::memcpy(grown, data_, size_);
        std::free(data_);
    }
    data_ = grown;
    capacity_ = capacity;
}

void Bytes::assign(size_t size, uint8_t value) {
    if (value == 0 && is_mapped(size) && size > capacity_) {
        const size_t capacity = mapped_capacity(size);
        uint8_t* zeroed = map_block(capacity);
        if (!zeroed) throw std::bad_alloc();
        release(data_, capacity_);
        data_ = zeroed;
        size_ = size;
        capacity_ = capacity;
        return;
    }
    resize(size);
    if (size) std::memset(data_, value, size);
}

}  // namespace zephr
