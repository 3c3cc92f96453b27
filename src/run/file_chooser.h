// SPDX-License-Identifier: MIT
// The launcher's own file chooser, usable with a gamepad: a modal popup that lists one folder
// at a time (the listing itself is in chooser_listing.h).
#pragma once

#include "run/chooser_listing.h"

namespace zephr {

class App;

// Draws the "##browse" popup when it is open and acts on the user's choice; the Game page
// calls it once per frame.
void draw_file_chooser(App& app);

}  // namespace zephr
