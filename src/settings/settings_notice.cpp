// SPDX-License-Identifier: MIT
#include "settings/settings_notice.h"

#include <cstdio>
#include <string>

#include "settings/ini.h"

namespace zephr {

// Picks one sentence from the state that Ini's load() and save() leave behind; the first case that
// matches wins. A sentence longer than `size` is cut short by snprintf, and the result is still
// true.
bool settings_notice(const Ini& settings, char* out, size_t size) {
    if (size > 0) out[0] = '\0';
    // Comes first because save() returns early while this is set and leaves `save_error` as it
    // was, perhaps empty or from an earlier save.
    if (!settings.unread_reason.empty()) {
        const std::string name = settings.path.filename().string();
        std::snprintf(out, size, "Couldn't read %s (%s), so changes here won't be saved to it.",
                      name.c_str(), settings.unread_reason.c_str());
        return true;
    }
    // A damaging save sets `save_error` too, so the plain failure test must come after this one.
    if (settings.save_damaged) {
        const std::string name = settings.path.filename().string();
        if (!settings.old_text_copy.empty())
            std::snprintf(out, size, "Couldn't save the settings (%s), and %s may be damaged: its old text is in %s.",
                          settings.save_error.c_str(), name.c_str(), settings.old_text_copy.c_str());
        else
            std::snprintf(out, size,
                          "Couldn't save the settings (%s), and %s may be damaged: no copy of its old text "
                          "could be made.",
                          settings.save_error.c_str(), name.c_str());
        return true;
    }
    // load() does not clear this, so the sentence stays until a save succeeds.
    if (!settings.save_error.empty()) {
        std::snprintf(out, size, "Couldn't save the settings: %s.", settings.save_error.c_str());
        return true;
    }
    return false;
}

}  // namespace zephr
