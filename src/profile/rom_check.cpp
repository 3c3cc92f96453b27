// SPDX-License-Identifier: MIT
// [SECTION] The set's lists
// [SECTION] List parsing
// [SECTION] Graphics arrangement
// [SECTION] Set loader
// [SECTION] Streaming check
// [SECTION] Check, search and --check

#include "profile/rom_check.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "base/regular_file.h"

namespace zephr {

// [SECTION] The set's lists
// CRC32 values are those of the reference set that tools/rom_set_maker writes.

const char* const kProgramList = "qvxu.03:28001311 qvxu.04:8d9ff70a qvx.05:22628534";
const char* const kGraphicsList =
    "@800000 qvx.14m:597bbacf qvx.16m:fbfd8465 qvx.18m:d4267e33 qvx.20m:608c5f61";
const char* const kSoundProgramList = "qvx.01a:4b4e2d77 qvx.02:1712aa8f";
const char* const kSamplesList = "qvx.11m:e6e2bab2 qvx.12m:e3d242f7";
const char* const kKeyFileList = "quorvex.key:01d9f86d";

namespace {

const char* const kSetTitle = "Quorvex (USA 950321)";
const char* const kNotKey = "the key file is not a MVT-2 key";

// The board arranges its graphics in blocks of this many bytes.
constexpr size_t kGraphicsBlockBytes = 2097152;
constexpr size_t kGraphicsBlockWords = kGraphicsBlockBytes / 8;

}  // namespace

// [SECTION] List parsing

std::vector<RomEntry> parse_rom_list(const char* text) {
    std::vector<RomEntry> entries;
    const char* p = text;
    bool first = true;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        std::string token(start, p);
        bool offset_token = first && token[0] == '@';
        first = false;
        if (offset_token) continue;
        RomEntry e;
        size_t colon = token.find(':');
        e.name = token.substr(0, colon);
        if (colon != std::string::npos) {
            uint32_t crc = 0;
            for (size_t i = colon + 1; i < token.size(); ++i) {
                int c = static_cast<unsigned char>(token[i]);
                if (!std::isxdigit(c)) break;
                crc = crc << 4 | static_cast<uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
            }
            e.crc = crc;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

uint64_t parse_graphics_offset(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text != '@') return 0;
    return std::strtoull(text + 1, nullptr, 16);
}

RomSetMembers quorvex_rom_set_members() {
    RomSetMembers set_members;
    set_members.program = parse_rom_list(kProgramList);
    set_members.graphics = parse_rom_list(kGraphicsList);
    set_members.graphics_offset = parse_graphics_offset(kGraphicsList);
    set_members.sound_program = parse_rom_list(kSoundProgramList);
    set_members.samples = parse_rom_list(kSamplesList);
    set_members.key_file = parse_rom_list(kKeyFileList);
    set_members.set_name = "quorvex";
    set_members.parent_name = "quorvex";
    return set_members;
}

// [SECTION] Graphics arrangement
//
// Unfolding the recursion: exchanging the middle quarters of every block of 2^k words, for
// k = 2 .. n in that order, moves the word at index i to index rotr(i, 1) over n bits. So the
// whole rearrangement puts the even-indexed words first and the odd-indexed ones after them,
// which is one streaming pass instead of n passes.

void unshuffle_graphics(uint64_t* words, size_t count) {
    if (count <= 2) return;
    size_t half = count / 2;
    std::vector<uint64_t> odd(half);
    for (size_t i = 0; i < half; ++i) {
        odd[i] = words[2 * i + 1];
        words[i] = words[2 * i];  // i <= 2i: never overwrites a word still to be read
    }
    std::memcpy(words + half, odd.data(), half * sizeof(uint64_t));
}

namespace {

void swap_pairs(uint8_t* p, size_t size) {
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint16_t w;
        std::memcpy(&w, p + i, 2);
        w = static_cast<uint16_t>(w << 8 | w >> 8);
        std::memcpy(p + i, &w, 2);
    }
}

// Appends one member with its byte pairs swapped; a final odd byte is dropped.
bool append_swapped(const RomSource& source, const RomEntry& entry, Bytes& image,
                    std::string& error) {
    size_t at = image.size();
    if (!append_member(source, entry, image, error)) return false;
    size_t added = image.size() - at;
    swap_pairs(image.data() + at, added);
    if (added % 2) image.pop_back();
    return true;
}

void decrypt_program(RomImages& images) {
    size_t n = images.program.size() / 2;
    images.decrypted_program.resize(images.program.size());
    uint32_t end_words = images.encrypted_end / 2;
    const uint8_t* in = images.program.data();
    uint8_t* out = images.decrypted_program.data();
    // Words are formed and stored big-endian, a stretch at a time to stay in cache.
    constexpr size_t kChunk = 4096;
    uint16_t words[kChunk], plain[kChunk];
    for (size_t first = 0; first < n; first += kChunk) {
        size_t count = n - first < kChunk ? n - first : kChunk;
        for (size_t k = 0; k < count; ++k)
            words[k] = static_cast<uint16_t>(in[2 * (first + k)] << 8 | in[2 * (first + k) + 1]);
        program_decrypt(words, plain, count, images.key, static_cast<uint32_t>(first), end_words);
        for (size_t k = 0; k < count; ++k) {
            out[2 * (first + k)] = static_cast<uint8_t>(plain[k] >> 8);
            out[2 * (first + k) + 1] = static_cast<uint8_t>(plain[k]);
        }
    }
}

// The 8-byte word t of a group: two bytes from each member in group order.
inline uint64_t group_word(const Bytes* m, size_t t) {
    uint8_t b[8];
    for (int j = 0; j < 4; ++j) std::memcpy(b + 2 * j, m[j].data() + 2 * t, 2);
    uint64_t w;
    std::memcpy(&w, b, 8);
    return w;
}

// Interleaves one group of four members into `image` from byte `start` (4 x len bytes).
// When the arrangement into blocks is known to be final (a single group starting on a block
// boundary), each word goes straight to its arranged place; otherwise it goes in order and
// the blocks are arranged afterwards.
void place_group(const Bytes* m, size_t len, uint8_t* image, size_t start, bool arrange) {
    size_t words = len / 2;
    size_t t = 0;
    if (arrange) {
        size_t whole_blocks = words / kGraphicsBlockWords;
        for (size_t b = 0; b < whole_blocks; ++b) {
            uint8_t* block = image + start + b * kGraphicsBlockBytes;
            uint8_t* even = block;
            uint8_t* odd = block + kGraphicsBlockBytes / 2;
            for (size_t i = 0; i < kGraphicsBlockWords; i += 2, t += 2) {
                uint64_t w0 = group_word(m, t), w1 = group_word(m, t + 1);
                std::memcpy(even, &w0, 8);
                std::memcpy(odd, &w1, 8);
                even += 8;
                odd += 8;
            }
        }
    }
    for (; t < words; ++t) {
        uint64_t w = group_word(m, t);
        std::memcpy(image + start + 8 * t, &w, 8);
    }
    // With odd lengths the last byte of each member has no partner; its place stays zero.
    std::memset(image + start + 8 * words, 0, 4 * len - 8 * words);
}

bool load_graphics(const RomSource& source, const RomSetMembers& set_members, RomImages& images,
                   std::string& error) {
    Bytes& image = images.graphics;
    size_t offset = static_cast<size_t>(set_members.graphics_offset);
    image.assign(offset, 0);
    size_t groups = set_members.graphics.size() / 4;
    bool arrange_in_place = groups == 1 && offset % kGraphicsBlockBytes == 0;
    Bytes members[4];
    for (size_t g = 0; g < groups; ++g) {
        for (int j = 0; j < 4; ++j)
            if (!read_member(source, set_members.graphics[4 * g + j], members[j], error))
                return false;
        size_t len = members[0].size();
        for (int j = 1; j < 4; ++j) {
            if (members[j].size() != len) {
                error = "graphics files of different sizes";
                return false;
            }
        }
        size_t start = image.size();
        image.resize(start + 4 * len);
        place_group(members, len, image.data(), start, arrange_in_place);
    }
    if (!arrange_in_place) {
        size_t blocks = image.size() / kGraphicsBlockBytes;
        for (size_t b = 0; b < blocks; ++b) {
            uint64_t* words = reinterpret_cast<uint64_t*>(image.data() + b * kGraphicsBlockBytes);
            unshuffle_graphics(words, kGraphicsBlockWords);
        }
    }
    return true;
}

}  // namespace

// [SECTION] Set loader

namespace {

// Refuses, before anything is unpacked, a set whose members together declare more than the
// set may hold. Members are counted in load order; the first one that goes over the cap is
// named with the reader's own message for it. One that is found nowhere ends the count, so
// that the load itself names what is missing.
bool set_fits(const RomSource& source, const RomSetMembers& set_members, std::string& error) {
    const std::vector<RomEntry>* lists[] = {&set_members.program, &set_members.key_file,
                                            &set_members.graphics, &set_members.sound_program,
                                            &set_members.samples};
    uint64_t total = 0;
    for (const std::vector<RomEntry>* list : lists) {
        size_t count = list->size();
        if (list == &set_members.key_file) count = count ? 1 : 0;
        if (list == &set_members.graphics) count -= count % 4;
        for (size_t i = 0; i < count; ++i) {
            uint64_t size = 0;
            if (!member_size(source, (*list)[i], size)) return true;
            const uint64_t room = set_members.max_unpacked - total;
            if (size > room) {
                // The reader refuses it by the same limit; a loose file that shrank since the
                // first look is read, and counted at its new size.
                MemberScan scan;
                if (!scan_member(source, (*list)[i], scan, error, room)) return false;
                size = scan.size;
            }
            total += size;
        }
    }
    return true;
}

// Opens the chosen zip (or folder) with the set's own and parent zips beside it.
bool open_rom_source(const std::string& path, const RomSetMembers& set_members, RomSource& source,
                     std::string& error) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        error = "there is no " + path;
        return false;
    }

    std::string base;
    std::vector<std::string> candidates;
    if (std::filesystem::is_directory(status)) {
        source.folder = path;
        base = path;
    } else {
        candidates.push_back(path);
        size_t slash = path.rfind('/');
        base = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    for (const std::string* name : {&set_members.set_name, &set_members.parent_name}) {
        if (name->empty()) continue;
        std::string candidate = base + "/" + *name + ".zip";
        if (candidate != path) candidates.push_back(candidate);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        ZipArchive archive;
        if (open_zip(archive, candidates[i])) {
            source.archives.push_back(std::move(archive));
        } else if (i == 0 && source.folder.empty()) {
            error = path + " is not a zip file";
            return false;
        }
    }

    return true;
}

bool load_rom_set_images(const std::string& path, const RomSetMembers& set_members,
                         RomImages& images, std::string& error) {
    RomSource source;
    if (!open_rom_source(path, set_members, source, error)) return false;
    if (!set_fits(source, set_members, error)) return false;

    // The graphics share nothing with the other images, and the check holds up the window (or
    // a terminal) while it runs: they are unpacked on a second thread meanwhile. Every part
    // reads only its own members, so the first fault in the set's order can still be told
    // once both are done.
    std::string graphics_error;
    bool graphics_ok = false;
    auto load_graphics_part = [&] {
        try {
            graphics_ok = load_graphics(source, set_members, images, graphics_error);
        } catch (const std::bad_alloc&) {
            graphics_error = kNoMemoryMessage;
        }
    };
    std::thread graphics_thread;
    try {
        graphics_thread = std::thread(load_graphics_part);
    } catch (const std::system_error&) {
        load_graphics_part();  // no second thread to be had: one after the other
    }
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joiner{graphics_thread};

    for (const RomEntry& e : set_members.program)
        if (!append_swapped(source, e, images.program, error)) return false;

    if (set_members.key_file.empty()) {
        error = kNotKey;
        return false;
    }
    Bytes key_data;
    if (!read_member(source, set_members.key_file[0], key_data, error)) return false;
    if (key_data.size() < kProgramKeyBytes) {
        error = kNotKey;
        return false;
    }
    program_key_setup(key_data.data(), images.key, images.encrypted_end);
    decrypt_program(images);

    std::string sound_error;
    bool sound_ok = true;
    for (const RomEntry& e : set_members.sound_program)
        if (sound_ok && !append_member(source, e, images.sound_program, sound_error)) sound_ok = false;
    for (const RomEntry& e : set_members.samples)
        if (sound_ok && !append_swapped(source, e, images.samples, sound_error)) sound_ok = false;

    if (graphics_thread.joinable()) graphics_thread.join();
    if (!graphics_ok) {
        error = graphics_error;
        return false;
    }
    if (!sound_ok) {
        error = sound_error;
        return false;
    }
    return true;
}

}  // namespace

bool load_rom_set(const std::string& path, const RomSetMembers& set_members, RomImages& images,
                  std::string& error) {
    // Members are capped in size, but the images together can still exceed what the machine
    // has; that must end in a message, not a crash.
    try {
        return load_rom_set_images(path, set_members, images, error);
    } catch (const std::bad_alloc&) {
        error = kNoMemoryMessage;
        return false;
    }
}

// [SECTION] Streaming check

namespace {

// The loader's steps in its order, each member read once and let go; every fault is the one
// the loader would meet first.
bool verify_members(const RomSource& source, const RomSetMembers& set_members, RomSetLayout& layout,
                    std::string& error) {
    MemberScan scan;
    for (const RomEntry& e : set_members.program) {
        if (!scan_member(source, e, scan, error)) return false;
        layout.program_bytes += scan.size - scan.size % 2;  // an odd last byte has no pair
    }

    if (set_members.key_file.empty()) {
        error = kNotKey;
        return false;
    }
    uint8_t key_data[kProgramKeyBytes];
    MemberScan key_scan;
    key_scan.head = key_data;
    key_scan.head_capacity = sizeof key_data;
    if (!scan_member(source, set_members.key_file[0], key_scan, error)) return false;
    if (key_scan.size < kProgramKeyBytes) {
        error = kNotKey;
        return false;
    }
    program_key_setup(key_data, layout.key, layout.encrypted_end);

    layout.graphics_bytes = set_members.graphics_offset;
    const size_t groups = set_members.graphics.size() / 4;
    for (size_t g = 0; g < groups; ++g) {
        uint64_t sizes[4];
        for (int j = 0; j < 4; ++j) {
            if (!scan_member(source, set_members.graphics[4 * g + j], scan, error)) return false;
            sizes[j] = scan.size;
        }
        for (int j = 1; j < 4; ++j) {
            if (sizes[j] != sizes[0]) {
                error = "graphics files of different sizes";
                return false;
            }
        }
        layout.graphics_bytes += 4 * sizes[0];
    }

    for (const RomEntry& e : set_members.sound_program) {
        if (!scan_member(source, e, scan, error)) return false;
        layout.sound_program_bytes += scan.size;
    }
    for (const RomEntry& e : set_members.samples) {
        if (!scan_member(source, e, scan, error)) return false;
        layout.samples_bytes += scan.size - scan.size % 2;
    }
    return true;
}

}  // namespace

bool verify_rom_set(const std::string& path, const RomSetMembers& set_members, RomSetLayout& layout,
                    std::string& error) {
    layout = RomSetLayout{};
    RomSource source;
    try {
        return open_rom_source(path, set_members, source, error) &&
               set_fits(source, set_members, error) &&
               verify_members(source, set_members, layout, error);
    } catch (const std::bad_alloc&) {
        error = kNoMemoryMessage;
        return false;
    }
}

// [SECTION] Check, search and --check

// A link that leads back to itself is there, only never to a file.
static bool loop_of_links(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) != 0 && errno == ELOOP;
}

CheckResult check_rom_set(const std::string& path) {
    CheckResult result{2, ""};
    if (path.empty() || !any_file_at(path)) {
        result.message = loop_of_links(path) ? "Not usable: " + path + " is a loop of symbolic links."
                                             : "It isn't there any more.";
        return result;
    }
    RomSetMembers set_members = quorvex_rom_set_members();
    std::string error;
    RomSetLayout layout;
    const bool usable = verify_rom_set(path, set_members, layout, error);
    if (usable) {
        result.status = 0;
        result.message = kSetTitle;
    } else {
        result.message = "Not usable: " + error +
                         ". This port needs the set quorvex (Quorvex (USA 950321)), with its key "
                         "file. Other versions and regions of the game will not work.";
    }
    return result;
}

std::string find_rom_set(const std::filesystem::path& start) {
    std::filesystem::path current = start;
    for (int pass = 0; pass < 8; ++pass) {
        if (current.empty()) return {};
        std::filesystem::path candidate = current / "rom";
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec) &&
            check_rom_set(candidate.string()).status != 2)
            return candidate.string();
        std::filesystem::path parent = current.parent_path();
        if (parent == current) return {};
        current = parent;
    }
    return {};
}

int run_check_command(const std::string& path) {
    // The check's own words are for a chosen set that has gone; a path given here may never
    // have been there. A loop of links is there, and the check names it.
    if (path.empty() || (!any_file_at(path) && !loop_of_links(path))) {
        std::printf("%s isn't there.\n", path.empty() ? "The empty path" : path.c_str());
        std::fflush(stdout);
        return 2;
    }
    CheckResult result = game_profile().check(path);
    std::printf("%s\n", result.message.c_str());
    std::fflush(stdout);
    return result.status == 0 ? 0 : 2;
}

}  // namespace zephr
