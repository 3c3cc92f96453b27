// SPDX-License-Identifier: MIT
// A small read-only zip reader for ROM sets: end record, central directory, local headers,
// stored and deflated members. Members are looked up by CRC32 (or by name) across the opened
// archives and then as loose files of a folder, and verified by CRC32.
//
// Depends on the C library and zlib only, so the fuzz target can build it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace zephr {

// One member as the central directory describes it.
struct ZipEntry {
    std::string name;  // as stored; may contain "/" for folders inside the archive
    uint32_t crc = 0;
    uint32_t compressed_size = 0;
    uint32_t size = 0;
    uint32_t local_header_offset = 0;
    uint16_t method = 0;
};

struct ZipArchive {
    std::string path;
    std::vector<ZipEntry> entries;  // central directory order
};

// One wanted member of a set: crc 0 means no CRC32 is expected (then it is found by name).
struct RomEntry {
    std::string name;
    uint32_t crc = 0;
};

// Where members are looked for: the archives in order, then the folder's loose files.
struct RomSource {
    std::vector<ZipArchive> archives;
    std::string folder;  // empty when the set was chosen as a file
};

// The largest member the reader will unpack, from a zip or as a loose file; far above any
// member of a real set, it keeps a hostile directory or a huge file from making the reader
// allocate gigabytes.
constexpr uint32_t kMaxMemberSize = 256u << 20;

// The largest central directory the reader will hold; a set's directory is a few KiB.
constexpr uint32_t kMaxDirectorySize = 16u << 20;

// The reader's message when the memory for a member is not there.
extern const char* const kNoMemoryMessage;

// Raw deflate cannot expand more than about 1032 : 1; a larger declared size is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Reads the end record and central directory of `path` into `archive` (whose path is set first,
// whatever the outcome). False when the file cannot be opened, is not a regular file (a FIFO or
// a device is never waited on or read), has no end record or its directory cannot be read in
// full.
bool open_zip(ZipArchive& archive, const std::string& path);

// Finds `entry` in `source` and puts exactly its bytes in `data`. On failure `data` is empty and
// `error` holds a lower-case message for the user. A member larger than `limit` (or than
// kMaxMemberSize) is refused before anything is allocated, with the message of a member that
// cannot be read; a loose file that is not a regular file is never opened for reading.
bool read_member(const RomSource& source, const RomEntry& entry, Bytes& data, std::string& error,
                 uint64_t limit = kMaxMemberSize);

// As read_member, but the member's bytes are appended to `data` (which grows by exactly the
// member's size); on failure `data` keeps its previous size. Lets the set loader unpack straight
// into its images instead of copying each member once more.
bool append_member(const RomSource& source, const RomEntry& entry, Bytes& data, std::string& error,
                   uint64_t limit = kMaxMemberSize);

// What streaming a member gave: its size, and its first bytes when a place for them is given.
struct MemberScan {
    uint64_t size = 0;
    uint8_t* head = nullptr;  // receives the first head_capacity bytes, when not null
    size_t head_capacity = 0;
};

// The bytes a scan reads and unpacks at a time: the whole of its memory, with zlib's window.
constexpr size_t kScanWindow = 64u << 10;

// As read_member, with the same outcome and messages, but the member is read once through a
// bounded window and only its CRC32 and size are kept: checking a set costs no images.
bool scan_member(const RomSource& source, const RomEntry& entry, MemberScan& scan,
                 std::string& error, uint64_t limit = kMaxMemberSize);

// The size `entry` would have when read from `source`: the declared size of the zip entry
// read_member would unpack, or the length of the loose file. False when it is found nowhere
// or the loose file is not a regular file (read_member then says why). Reads no member data.
bool member_size(const RomSource& source, const RomEntry& entry, uint64_t& size);

}  // namespace zephr
