// SPDX-License-Identifier: MIT
// Makes this game's reference ROM set, and broken variants of it, for tests, demos and
// benchmarks. Everything is deterministic: the same program always writes the same bytes, and
// the CRC32 values in the launcher's member lists are those of these members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "profile/zip_reader.h"

namespace zephr {

// One member of a zip to write, as it will be stored.
struct ZipWriteEntry {
    std::string name;
    std::vector<uint8_t> stored;  // the bytes after the local header (deflated or not)
    uint32_t crc = 0;             // written into both headers
    uint32_t size = 0;            // uncompressed size written into both headers
    uint16_t method = 8;
};

// Packs `data` under `name`, deflated (raw, zlib level 6) or stored.
ZipWriteEntry pack_member(const std::string& name, const uint8_t* data, size_t size,
                          bool deflated = true);

// Lays out a whole zip file: local headers with data, central directory, end record.
// `announced_entries` replaces the entry count of the end record when not negative.
std::vector<uint8_t> build_zip(const std::vector<ZipWriteEntry>& entries,
                               const std::string& comment = "", int announced_entries = -1);

// Changes the last four bytes of data (size >= 4) so that its CRC32 becomes `target`.
void forge_crc(uint8_t* data, size_t size, uint32_t target);

// One generated member: name as the set writes it, its bytes, and its deflated form.
struct RomMember {
    std::string name;
    Bytes data;
    uint32_t crc = 0;
};

// The reference set's members in list order: program, graphics, sound program, samples, key.
// Built on first use and kept.
const std::vector<RomMember>& reference_members();

// The five list texts with the generated CRC32 values, one per line, as the launcher keeps them.
std::string reference_list_texts();

struct RomSetVariant {
    const char* name;
    const char* description;
};

// The variants write_rom_set knows, reference first.
const std::vector<RomSetVariant>& rom_set_variants();

// Writes `variant` ("" or "reference" for the usable set, DIR/quorvex.zip) into `dir`, creating
// it. False with `error` for an unknown variant or a failed write.
bool write_rom_set(const std::filesystem::path& dir, const std::string& variant,
                   std::string& error);

}  // namespace zephr
