// SPDX-License-Identifier: MIT
// [SECTION] Zip writing
// [SECTION] CRC forging
// [SECTION] Member contents
// [SECTION] Variants

#include "rom_set_maker.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "profile/program_cipher.h"

namespace zephr {
namespace {

// Builds a made-up ROM set in memory and writes it, whole or broken in a chosen way, as zip or
// loose files. The twelve members come from fixed seeds, not from system randomness. They are
// generated once, deflated once when first wanted, and copied for the variants, which change their
// copies. build_zip then lays the entries out as they stand, without checking them, and that lets
// a variant lie about methods or counts. write_rom_set finds the variant by name in one table.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, which makes it little-endian like put16: 0x04034b50 goes out as 50 4b 03 04.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

uint32_t crc_of(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

}  // namespace

// [SECTION] Zip writing

ZipWriteEntry pack_member(const std::string& name, const uint8_t* data, size_t size,
                          bool deflated) {
    ZipWriteEntry e;
    e.name = name;
    e.crc = crc_of(data, size);
    e.size = static_cast<uint32_t>(size);
    e.method = deflated ? 8 : 0;
    if (!deflated) {
        e.stored.assign(data, data + size);
        return e;
    }
    z_stream zs{};
    // Negative window bits give a raw deflate stream, without the zlib header and checksum, which
    // is the form a zip member has.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // With deflateBound bytes of room, a single deflate call with Z_FINISH gets to the end of the
    // stream; the surplus is cut off afterwards.
    e.stored.resize(deflateBound(&zs, static_cast<uLong>(size)));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = e.stored.data();
    zs.avail_out = static_cast<uInt>(e.stored.size());
    deflate(&zs, Z_FINISH);
    e.stored.resize(zs.total_out);
    deflateEnd(&zs);
    return e;
}

// Lays out local headers with their data, then the central directory, then the end record. Sizes,
// CRC32 and method are copied from the entries unchecked. A negative announced_entries means the
// true count; any other number goes into the end record in its place.
std::vector<uint8_t> build_zip(const std::vector<ZipWriteEntry>& entries,
                               const std::string& comment, int announced_entries) {
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const ZipWriteEntry& e : entries) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);  // 1980-01-01
        put32(out, e.crc);
        put32(out, static_cast<uint32_t>(e.stored.size()));
        put32(out, e.size);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    uint32_t dir_offset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipWriteEntry& e = entries[i];
        put32(out, 0x02014b50);
        put16(out, 20);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.crc);
        put32(out, static_cast<uint32_t>(e.stored.size()));
        put32(out, e.size);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, offsets[i]);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // The end record holds both the start and the size of the directory, so the size has to be
    // taken before that record is appended.
    uint32_t dir_size = static_cast<uint32_t>(out.size()) - dir_offset;
    uint32_t count = announced_entries < 0 ? static_cast<uint32_t>(entries.size())
                                           : static_cast<uint32_t>(announced_entries);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, dir_size);
    put32(out, dir_offset);
    put16(out, static_cast<uint32_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

// [SECTION] CRC forging
// CRC32 is affine in the message bits: for a fixed length, flipping bit j of the last four bytes
// changes the CRC by a fixed amount e_j whatever comes before. Solving sum(x_j e_j) = delta over
// GF(2) gives the four bytes that reach any wanted CRC.

namespace {

// The four last bytes that take data whose CRC32 is `zero_tail_crc` with those bytes at zero
// to `target`.
void forge_tail(uint8_t* tail, uint32_t zero_tail_crc, uint32_t target) {
    uint32_t delta = zero_tail_crc ^ target;
    const uint8_t zero[4] = {0, 0, 0, 0};
    // XOR with the CRC of four zero bytes removes the constant part that the start value and the
    // final inversion add, leaving the pure effect of the one bit.
    uint32_t base = crc_of(zero, 4);
    // Rows: effect of each bit, paired with the bit itself, reduced to echelon form.
    uint32_t effect[32], bits[32];
    for (int j = 0; j < 32; ++j) {
        uint8_t probe[4] = {0, 0, 0, 0};
        // Bit j sits in byte j / 8: j = 10 sets 0x04 in byte 1. The last line of this function
        // takes the solution apart in the same order.
        probe[j / 8] = static_cast<uint8_t>(1u << (j % 8));
        effect[j] = crc_of(probe, 4) ^ base;
        bits[j] = 1u << j;
    }
    // Gauss-Jordan: afterwards row pivot_row[bit] has effect exactly 1 << bit.
    int pivot_row[32];
    // Goes from bit 31 down while row counts up, so bit 31 gets row 0 and bit 0 gets row 31. Rows
    // before the current one are already pivots and are left out of the search.
    for (int bit = 31, row = 0; bit >= 0; --bit) {
        int pivot = -1;
        for (int r = row; r < 32 && pivot < 0; ++r)
            if (effect[r] >> bit & 1) pivot = r;
        pivot_row[bit] = row;
        if (pivot < 0) continue;  // does not happen: CRC32 of four bytes is a bijection
        // Whatever is done to effect is done to bits too, so that effect[r] stays the CRC change
        // caused by flipping the tail bits in bits[r].
        std::swap(effect[row], effect[pivot]);
        std::swap(bits[row], bits[pivot]);
        // Clears the bit in the other rows, the earlier ones included; that leaves each pivot row
        // with a single bit in the end and spares a back substitution.
        for (int r = 0; r < 32; ++r) {
            if (r != row && (effect[r] >> bit & 1)) {
                effect[r] ^= effect[row];
                bits[r] ^= bits[row];
            }
        }
        ++row;
    }
    uint32_t solution = 0;
    // Each wanted bit brings in one row: a delta of 0x00000005 XORs the rows for bits 0 and 2.
    for (int bit = 0; bit < 32; ++bit)
        if (delta >> bit & 1) solution ^= bits[pivot_row[bit]];
    for (int i = 0; i < 4; ++i) tail[i] = static_cast<uint8_t>(solution >> (8 * i));
}

}  // namespace

// Needs at least four bytes and overwrites the last four, so their old contents are lost. They are
// zeroed before the CRC is taken because forge_tail starts from a zero tail.
void forge_crc(uint8_t* data, size_t size, uint32_t target) {
    uint8_t* tail = data + size - 4;
    std::memset(tail, 0, 4);
    forge_tail(tail, crc_of(data, size), target);
}

// [SECTION] Member contents

namespace {

// The splitmix64 generator. Its whole state is s, so equal seeds give equal sequences, independent
// of the platform and the standard library's own generators.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Data that deflates to about half, like real dumps: runs of fresh bytes from a skewed
// alphabet mixed with copies of earlier stretches.
Bytes make_content(uint64_t seed, size_t size) {
    Bytes out(size);
    Rng rng{seed};
    size_t pos = 0;
    while (pos < size) {
        uint64_t r = rng.next();
        size_t len;
        // About 60 steps in 256 copy, and none before 64 bytes exist.
        if (pos >= 64 && (r & 0xFF) < 60) {
            // Copies take 6 to 45 bytes from 1 to 16384 back; the distance does not exceed pos, so
            // the source lies within the bytes already written.
            len = 6 + (r >> 8) % 40;
            size_t dist = 1 + (r >> 20) % (pos < 16384 ? pos : 16384);
            if (len > size - pos) len = size - pos;
            // Has to go byte by byte: when dist is smaller than len, the copy reads bytes it has
            // just written. With dist 1 it repeats the last byte len times.
            for (size_t i = 0; i < len; ++i, ++pos) out[pos] = out[pos - dist];
        } else {
            len = 1 + (r >> 8) % 12;
            if (len > size - pos) len = size - pos;
            uint64_t bytes = rng.next();
            for (size_t i = 0; i < len; ++i, ++pos) {
                if (i % 8 == 0 && i) bytes = rng.next();
                // The skew keeps the output in 0x00 to 0x7F: 0x41 stays, while 0xE7 has its top
                // bit set and becomes 0x07.
                uint8_t b = static_cast<uint8_t>(bytes >> (8 * (i % 8)));
                // Skew towards small values, as code and pixel data are.
                out[pos] = (b & 0x80) ? static_cast<uint8_t>(b & 0x1F) : b;
            }
        }
    }
    return out;
}

constexpr size_t kKiB = 1024, kMiB = 1024 * 1024;

// The order of the add calls must be kept: reference_list_texts picks members by position, and
// write_fuzz_seeds takes the last one as the key.
std::vector<RomMember> generate_members() {
    std::vector<RomMember> members;
    auto add = [&](const char* name, Bytes data) {
        RomMember m;
        m.name = name;
        m.data = std::move(data);
        m.crc = crc_of(m.data.data(), m.data.size());
        members.push_back(std::move(m));
    };

    // The key: sixteen random bytes, then a range end of 1 MiB (the program's last 512 KiB is
    // left in the clear, as on the board) with the unused bits random.
    Rng key_rng{0x51u};
    uint8_t key[kProgramKeyBytes];
    for (size_t i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(key_rng.next());
    uint64_t r = key_rng.next();
    key[16] = static_cast<uint8_t>(r & 0xFE);
    key[17] = 0x10;
    key[18] = 0x00;
    key[19] = static_cast<uint8_t>((r >> 8) & 1);

    // Program: 1.5 MiB of plain code, encrypted as whole-program word indices, stored with
    // the low byte of each word first.
    Bytes plain = make_content(0x1001, 3 * 512 * kKiB);
    size_t words = plain.size() / 2;
    std::vector<uint16_t> w(words);
    // Low byte first: the bytes 34 12 become the word 0x1234. The loop that fills the parts splits
    // words in the same order.
    for (size_t k = 0; k < words; ++k) w[k] = static_cast<uint16_t>(plain[2 * k] | plain[2 * k + 1] << 8);
    ProgramKey pk;
    uint32_t end_bytes;
    program_key_setup(key, pk, end_bytes);
    // Source and destination are the same buffer. Positions count in 16-bit words from 0, hence
    // the halving of the byte end that program_key_setup filled in.
    program_encrypt(w.data(), w.data(), words, pk, 0, end_bytes / 2);
    const char* program_names[] = {"qvxu.03", "qvxu.04", "qvx.05"};
    for (int i = 0; i < 3; ++i) {
        Bytes part(512 * kKiB);
        // Part i begins at word i * 262144, so the three files cover the 786432 words without gap
        // or overlap.
        for (size_t k = 0; k < part.size() / 2; ++k) {
            uint16_t v = w[i * part.size() / 2 + k];
            part[2 * k] = static_cast<uint8_t>(v);
            part[2 * k + 1] = static_cast<uint8_t>(v >> 8);
        }
        add(program_names[i], std::move(part));
    }
    const char* graphics_names[] = {"qvx.14m", "qvx.16m", "qvx.18m", "qvx.20m"};
    for (int i = 0; i < 4; ++i) add(graphics_names[i], make_content(0x2001 + i, 2 * kMiB));
    add("qvx.01a", make_content(0x3001, 128 * kKiB));
    add("qvx.02", make_content(0x3002, 128 * kKiB));
    add("qvx.11m", make_content(0x4001, 2 * kMiB));
    add("qvx.12m", make_content(0x4002, 2 * kMiB));
    add("quorvex.key", Bytes(key, key + kProgramKeyBytes));
    return members;
}

}  // namespace

// Generated on the first call and kept until the program ends, about 13.75 MiB in all, so
// references into it stay valid.
const std::vector<RomMember>& reference_members() {
    static const std::vector<RomMember> members = generate_members();
    return members;
}

// Relies on the positions from generate_members: 0 to 2 program, 3 to 6 graphics, 7 and 8 sound
// program, 9 and 10 samples, 11 the key.
std::string reference_list_texts() {
    const auto& m = reference_members();
    char line[512];
    std::string out;
    auto token = [&](size_t i) {
        char t[64];
        std::snprintf(t, sizeof t, "%s:%08x", m[i].name.c_str(), m[i].crc);
        return std::string(t);
    };
    std::snprintf(line, sizeof line, "program:       %s %s %s\n", token(0).c_str(),
                  token(1).c_str(), token(2).c_str());
    out += line;
    std::snprintf(line, sizeof line, "graphics:      @800000 %s %s %s %s\n", token(3).c_str(),
                  token(4).c_str(), token(5).c_str(), token(6).c_str());
    out += line;
    std::snprintf(line, sizeof line, "sound program: %s %s\n", token(7).c_str(), token(8).c_str());
    out += line;
    std::snprintf(line, sizeof line, "samples:       %s %s\n", token(9).c_str(), token(10).c_str());
    out += line;
    std::snprintf(line, sizeof line, "key file:      %s\n", token(11).c_str());
    out += line;
    return out;
}

// [SECTION] Variants

namespace {

// Deflated members are packed once and shared by every variant.
const ZipWriteEntry& packed(size_t index) {
    // A map, because its elements stay where they are when others are added, so references handed
    // out earlier remain valid.
    static std::map<size_t, ZipWriteEntry> cache;
    auto it = cache.find(index);
    if (it == cache.end()) {
        const RomMember& m = reference_members()[index];
        it = cache.emplace(index, pack_member(m.name, m.data.data(), m.data.size())).first;
    }
    return it->second;
}

// An unknown name gives the size of the list, one past the last member. The callers index with the
// result directly, so they must pass names that exist.
size_t index_of(const std::string& name) {
    const auto& m = reference_members();
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i].name == name) return i;
    return m.size();
}

// Returns copies, so a variant can rename or damage entries without touching the cache.
std::vector<ZipWriteEntry> all_packed() {
    std::vector<ZipWriteEntry> entries;
    for (size_t i = 0; i < reference_members().size(); ++i) entries.push_back(packed(i));
    return entries;
}

std::vector<ZipWriteEntry> packed_except(std::initializer_list<const char*> left_out) {
    std::vector<ZipWriteEntry> entries;
    for (const ZipWriteEntry& e : all_packed()) {
        bool keep = true;
        for (const char* name : left_out) keep = keep && e.name != name;
        if (keep) entries.push_back(e);
    }
    return entries;
}

// Returns a reference into the caller's vector, for editing in place. It is the first entry when
// no name matches, so the vector must not be empty.
ZipWriteEntry& entry_named(std::vector<ZipWriteEntry>& entries, const std::string& name) {
    for (ZipWriteEntry& e : entries)
        if (e.name == name) return e;
    return entries.front();
}

// A member with changed contents but the reference CRC32, so that only its length tells.
ZipWriteEntry forged_member(const std::string& name, size_t new_size) {
    const RomMember& m = reference_members()[index_of(name)];
    Bytes data(new_size);
    // forge_crc then overwrites the last four bytes. In a 19-byte key, bytes 0 to 14 stay as they
    // were and 15 to 18 are forged; in a program file one byte longer, the added 0x5A is among the
    // forged ones.
    for (size_t i = 0; i < new_size; ++i) data[i] = i < m.data.size() ? m.data[i] : 0x5A;
    forge_crc(data.data(), data.size(), m.crc);
    return pack_member(name, data.data(), data.size());
}

bool write_file(const std::filesystem::path& path, const uint8_t* data, size_t size,
                std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a full disk is noticed by the check below and not lost in the
    // destructor.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool write_zip(const std::filesystem::path& path, const std::vector<ZipWriteEntry>& entries,
               std::string& error, const std::string& comment = "", int announced = -1) {
    std::vector<uint8_t> bytes = build_zip(entries, comment, announced);
    return write_file(path, bytes.data(), bytes.size(), error);
}

bool write_loose(const std::filesystem::path& dir, std::initializer_list<const char*> names,
                 std::string& error) {
    for (const char* name : names) {
        const RomMember& m = reference_members()[index_of(name)];
        if (!write_file(dir / name, m.data.data(), m.data.size(), error)) return false;
    }
    return true;
}

bool write_all_loose_except(const std::filesystem::path& dir, const char* left_out,
                            std::string& error) {
    for (const RomMember& m : reference_members()) {
        if (left_out && m.name == left_out) continue;
        if (!write_file(dir / m.name, m.data.data(), m.data.size(), error)) return false;
    }
    return true;
}

bool write_garbage(const std::filesystem::path& path, std::string& error) {
    const char text[] = "This is not a zip file, only some text that happens to end in .zip.\n";
    return write_file(path, reinterpret_cast<const uint8_t*>(text), sizeof text - 1, error);
}

// Small zips of every shape the reader knows, for the fuzzer to start from.
bool write_fuzz_seeds(const std::filesystem::path& dir, std::string& error) {
    Bytes small = make_content(0x6001, 3000);
    std::vector<ZipWriteEntry> e = {
        pack_member("qvx.14m", small.data(), 1000),
        pack_member("gfx/qvx.16m", small.data() + 1000, 1000, false),
        pack_member("quorvex.key", reference_members().back().data.data(), kProgramKeyBytes),
    };
    ZipWriteEntry bzip = pack_member("qvx.02", small.data() + 2000, 1000);
    // Changed after packing: the headers claim method 12 while the data is still a deflate stream.
    bzip.method = 12;
    ZipWriteEntry empty = pack_member("empty", small.data(), 0);
    // In turn: three mixed members, one deflated, one stored, one of method 12 beside the key, one
    // without content, and no member at all, which leaves the 22 bytes of the end record.
    const std::vector<std::vector<ZipWriteEntry>> sets = {e, {e[0]}, {e[1]}, {bzip, e[2]}, {empty}, {}};
    int n = 0;
    for (const auto& set : sets) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%02d.zip", n++);
        if (!write_zip(dir / name, set, error)) return false;
    }
    // The comment moves the end record 300 bytes away from the end of the file, so a reader has to
    // search for it.
    if (!write_zip(dir / "seed-comment.zip", e, error, std::string(300, 'c'))) return false;
    return write_zip(dir / "seed-announce.zip", e, error, "", 9);
}

// Members of 256 MiB of zeros but for the four last bytes, which give each its CRC32. The
// zeros are deflated once for all of them, ended by a full flush; a raw deflate stream goes on
// in a new one from there, so each member only adds its own last bytes.
std::vector<ZipWriteEntry> oversized_members() {
    const size_t size = 256 * kMiB;
    Bytes zeros;
    zeros.assign(size, 0);
    // One CRC serves all: the members differ in the last four bytes only, and forge_tail starts
    // from those at zero.
    const uint32_t zero_tail_crc = crc_of(zeros.data(), zeros.size());
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> shared(deflateBound(&zs, static_cast<uLong>(size)));
    zs.next_in = zeros.data();
    zs.avail_in = static_cast<uInt>(size - 4);
    zs.next_out = shared.data();
    zs.avail_out = static_cast<uInt>(shared.size());
    // A full flush ends on a byte border without a final block and makes what follows independent
    // of earlier data. So the stream of the tail can be joined on by plain concatenation.
    deflate(&zs, Z_FULL_FLUSH);
    shared.resize(zs.total_out);
    deflateEnd(&zs);
    std::vector<ZipWriteEntry> entries;
    for (const RomMember& m : reference_members()) {
        uint8_t tail[4];
        forge_tail(tail, zero_tail_crc, m.crc);
        ZipWriteEntry entry = pack_member(m.name, tail, sizeof tail);
        entry.stored.insert(entry.stored.begin(), shared.begin(), shared.end());
        // pack_member saw four bytes and filled in their CRC32 and size; both are replaced by
        // those of the whole member. The twelve headers together promise 3 GiB.
        entry.crc = m.crc;
        entry.size = static_cast<uint32_t>(size);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Ties a variant's name and description to the function that makes it. By the time write is called
// its folder exists; on failure it returns false with the error text set.
struct VariantMaker {
    RomSetVariant info;
    std::function<bool(const std::filesystem::path&, std::string&)> write;
};

const std::vector<VariantMaker>& variant_makers() {
    using Path = std::filesystem::path;
    // A new variant needs just a row here: rom_set_variants and write_rom_set both go through this
    // table, in this order.
    static const std::vector<VariantMaker> makers = {
        {{"reference", "the usable set: quorvex.zip"},
         [](const Path& d, std::string& e) { return write_zip(d / "quorvex.zip", all_packed(), e); }},
        {{"renamed", "the whole set in a zip of another name: my set (copy).zip"},
         [](const Path& d, std::string& e) {
             return write_zip(d / "my set (copy).zip", all_packed(), e);
         }},
        {{"other-names", "quorvex.zip with qvxu.04 as program-b.bin and qvx.16m as gfx/qvx.16m"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             entry_named(entries, "qvxu.04").name = "program-b.bin";
             entry_named(entries, "qvx.16m").name = "gfx/qvx.16m";
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"missing-member", "quorvex.zip without qvx.14m"},
         [](const Path& d, std::string& e) {
             return write_zip(d / "quorvex.zip", packed_except({"qvx.14m"}), e);
         }},
        {{"damaged", "quorvex.zip whose qvx.16m data is damaged; its directory CRC32 is right"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             ZipWriteEntry& m = entry_named(entries, "qvx.16m");
             // Flips bits in 16 bytes in the middle of the packed data. The CRC32 and both sizes
             // stay, so the directory alone does not show the damage.
             for (size_t i = 0; i < 16; ++i) m.stored[m.stored.size() / 2 + i] ^= 0xA5;
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"clone", "a clone's quorvexu.zip (program and key) with the parent quorvex.zip beside it"},
         [](const Path& d, std::string& e) {
             // The two zips share no member: three are in the clone and the other nine in the
             // parent, so the full set needs both.
             std::vector<ZipWriteEntry> clone;
             for (const char* n : {"qvxu.03", "qvxu.04", "quorvex.key"})
                 clone.push_back(packed(index_of(n)));
             return write_zip(d / "quorvexu.zip", clone, e) &&
                    write_zip(d / "quorvex.zip", packed_except({"qvxu.03", "qvxu.04", "quorvex.key"}), e);
         }},
        {{"clone-alone", "the clone's quorvexu.zip without its parent"},
         [](const Path& d, std::string& e) {
             std::vector<ZipWriteEntry> clone;
             for (const char* n : {"qvxu.03", "qvxu.04", "qvx.05", "quorvex.key"})
                 clone.push_back(packed(index_of(n)));
             return write_zip(d / "quorvexu.zip", clone, e);
         }},
        {{"loose", "every member as a loose file"},
         [](const Path& d, std::string& e) { return write_all_loose_except(d, nullptr, e); }},
        {{"loose-broken-zip", "loose files beside a quorvex.zip that is not a zip"},
         [](const Path& d, std::string& e) {
             return write_all_loose_except(d, nullptr, e) && write_garbage(d / "quorvex.zip", e);
         }},
        {{"loose-mixed", "quorvex.zip with program, key and graphics; sound and samples loose"},
         [](const Path& d, std::string& e) {
             return write_zip(d / "quorvex.zip",
                              packed_except({"qvx.01a", "qvx.02", "qvx.11m", "qvx.12m"}), e) &&
                    write_loose(d, {"qvx.01a", "qvx.02", "qvx.11m", "qvx.12m"}, e);
         }},
        {{"loose-missing", "loose files without qvx.12m"},
         [](const Path& d, std::string& e) { return write_all_loose_except(d, "qvx.12m", e); }},
        {{"loose-wrong", "loose files with other contents in qvx.01a"},
         [](const Path& d, std::string& e) {
             if (!write_all_loose_except(d, "qvx.01a", e)) return false;
             Bytes other = make_content(0x7001, 128 * kKiB);
             return write_file(d / "qvx.01a", other.data(), other.size(), e);
         }},
        {{"short-key", "quorvex.zip with a 19-byte key file that has the right CRC32"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             entry_named(entries, "quorvex.key") = forged_member("quorvex.key", 19);
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"odd-program", "quorvex.zip whose qvx.05 is one byte longer, with the right CRC32"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             entry_named(entries, "qvx.05") = forged_member("qvx.05", 512 * kKiB + 1);
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"unequal-graphics", "quorvex.zip whose qvx.18m is 2 bytes short, with the right CRC32"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             entry_named(entries, "qvx.18m") = forged_member("qvx.18m", 2 * kMiB - 2);
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"method-12", "quorvex.zip whose qvx.02 claims method 12 (bzip2)"},
         [](const Path& d, std::string& e) {
             auto entries = all_packed();
             entry_named(entries, "qvx.02").method = 12;
             return write_zip(d / "quorvex.zip", entries, e);
         }},
        {{"long-comment", "quorvex.zip with a zip comment of 65535 bytes"},
         [](const Path& d, std::string& e) {
             // The largest length the 16-bit field can hold, which puts the end record as far from
             // the end of the file as the format allows.
             return write_zip(d / "quorvex.zip", all_packed(), e, std::string(65535, '#'));
         }},
        {{"more-entries", "quorvex.zip whose end record announces 20 entries more than it holds"},
         [](const Path& d, std::string& e) {
             return write_zip(d / "quorvex.zip", all_packed(), e, "",
                              static_cast<int>(reference_members().size()) + 20);
         }},
        {{"oversized", "quorvex.zip of about 3 MB whose members are 256 MiB of zeros each, with "
                       "the right CRC32s"},
         [](const Path& d, std::string& e) { return write_zip(d / "quorvex.zip", oversized_members(), e); }},
        {{"not-zip", "a quorvex.zip that is plain text"},
         [](const Path& d, std::string& e) { return write_garbage(d / "quorvex.zip", e); }},
        {{"fuzz-seeds", "small zips of every shape, for the zip fuzzer"}, write_fuzz_seeds},
    };
    return makers;
}

}  // namespace

const std::vector<RomSetVariant>& rom_set_variants() {
    static const std::vector<RomSetVariant> variants = [] {
        std::vector<RomSetVariant> v;
        for (const VariantMaker& m : variant_makers()) v.push_back(m.info);
        return v;
    }();
    return variants;
}

bool write_rom_set(const std::filesystem::path& dir, const std::string& variant,
                   std::string& error) {
    std::string name = variant.empty() ? "reference" : variant;
    for (const VariantMaker& m : variant_makers()) {
        // The folder is made only after a name has matched, so an unknown variant leaves nothing
        // behind.
        if (name != m.info.name) continue;
        std::error_code ec;
        // A folder that already exists is no error. Its files stay, apart from those the variant
        // writes over.
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot make the folder " + dir.string();
            return false;
        }
        return m.write(dir, error);
    }
    error = "no variant named " + name;
    return false;
}

}  // namespace zephr
