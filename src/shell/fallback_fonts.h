// SPDX-License-Identifier: MIT
// Glyphs that Inter lacks (file and folder names in other scripts): fonts on the desktop that
// cover them are found with fontconfig and merged into both faces, only once a text that
// needs them turns up, so a launcher that shows only Latin text never reads another font.
#pragma once

#include <string_view>

namespace zephr {

// Notes the characters of a UTF-8 text that the faces cannot draw. Cheap for ASCII; may be
// called at any time after load_fonts, also inside a frame.
void want_glyphs(std::string_view utf8);

// Between frames: finds a font for each noted character and merges it into both faces. True
// when a font was added, so the caller draws again. A character no font covers keeps
// ImGui's fallback box and is never looked up again.
bool load_wanted_glyphs();

}  // namespace zephr
