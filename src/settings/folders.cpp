// SPDX-License-Identifier: MIT
#include "settings/folders.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>

namespace zephr {

// Finds the program's folder and the data folder, falling back when SDL has no answer; an empty
// QUORVEX_HOME counts as unset.
std::filesystem::path base_folder_path() {
    if (const char* base = SDL_GetBasePath()) return base;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path data_folder_path() {
    const char* home = std::getenv("QUORVEX_HOME");
    if (home && *home) return home;
    if (char* pref = SDL_GetPrefPath("", "Quorvex")) {
        std::filesystem::path result = pref;
        // The caller owns SDL's string; result already holds a copy.
        SDL_free(pref);
        return result;
    }
    return base_folder_path() / "user";
}

}  // namespace zephr
