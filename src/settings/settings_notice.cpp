// SPDX-License-Identifier: MIT
#include "settings/settings_notice.h"

#include <cstdio>
#include <string>

#include "settings/ini.h"

namespace zephr {

bool settings_notice(const Ini& settings, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    if (!settings.unread_reason.empty()) {
        const std::string name = settings.path.filename().string();
        std::snprintf(out, size, "Couldn't read %s (%s), so changes here won't be saved to it.",
                      name.c_str(), settings.unread_reason.c_str());
        return true;
    }
    if (!settings.save_error.empty()) {
        std::snprintf(out, size, "Couldn't save the settings: %s.", settings.save_error.c_str());
        return true;
    }
    return false;
}

}  // namespace zephr
