// SPDX-License-Identifier: MIT
// The on-screen keyboard drawn over the lower part of the window, driven by the gamepad (the
// d-pad or the left stick move, A types, X deletes, Y types a space, B or Start closes and
// keeps the text) or by the mouse. Its layout and edits are onscreen_keyboard.h's.
#pragma once

#include "shell/onscreen_keyboard.h"

namespace zephr {

class App;

// The panel's top in pixels on screen: the bottom of the window while the keyboard is closed.
float keyboard_panel_top(const OnscreenKeyboard& keyboard);
// The panel's height in pixels, 0 while the keyboard is closed.
float keyboard_panel_height(const OnscreenKeyboard& keyboard);
// After the root window: draws the open keyboard and applies this frame's presses to it.
void draw_keyboard_panel(App& app);

}  // namespace zephr
