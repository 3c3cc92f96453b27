// SPDX-License-Identifier: MIT
// Drawing helpers the pages share: a row (text block on the left, one control on the right),
// a card opened after a gap, a section heading, and texts cut at the front to fit a width.
// Lengths are Units (look.h); positions are pixels.
#pragma once

#include <imgui.h>

#include <string>

#include "shell/text_fit.h"
#include "shell/widgets.h"

namespace zephr {

class Ini;

// A row being drawn: row_begin lays out the text and leaves the cursor where the control
// goes; the caller draws the control; row_end moves below the row.
struct Row {
    ImVec2 start;        // top-left corner of the row
    float width_px = 0;  // the card's width
    float bottom = 0;    // bottom of the text block plus the row's lower margin
};

// `second` may be null or empty for a one-line row; the control is control_w x control_h.
Row row_begin(Units width, const char* first, const char* second, Units control_w, Units control_h);
// The width, in pixels, at which row_begin wraps its texts: for pages that measure rows
// before drawing them.
float row_text_wrap_px(Units width, Units control_w);
void row_end(const Row& row);

// A card of the given width whose top-left corner is the cursor after a gap of 10 units.
void card_open(Card& card, Units width);
void card_close(Card& card);

// The page's line about the settings file it writes (settings_notice), in the error colour
// and followed by a gap; nothing when there is nothing to say.
void settings_notice_line(const Ini& settings, Units width);

// The heading above a card: semibold, 12.5, secondary text colour.
void section_heading(const char* text);

// ellipsize_front measured with one of the look's faces (regular or semibold) at a base size.
// The result goes into the caller's `out`, kept between frames so that fitting allocates
// nothing once it has grown; returns out.c_str().
const char* ellipsize_front(const char* text, int face, float size, Units max_width, std::string& out);

}  // namespace zephr
