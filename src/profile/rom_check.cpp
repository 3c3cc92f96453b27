#include "profile/rom_check.h"

#include <cstdio>

namespace zephr {

// Stand-ins until the set loader lands: nothing is usable yet.
CheckResult check_rom_set(const std::string&) { return {2, "It isn't there any more."}; }

std::string find_rom_set(const std::filesystem::path&) { return {}; }

int run_check_command(const std::string& path) {
    CheckResult r = check_rom_set(path);
    std::printf("%s\n", r.message.c_str());
    return r.status == 0 ? 0 : 2;
}

}  // namespace zephr
