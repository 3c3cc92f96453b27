// SPDX-License-Identifier: MIT
#include "profile/zip_reader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "base/crc32.h"
#include "base/regular_file.h"

namespace zephr {

const char* const kNoMemoryMessage = "there is not enough memory to load the set";

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr long kEndRecordSize = 22;
constexpr long kEndSearchSpan = 65558;  // end record plus the longest comment
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Opens `path` for reading only when it is a regular file (see open_regular_file).
FILE* open_regular(const std::string& path) {
    const int fd = open_regular_file(path.c_str());
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

// Closes the file at the end of every path out of a function.
struct File {
    FILE* f;
    explicit File(const std::string& path) : f(open_regular(path)) {}
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    void close() {
        if (f) std::fclose(f);
        f = nullptr;
    }
    long length() {
        if (std::fseek(f, 0, SEEK_END) != 0) return -1;
        return std::ftell(f);
    }
};

// Grows `data` to `size` bytes without touching them; false when the memory is not there.
bool grow(Bytes& data, size_t size) {
    try {
        data.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

uint32_t crc_of(const uint8_t* data, size_t size) {
    return crc32_update(0, data, size);
}

bool inflate_raw(const uint8_t* in, uint32_t in_size, uint8_t* out, uint32_t out_size) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = in_size;
    zs.next_out = out;
    zs.avail_out = out_size;
    int result = inflate(&zs, Z_FINISH);
    uLong produced = zs.total_out;
    inflateEnd(&zs);
    return result == Z_STREAM_END && produced == out_size;
}

enum class Unpacked { ok, failed, no_memory };

// Unpacks directory entry `d` of archive `a` onto the end of `data` and verifies it.
// Refuses before allocating anything a declared size that the file cannot back, or that is
// above `limit`.
// Leaves `file` at the first byte of `d`'s data once its local header and declared sizes pass.
bool seek_member_data(File& file, const ZipEntry& d, uint64_t limit) {
    if (!file.f) return false;
    long file_length = file.length();
    if (file_length < 0) return false;

    uint8_t header[kLocalHeaderSize];
    bool good = std::fseek(file.f, static_cast<long>(d.local_header_offset), SEEK_SET) == 0 &&
                std::fread(header, 1, kLocalHeaderSize, file.f) == kLocalHeaderSize &&
                le32(header) == kLocalSignature;
    if (!good) return false;

    uint64_t data_start = uint64_t{d.local_header_offset} + kLocalHeaderSize + le16(header + 26) +
                          le16(header + 28);
    if (data_start + d.compressed_size > static_cast<uint64_t>(file_length)) return false;
    if (d.size > kMaxMemberSize || d.size > limit) return false;
    if (d.method == 0) {
        if (d.size != d.compressed_size) return false;
    } else if (d.method == 8) {
        if (d.size > uint64_t{d.compressed_size} * kMaxDeflateRatio) return false;
        // Even a deflater that never falls back to stored blocks spends at most 9 bits on a
        // byte: a stream much longer than its output is not a member's, and would only make
        // the packed buffer large.
        if (d.compressed_size > uint64_t{d.size} + d.size / 8 + 1024) return false;
    } else {
        return false;
    }
    return std::fseek(file.f, static_cast<long>(data_start), SEEK_SET) == 0;
}

Unpacked extract(const ZipArchive& a, const ZipEntry& d, const RomEntry& wanted, Bytes& data,
                 uint64_t limit) {
    File file(a.path);
    if (!seek_member_data(file, d, limit)) return Unpacked::failed;

    size_t at = data.size();
    bool ok = false;
    if (d.method == 0) {
        // Stored: read straight into place.
        if (!grow(data, at + d.size)) return Unpacked::no_memory;
        ok = std::fread(data.data() + at, 1, d.size, file.f) == d.size;
        file.close();
    } else {
        Bytes packed;
        if (!grow(packed, d.compressed_size)) return Unpacked::no_memory;
        bool read = std::fread(packed.data(), 1, d.compressed_size, file.f) == d.compressed_size;
        file.close();
        if (read && !grow(data, at + d.size)) return Unpacked::no_memory;
        // An empty buffer may have no address, which zlib refuses: an empty member is
        // inflated into a byte of its own, as it is when appended to bytes already there.
        uint8_t none = 0;
        uint8_t* out = d.size == 0 ? &none : data.data() + at;
        ok = read && inflate_raw(packed.data(), d.compressed_size, out, d.size);
    }
    if (ok && wanted.crc != 0) ok = crc_of(data.data() + at, d.size) == wanted.crc;
    if (!ok) data.resize(at);
    return ok ? Unpacked::ok : Unpacked::failed;
}

bool matches(const ZipEntry& e, const RomEntry& wanted) {
    if (wanted.crc != 0) return e.crc == wanted.crc;
    size_t slash = e.name.rfind('/');
    const char* base = e.name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    return wanted.name == base;
}

std::string hex8(uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// Why a loose member could not be opened, as a lower-case fragment naming it.
std::string loose_fault(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) return path + " is a loop of symbolic links";
        if (errno == ENOENT || errno == ENOTDIR) return "missing file: " + path;
        return path + " could not be read";
    }
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
    return path + " could not be read";  // not readable by this user, say
}

bool read_loose(const std::string& folder, const RomEntry& wanted, Bytes& data,
                std::string& error, uint64_t limit) {
    std::string path = folder + "/" + wanted.name;
    size_t at = data.size();
    File file(path);
    long length = file.f ? file.length() : -1;
    if (length < 0) length = 0;
    const size_t size = static_cast<size_t>(length);
    // A file larger than any member could be is not read at all: it cannot be the member.
    bool ok = file.f && size <= kMaxMemberSize && size <= limit &&
              std::fseek(file.f, 0, SEEK_SET) == 0;
    if (ok && !grow(data, at + size)) {
        error = kNoMemoryMessage;
        return false;
    }
    const bool opened = file.f != nullptr;
    const bool too_large = opened && (size > kMaxMemberSize || size > limit);
    ok = ok && std::fread(data.data() + at, 1, size, file.f) == size;
    file.close();
    if (!ok) {
        data.resize(at);
        error = opened ? path + (too_large ? " is too large to be " + wanted.name : " could not be read")
                       : loose_fault(path);
        return false;
    }
    uint32_t crc = crc_of(data.data() + at, size);
    if (wanted.crc != 0 && crc != wanted.crc) {
        data.resize(at);
        error = wanted.name + " is not the file this port is made from (CRC32 " + hex8(crc) +
                ", expected " + hex8(wanted.crc) + ")";
        return false;
    }
    return true;
}

// The scan's buffers, one allocation per member.
struct ScanWindow {
    uint8_t in[kScanWindow];
    uint8_t out[kScanWindow];
};

// Takes a member's bytes as they come: CRC32, size and the first bytes asked for.
struct ScanSink {
    MemberScan& scan;
    uint32_t crc = 0;
    uint64_t size = 0;

    void take(const uint8_t* p, size_t n) {
        crc = crc32_update(crc, p, n);
        if (scan.head && size < scan.head_capacity) {
            const size_t room = scan.head_capacity - static_cast<size_t>(size);
            std::memcpy(scan.head + size, p, n < room ? n : room);
        }
        size += n;
    }
};

// Reads `size` bytes of `f` through the window into `sink`; false on a short read.
bool scan_stored(FILE* f, uint64_t size, ScanWindow& w, ScanSink& sink) {
    while (size > 0) {
        const size_t n = size < kScanWindow ? static_cast<size_t>(size) : kScanWindow;
        if (std::fread(w.in, 1, n, f) != n) return false;
        sink.take(w.in, n);
        size -= n;
    }
    return true;
}

// Inflates `d`'s data through the window: true when the stream ends within its packed bytes
// with exactly the declared size, which is what unpacking it whole in one call accepts.
bool scan_deflated(FILE* f, const ZipEntry& d, ScanWindow& w, ScanSink& sink) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};
    uint64_t packed_left = d.compressed_size;
    for (;;) {
        if (zs.avail_in == 0 && packed_left > 0) {
            const size_t n = packed_left < kScanWindow ? static_cast<size_t>(packed_left) : kScanWindow;
            if (std::fread(w.in, 1, n, f) != n) return false;
            zs.next_in = w.in;
            zs.avail_in = static_cast<uInt>(n);
            packed_left -= n;
        }
        // Never more room than the declared size leaves: a stream that needs more is refused.
        const uint64_t room = d.size - sink.size;
        zs.next_out = w.out;
        zs.avail_out = static_cast<uInt>(room < kScanWindow ? room : kScanWindow);
        const int result = inflate(&zs, Z_NO_FLUSH);
        sink.take(w.out, static_cast<size_t>(zs.next_out - w.out));
        if (result == Z_STREAM_END) return sink.size == d.size;
        // Z_BUF_ERROR: no progress, with all the packed bytes in or no room left.
        if (result != Z_OK) return false;
    }
}

Unpacked scan_entry(const ZipArchive& a, const ZipEntry& d, const RomEntry& wanted,
                    MemberScan& scan, uint64_t limit) {
    File file(a.path);
    if (!seek_member_data(file, d, limit)) return Unpacked::failed;
    std::unique_ptr<ScanWindow> window(new (std::nothrow) ScanWindow);
    if (!window) return Unpacked::no_memory;
    ScanSink sink{scan};
    const bool ok = d.method == 0 ? scan_stored(file.f, d.size, *window, sink)
                                  : scan_deflated(file.f, d, *window, sink);
    if (!ok || (wanted.crc != 0 && sink.crc != wanted.crc)) return Unpacked::failed;
    scan.size = sink.size;
    return Unpacked::ok;
}

bool scan_loose(const std::string& folder, const RomEntry& wanted, MemberScan& scan,
                std::string& error, uint64_t limit) {
    std::string path = folder + "/" + wanted.name;
    File file(path);
    long length = file.f ? file.length() : -1;
    if (length < 0) length = 0;
    const uint64_t size = static_cast<uint64_t>(length);
    const bool opened = file.f != nullptr;
    const bool too_large = opened && (size > kMaxMemberSize || size > limit);
    bool ok = opened && !too_large && std::fseek(file.f, 0, SEEK_SET) == 0;
    std::unique_ptr<ScanWindow> window;
    if (ok) {
        window.reset(new (std::nothrow) ScanWindow);
        if (!window) {
            error = kNoMemoryMessage;
            return false;
        }
    }
    ScanSink sink{scan};
    ok = ok && scan_stored(file.f, size, *window, sink);
    file.close();
    if (!ok) {
        error = opened ? path + (too_large ? " is too large to be " + wanted.name : " could not be read")
                       : loose_fault(path);
        return false;
    }
    const uint32_t crc = sink.crc;
    if (wanted.crc != 0 && crc != wanted.crc) {
        error = wanted.name + " is not the file this port is made from (CRC32 " + hex8(crc) +
                ", expected " + hex8(wanted.crc) + ")";
        return false;
    }
    scan.size = sink.size;
    return true;
}

}  // namespace

bool open_zip(ZipArchive& archive, const std::string& path) {
    archive.path = path;
    archive.entries.clear();
    File file(path);
    if (!file.f) return false;
    long length = file.length();
    if (length < kEndRecordSize) return false;

    long tail_size = length < kEndSearchSpan ? length : kEndSearchSpan;
    std::vector<uint8_t> tail(static_cast<size_t>(tail_size));
    if (std::fseek(file.f, length - tail_size, SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), file.f) != tail.size())
        return false;

    const uint8_t* end = nullptr;
    for (long p = tail_size - kEndRecordSize; p >= 0; --p) {
        if (le32(&tail[static_cast<size_t>(p)]) == kEndSignature) {
            end = &tail[static_cast<size_t>(p)];
            break;
        }
    }
    if (!end) return false;
    uint16_t count = le16(end + 10);
    uint32_t dir_size = le32(end + 12);
    uint32_t dir_offset = le32(end + 16);

    // A directory said to lie beyond the file cannot be read in full; say so before
    // allocating what the end record claims.
    if (uint64_t{dir_offset} + dir_size > static_cast<uint64_t>(length)) return false;
    if (dir_size > kMaxDirectorySize) return false;
    std::vector<uint8_t> dir;
    try {
        dir.resize(dir_size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool read_all = std::fseek(file.f, static_cast<long>(dir_offset), SEEK_SET) == 0 &&
                    std::fread(dir.data(), 1, dir_size, file.f) == dir_size;
    file.close();

    if (count != 0 && read_all && dir_size > kCentralHeaderSize - 1) {
        size_t p = 0;
        for (;;) {
            const uint8_t* h = dir.data() + p;
            if (le32(h) != kCentralSignature) break;
            size_t name_length = le16(h + 28);
            if (p + kCentralHeaderSize + name_length > dir_size) break;
            ZipEntry e;
            e.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), name_length);
            e.crc = le32(h + 16);
            e.compressed_size = le32(h + 20);
            e.size = le32(h + 24);
            e.local_header_offset = le32(h + 42);
            e.method = le16(h + 10);
            archive.entries.push_back(std::move(e));
            p += kCentralHeaderSize + name_length + le16(h + 30) + le16(h + 32);
            if (archive.entries.size() == count || p + kCentralHeaderSize > dir_size) break;
        }
    }
    return read_all;
}

namespace {

// Finds a member in the set's zips (`from_zip` unpacks or scans it) or its folder (`loose`),
// with the one set of messages that reading and scanning share.
template <typename FromZip, typename Loose>
bool with_member(const RomSource& source, const RomEntry& entry, std::string& error,
                 FromZip from_zip, Loose loose) {
    for (const ZipArchive& a : source.archives) {
        for (const ZipEntry& d : a.entries) {
            if (!matches(d, entry)) continue;
            switch (from_zip(a, d)) {
            case Unpacked::ok:
                return true;
            case Unpacked::no_memory:
                error = kNoMemoryMessage;
                return false;
            case Unpacked::failed:
                error = "could not unpack " + d.name + " from " + a.path;
                return false;
            }
        }
    }
    if (!source.folder.empty()) return loose();
    error = "the set has no " + entry.name +
            " (it may be in the parent set's zip, which should be beside this one)";
    return false;
}

}  // namespace

bool append_member(const RomSource& source, const RomEntry& entry, Bytes& data,
                   std::string& error, uint64_t limit) {
    return with_member(
        source, entry, error,
        [&](const ZipArchive& a, const ZipEntry& d) { return extract(a, d, entry, data, limit); },
        [&] { return read_loose(source.folder, entry, data, error, limit); });
}

bool read_member(const RomSource& source, const RomEntry& entry, Bytes& data, std::string& error,
                 uint64_t limit) {
    data.clear();
    return append_member(source, entry, data, error, limit);
}

bool scan_member(const RomSource& source, const RomEntry& entry, MemberScan& scan,
                 std::string& error, uint64_t limit) {
    scan.size = 0;
    return with_member(
        source, entry, error,
        [&](const ZipArchive& a, const ZipEntry& d) { return scan_entry(a, d, entry, scan, limit); },
        [&] { return scan_loose(source.folder, entry, scan, error, limit); });
}

bool member_size(const RomSource& source, const RomEntry& entry, uint64_t& size) {
    for (const ZipArchive& a : source.archives) {
        for (const ZipEntry& d : a.entries) {
            if (!matches(d, entry)) continue;
            size = d.size;
            return true;
        }
    }
    if (source.folder.empty()) return false;
    struct stat st {};
    std::string path = source.folder + "/" + entry.name;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

}  // namespace zephr
