// SPDX-License-Identifier: MIT
// The ROM-set check, and the set loader that builds the board's memory images. The check
// streams each member once and builds no images: the launcher never uses them, and building
// them doubled the time to the first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "profile/game_profile.h"
#include "profile/program_cipher.h"
#include "profile/zip_reader.h"

namespace zephr {

// The most a whole set may unpack to, all members together: several times this game's set
// (the reference set unpacks to 14 MiB), yet it keeps a set of forged members from costing
// gigabytes at every check. The images and the members being arranged need about twice the
// cap at the peak.
constexpr uint64_t kMaxSetSize = 96u << 20;

// What one set is made of. Lists are in load order; graphics come in groups of four.
struct RomSetMembers {
    std::vector<RomEntry> program;
    std::vector<RomEntry> graphics;
    std::vector<RomEntry> sound_program;
    std::vector<RomEntry> samples;
    std::vector<RomEntry> key_file;  // only the first entry is used
    std::string set_name;            // the set's own zip, without ".zip"
    std::string parent_name;         // the parent set's zip, without ".zip"
    uint64_t graphics_offset = 0;    // zero bytes ahead of the graphics data
    uint64_t max_unpacked = kMaxSetSize;  // all members together, in bytes
};

// The board's memory images as the loader builds them.
struct RomImages {
    Bytes program;
    Bytes decrypted_program;
    Bytes graphics;
    Bytes sound_program;
    Bytes samples;
    ProgramKey key{};
    uint32_t encrypted_end = 0;  // bytes
};

// What the loader would build, known from the members' sizes and the key file alone.
struct RomSetLayout {
    uint64_t program_bytes = 0;  // also the decrypted program's
    uint64_t graphics_bytes = 0;
    uint64_t sound_program_bytes = 0;
    uint64_t samples_bytes = 0;
    ProgramKey key{};
    uint32_t encrypted_end = 0;  // bytes
};

// This game's member lists, one text per list ("name:crc32" tokens; graphics start "@offset").
extern const char* const kProgramList;
extern const char* const kGraphicsList;
extern const char* const kSoundProgramList;
extern const char* const kSamplesList;
extern const char* const kKeyFileList;

// One list text into its entries: "name:hex" gives a CRC32, a bare name gives crc 0.
// A leading "@hex" token (graphics) is not an entry; see parse_graphics_offset.
std::vector<RomEntry> parse_rom_list(const char* text);

// The "@hex" offset at the start of a graphics list; 0 without one.
uint64_t parse_graphics_offset(const char* text);

// This game's set description, built afresh from the list texts.
RomSetMembers quorvex_rom_set_members();

// Loads the set at `path` (zip or folder) into `images`; false with `error` on the first fault.
bool load_rom_set(const std::string& path, const RomSetMembers& set_members, RomImages& images,
                  std::string& error);

// Reads every member of the set at `path` once, in the loader's order, through a bounded window:
// true when load_rom_set would load it, else false with the loader's message for the first
// fault. Fills `layout` when true.
bool verify_rom_set(const std::string& path, const RomSetMembers& set_members, RomSetLayout& layout,
                    std::string& error);

// Rearranges `count` 64-bit words (a power of two, at least 2) as the board's graphics
// hardware expects them: halves unshuffled recursively, then the middle quarters exchanged.
void unshuffle_graphics(uint64_t* words, size_t count);

// The profile's check: status 0 with the set's name, or 2 with one sentence naming the fault.
CheckResult check_rom_set(const std::string& path);

// Looks for a usable folder named "rom" in `start` and the folders above it; empty when none.
std::string find_rom_set(const std::filesystem::path& start);

// `--check PATH`: prints the check's message and a newline on standard output ("PATH isn't
// there." when nothing is); returns 0 when the set is usable, 2 when it is not.
int run_check_command(const std::string& path);

}  // namespace zephr
