// SPDX-License-Identifier: MIT
// make_rom_set: writes this game's reference ROM set, or one of its broken variants.
#include <cstdio>
#include <cstring>
#include <string>

#include "rom_set_maker.h"

namespace {

// Turns the command line into a single call: --lists prints the member lists, otherwise the first
// argument is the folder to write into and the second, if present, names the variant.
void print_usage() {
    std::printf(
        "usage: make_rom_set DIR [VARIANT]\n"
        "       make_rom_set --lists\n"
        "Writes the usable reference set as DIR/quorvex.zip (DIR is created), or the named\n"
        "variant into DIR. --lists prints the member lists with their CRC32 values.\n"
        "Variants:\n");
    for (const zephr::RomSetVariant& v : zephr::rom_set_variants())
        std::printf("  %-17s %s\n", v.name, v.description);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--lists") == 0) {
        std::fputs(zephr::reference_list_texts().c_str(), stdout);
        return 0;
    }
    // A first argument that starts with '-' is not taken as a folder, so a mistyped option gets
    // the usage text and status 1; --help or -h alone gets status 0.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        print_usage();
        return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
                   ? 0
                   : 1;
    }
    std::string error;
    if (!zephr::write_rom_set(argv[1], argc == 3 ? argv[2] : "", error)) {
        std::fprintf(stderr, "make_rom_set: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
