// SPDX-License-Identifier: MIT
// What the launcher's own file chooser keeps between frames: the folder it shows and the
// entries read from it, the focused row, and the requests that the next frame acts on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "run/chooser_listing.h"

namespace zephr {

struct ChooserState {
    bool open_requested = false;
    bool list_changed = false;
    std::filesystem::path folder;
    ChooserListing listing;  // the shown folder's entries, read beside the interface
    int32_t focused_row = 0;  // entry index of the focused row, -1 for ".."
    bool scroll_to_focus = false;  // the focused row moved when the entries were sorted
    bool focus_first = false;  // focus the first entry once it comes in
    int32_t listings_left = 0;  // folders left before they were read to the end
    // Fitted paths, rebuilt every frame in place without allocating once grown.
    std::string folder_text;
    std::string row_text;
};

}  // namespace zephr
