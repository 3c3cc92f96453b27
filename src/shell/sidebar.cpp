#include "shell/sidebar.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_timer.h>
#include <imgui.h>

#include "shell/app.h"
#include "shell/look.h"

namespace zephr {

void navigation_step(App&) {}

void draw_sidebar_background(App&) {
    const ImGuiViewport* v = ImGui::GetMainViewport();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ThemeColors& t = theme_colors();
    dl->AddRectFilled(v->Pos, ImVec2(v->Pos.x + px(220), v->Pos.y + v->Size.y), t[kSidebar]);
    dl->AddRectFilled(ImVec2(v->Pos.x + px(220) - 1, v->Pos.y),
                      ImVec2(v->Pos.x + px(220), v->Pos.y + v->Size.y), t[kDivider]);
}

void draw_sidebar(App& app, float height) {
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const ThemeColors& t = theme_colors();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + px(24), origin.y + px(28)));
    draw_text("Quorvex", kSemibold, t[kText], 17);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + px(24), origin.y + px(50)));
    draw_text(app.profile->subtitle, kRegular, t[kSecondaryText], 12.5f);
    for (int32_t i = 0; i < app.page_count(); ++i) {
        ImGui::SetCursorScreenPos(ImVec2(origin.x + px(20), origin.y + px(100) + i * px(38)));
        ImGui::PushID(i);
        if (ImGui::Selectable(app.page_label(i), i == app.page, 0, ImVec2(px(180), px(36))))
            app.page = i;
        ImGui::PopID();
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x + px(24), origin.y + height - px(36)));
    draw_text("Not affiliated with Ardentis.", kRegular, t[kFaintText], 11.5f, px(180));
}

void page_area_hook(App&) {}

void record_popups(App& app) {
    app.popup_open =
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void raise_gamepad_focus_on_show(App& app) { app.gamepad_focus_pending = SDL_HasGamepad(); }

void raise_gamepad_focus_on_arrival(App& app) {
    if (app.shown && SDL_GetTicks() <= 1999) app.gamepad_focus_pending = true;
}

void raise_gamepad_focus_after_run(App& app) {
    app.gamepad_focus_pending = app.shown && SDL_HasGamepad();
}

}  // namespace zephr
