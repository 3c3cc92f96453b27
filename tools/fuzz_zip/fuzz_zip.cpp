// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a zip file, through open_zip and read_member of every
// entry it lists, by CRC32 and by name. Built with QUORVEX_FUZZ; tools/fuzz_zip.sh runs it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "profile/zip_reader.h"

namespace {

std::string input_path() {
    const char* dir = std::getenv("FUZZ_TMP");
    return std::string(dir ? dir : "/tmp") + "/fuzz-zip-" + std::to_string(getpid()) + ".zip";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = input_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    zephr::RomSource source;
    source.archives.resize(1);
    zephr::open_zip(source.archives[0], path);
    const auto entries = source.archives[0].entries;
    size_t tried = 0;
    for (const zephr::ZipEntry& e : entries) {
        if (++tried > 16) break;
        zephr::Bytes out;
        std::string error;
        if (zephr::read_member(source, {e.name, e.crc}, out, error) && e.crc != 0 && out.size() != e.size)
            __builtin_trap();  // success must mean exactly the declared bytes
        zephr::read_member(source, {e.name, 0}, out, error);
    }
    return 0;
}
