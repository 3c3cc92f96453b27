// SPDX-License-Identifier: MIT
// The Inter faces compiled into the program.
#pragma once

#include <cstddef>

namespace zephr {

// "font_regular" or "font_semibold"; any other name gives null and size 0.
const unsigned char* embedded_font(const char* name, size_t* size);

}  // namespace zephr
