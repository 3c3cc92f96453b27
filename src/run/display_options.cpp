// SPDX-License-Identifier: MIT
#include "run/display_options.h"

#include <cstring>

#include "profile/game_command_line.h"
#include "settings/ini.h"

namespace zephr {

// Stores the option's own key, then follows the requirement one step: to the option it needs when
// turned on, to those that need it when turned off.
void switch_display_option(const std::vector<ProfileOption>& options, Ini& launcher_settings,
                           const char* name, bool on) {
    launcher_settings.set("video", name, on ? "1" : "0");
    const ProfileOption* option = find_profile_option(options, name);
    if (on && option && option->requires_option) {
        launcher_settings.set("video", option->requires_option, "1");
    } else if (!on) {
        // Only the dependent option records the link, so all are scanned.
        for (const ProfileOption& other : options)
            if (other.requires_option && std::strcmp(other.requires_option, name) == 0)
                launcher_settings.set("video", other.name, "0");
    }
}

}  // namespace zephr
