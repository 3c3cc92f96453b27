// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a zip file, through open_zip and read_member of every
// entry it lists, by CRC32 and by name, and through scan_member, which must agree with it.
// Built with QUORVEX_FUZZ; tools/fuzz_zip.sh runs it.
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
        // The streaming scan must reach the same outcome, message and size.
        for (uint32_t crc : {e.crc, 0u}) {
            std::string read_error, scan_error;
            const bool read = zephr::read_member(source, {e.name, crc}, out, read_error);
            zephr::MemberScan scan;
            const bool scanned = zephr::scan_member(source, {e.name, crc}, scan, scan_error);
            if (read != scanned || (read ? scan.size != out.size() : scan_error != read_error))
                __builtin_trap();
        }
    }
    return 0;
}
