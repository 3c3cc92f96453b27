// SPDX-License-Identifier: MIT
// A byte buffer for large data read once and written through: ROM members and board images.
//
// Depends on the C library only, so the fuzz targets can build it on their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

namespace zephr {

// A growable byte array. Unlike std::vector<uint8_t> it
// leaves new bytes uninitialised when it grows (inflate and fread overwrite them at once), and
// large blocks are mappings of their own: they grow by remapping pages instead of copying them,
// and they are asked to come in huge pages, since a set's images are written through once and
// a fault for every 4 KiB page was a large part of reading a set. resize() and reserve() throw
// std::bad_alloc when the memory is not there.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(size_t size) { resize(size); }
    Bytes(const uint8_t* first, const uint8_t* last) { assign(first, last); }
    Bytes(const Bytes& other) { assign(other.begin(), other.end()); }
    Bytes(Bytes&& other) noexcept { swap(other); }
    Bytes& operator=(Bytes other) noexcept {
        swap(other);
        return *this;
    }
    ~Bytes() { release(data_, capacity_); }

    void swap(Bytes& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    void reserve(size_t capacity);
    // New bytes are left as they are.
    void resize(size_t size) {
        if (size > capacity_) reserve(size > 2 * capacity_ ? size : 2 * capacity_);
        size_ = size;
    }
    // Zeros: a large block that is mapped afresh comes as untouched zero pages, never written.
    void assign(size_t size, uint8_t value);
    template <class It>
    void assign(It first, It last) {
        resize(static_cast<size_t>(std::distance(first, last)));
        std::copy(first, last, data_);
    }
    void clear() { size_ = 0; }
    void pop_back() { --size_; }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }

    // From this capacity on a block is a mapping of its own, in whole huge pages.
    static constexpr size_t kLargeBlock = size_t{1} << 20;
    static constexpr size_t kHugePage = size_t{2} << 20;

private:
    static void release(uint8_t* data, size_t capacity);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // at least kLargeBlock when data_ is a mapping
};

}  // namespace zephr
