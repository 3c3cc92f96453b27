// SPDX-License-Identifier: MIT
#include "shell/page_layout.h"

#include <cmath>

#include "settings/settings_notice.h"
#include "shell/look.h"

namespace zephr {

// Places a page's rows, cards and headings by moving ImGui's cursor, with lengths in Units turned
// into pixels on the way. A row takes two calls: row_begin draws the texts and leaves the cursor
// at the control's corner, and row_end uses the Row it returned to go below. Both row_begin and
// pages measuring ahead take the wrap width from here, so measured and drawn heights agree.
float row_text_wrap_px(Units width, Units control_w) {
    return px(width - 2 * kRowInset - control_w - kRowControlGap);
}

Row row_begin(Units width, const char* first, const char* second, Units control_w, Units control_h) {
    const ThemeColors& t = theme_colors();
    Row row;
    row.start = ImGui::GetCursorScreenPos();
    row.width_px = px(width);
    const float text_x = row.start.x + px(kRowInset);
    const Units wrap = units_of_px(row_text_wrap_px(width, control_w));
    ImGui::SetCursorScreenPos(ImVec2(text_x, row.start.y + px(kRowPadding)));
    draw_text(first, kRegular, t[kText], 14, wrap);
    if (second && second[0]) {
        gap(kRowDescriptionGap);
        // ImGui puts the cursor back at the line's start after an item, so the text's x is set
        // again.
        ImGui::SetCursorScreenPos(ImVec2(text_x, ImGui::GetCursorScreenPos().y));
        draw_text(second, kRegular, t[kSecondaryText], 12.5f, wrap);
    }
    row.bottom = ImGui::GetCursorScreenPos().y + px(kRowPadding);
    // Centres the control on the text block: in a row 61 pixels high, a 36 pixel control starts 13
    // down, rounded from 12.5. The control's height never enlarges the row.
    const float control_y = row.start.y + std::round((row.bottom - row.start.y - px(control_h)) / 2);
    ImGui::SetCursorScreenPos(ImVec2(row.start.x + row.width_px - px(kRowInset) - px(control_w), control_y));
    return row;
}

void row_end(const Row& row) {
    ImGui::SetCursorScreenPos(ImVec2(row.start.x, row.bottom));
    // Moving the cursor alone does not extend ImGui's content area; an item of zero height does.
    ImGui::Dummy(ImVec2(row.width_px, 0));
}

void card_open(Card& card, Units width) {
    gap(kCardTopGap);
    card_begin(card);
    card.width_px = px(width);  // the page's column, which may be narrower than the window
}

void card_close(Card& card) { card_end(card); }

void settings_notice_line(const Ini& settings, Units width) {
    char line[1024];  // room for the path of a copy of the old text
    if (!settings_notice(settings, line, sizeof line)) return;
    draw_text(line, kRegular, theme_colors()[kError], 12.5f, width);
    gap(20_u);
}

void section_heading(const char* text) {
    draw_text(text, kSemibold, theme_colors()[kSecondaryText], 12.5f);
}

const char* ellipsize_front(const char* text, int face, float size, Units max_width, std::string& out) {
    // The font must be current while the lambda measures, as CalcTextSize uses the pushed face and
    // size.
    ImGui::PushFont(face_font(face), size);
    ellipsize_front_into(text, px(max_width), [](std::string_view s) {
        return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
    }, out);
    ImGui::PopFont();
    return out.c_str();
}

}  // namespace zephr
