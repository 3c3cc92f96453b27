#include "run/display_options.h"

#include <cstring>

#include "settings/ini.h"

namespace zephr {
namespace {

const ProfileOption* find_option(const std::vector<ProfileOption>& options, const char* name) {
    for (const ProfileOption& option : options)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

}  // namespace

bool display_option_on(const std::vector<ProfileOption>& options, const Ini& launcher_settings,
                       const char* name) {
    // The profile's requirements never form a cycle; the step bound keeps a faulty one finite.
    for (size_t steps = 0; name && steps <= options.size(); ++steps) {
        const ProfileOption* option = find_option(options, name);
        if (!option) return false;
        const std::string stored = launcher_settings.get("video", option->name);
        if (!(option->default_on ? stored != "0" : stored == "1")) return false;
        name = option->requires_option;
        if (!name) return true;
    }
    return false;
}

void switch_display_option(const std::vector<ProfileOption>& options, Ini& launcher_settings,
                           const char* name, bool on) {
    launcher_settings.set("video", name, on ? "1" : "0");
    const ProfileOption* option = find_option(options, name);
    if (on && option && option->requires_option) {
        launcher_settings.set("video", option->requires_option, "1");
    } else if (!on) {
        for (const ProfileOption& other : options)
            if (other.requires_option && std::strcmp(other.requires_option, name) == 0)
                launcher_settings.set("video", other.name, "0");
    }
}

}  // namespace zephr
