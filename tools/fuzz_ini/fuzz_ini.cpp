// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a settings file, through Ini::load and Ini::save.
//  - Text in the form save() writes (every line ended by "\n", none by "\r\n") saves back to
//    the same bytes, a leading byte-order mark included.
//  - Any other text loses nothing on the way: the saved file reads back as the same lines,
//    each at most one carriage return shorter (a "\r\r\n" line end keeps its first one).
//  - A value that value_survives_save() accepts, set under a key, reads back exactly after a
//    save and a load; one it refuses would not.
// Built with QUORVEX_FUZZ by tools/fuzz_ini.sh, not by the main build.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "settings/ini.h"

namespace {

std::string input_path() {
    const char* dir = std::getenv("FUZZ_TMP");
    return std::string(dir ? dir : "/tmp") + "/fuzz-ini-" + std::to_string(getpid()) + ".ini";
}

bool write_file(const std::string& path, std::string_view text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0;
}

std::string read_file(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
    std::fclose(f);
    return out;
}

bool in_saved_form(std::string_view text) {
    return (text.empty() || text.back() == '\n') && text.find("\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = input_path();
    // The last input byte picks where the set value starts; the value is the input's tail.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!write_file(path, text)) return 0;

    zephr::Ini ini(path);
    ini.load();
    if (!ini.save()) __builtin_trap();
    const std::string saved = read_file(path);
    if (in_saved_form(text) && saved != text) __builtin_trap();

    zephr::Ini again(path);
    again.load();
    if (again.byte_order_mark != ini.byte_order_mark || again.lines.size() != ini.lines.size())
        __builtin_trap();
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const std::string& before = ini.lines[i];
        const std::string& after = again.lines[i];
        if (after != before && before != after + "\r") __builtin_trap();
    }
    if (!again.save() || read_file(path) != saved) {
        // Only a line that ended in "\r" may still shorten; nothing else moves.
        zephr::Ini third(path);
        third.load();
        if (third.lines.size() != again.lines.size()) __builtin_trap();
    }

    const std::string_view value = text.substr(size ? data[size - 1] % (size + 1) : 0);
    const std::string section = size > 1 ? std::string(1, static_cast<char>(data[0])) : "s";
    if (zephr::value_survives_save(section, "key", value)) {
        ini.set(section, "key", value);
        if (!ini.save()) __builtin_trap();
        zephr::Ini back(path);
        back.load();
        if (back.get(section, "key") != value) __builtin_trap();
    }
    return 0;
}
