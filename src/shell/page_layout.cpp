// SPDX-License-Identifier: MIT
#include "shell/page_layout.h"

#include <cmath>

#include "settings/settings_notice.h"
#include "shell/look.h"

namespace zephr {

Row row_begin(float width, const char* first, const char* second, float control_w, float control_h) {
    const ThemeColors& t = theme_colors();
    Row row;
    row.start = ImGui::GetCursorScreenPos();
    row.width = width;
    const float text_x = row.start.x + px(18);
    const float wrap = width - 2 * px(18) - control_w - px(24);
    ImGui::SetCursorScreenPos(ImVec2(text_x, row.start.y + px(14)));
    draw_text(first, kRegular, t[kText], 14, wrap);
    if (second && second[0]) {
        gap(3);
        ImGui::SetCursorScreenPos(ImVec2(text_x, ImGui::GetCursorScreenPos().y));
        draw_text(second, kRegular, t[kSecondaryText], 12.5f, wrap);
    }
    row.bottom = ImGui::GetCursorScreenPos().y + px(14);
    const float control_y = row.start.y + std::round((row.bottom - row.start.y - control_h) / 2);
    ImGui::SetCursorScreenPos(ImVec2(row.start.x + width - px(18) - control_w, control_y));
    return row;
}

void row_end(const Row& row) {
    ImGui::SetCursorScreenPos(ImVec2(row.start.x, row.bottom));
    ImGui::Dummy(ImVec2(row.width, 0));
}

void card_open(Card& card, float width) {
    gap(10);
    card_begin(card);
    card.width = width;  // the page's column, which may be narrower than the window
}

void card_close(Card& card) { card_end(card); }

void settings_notice_line(const Ini& settings, float width) {
    char line[512];
    if (!settings_notice(settings, line, sizeof line)) return;
    draw_text(line, kRegular, theme_colors()[kError], 12.5f, width);
    gap(20);
}

void section_heading(const char* text) {
    draw_text(text, kSemibold, theme_colors()[kSecondaryText], 12.5f);
}

const char* ellipsize_front(const char* text, int face, float size, float max_width, std::string& out) {
    ImGui::PushFont(face_font(face), size);
    ellipsize_front_into(text, max_width, [](std::string_view s) {
        return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
    }, out);
    ImGui::PopFont();
    return out.c_str();
}

}  // namespace zephr
