// SPDX-License-Identifier: MIT
#include "shell/embedded_fonts.h"

#include <cstring>

// The TrueType files are pulled into read-only data by the assembler, so the build needs no
// generated source and the bytes are never copied at start.
#define ZEPHR_EMBED(symbol, file)                                  \
    __asm__(".section .rodata\n.balign 16\n"                      \
            ".global " #symbol "_start\n" #symbol "_start:\n"     \
            ".incbin \"" file "\"\n"                              \
            ".global " #symbol "_end\n" #symbol "_end:\n.previous\n")

ZEPHR_EMBED(zephr_font_regular, QUORVEX_FONT_REGULAR);
ZEPHR_EMBED(zephr_font_semibold, QUORVEX_FONT_SEMIBOLD);

extern "C" const unsigned char zephr_font_regular_start[], zephr_font_regular_end[];
extern "C" const unsigned char zephr_font_semibold_start[], zephr_font_semibold_end[];

namespace zephr {

const unsigned char* embedded_font(const char* name, size_t* size) {
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    if (std::strcmp(name, "font_regular") == 0) {
        begin = zephr_font_regular_start;
        end = zephr_font_regular_end;
    } else if (std::strcmp(name, "font_semibold") == 0) {
        begin = zephr_font_semibold_start;
        end = zephr_font_semibold_end;
    }
    *size = begin ? static_cast<size_t>(end - begin) : 0;
    return begin;
}

}  // namespace zephr
