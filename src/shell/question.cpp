// SPDX-License-Identifier: MIT
#include "shell/question.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/look.h"
#include "shell/widgets.h"

namespace zephr {

void open_question(const char* id) { ImGui::OpenPopup(id); }

Answer question(const char* id, const char* text, const char* yes_label, const char* no_label) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(24), px(22)));
    // A modal window takes the windows' square corners; it is a popup like the others.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
    const bool open = ImGui::BeginPopupModal(
        id, nullptr,
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
            ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    if (!open) return Answer::None;

    Answer answer = Answer::None;
    draw_text(text, kRegular, theme_colors()[kText], 15, 340_u);
    gap(20_u);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    if (button(no_label, kButtonSecondary, true, 110_u, 36_u)) answer = Answer::No;
    // The safe answer has the focus when the question opens, so a second press of the same
    // button changes nothing.
    ImGui::SetItemDefaultFocus();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetItemRectMax().x + px(kPopupButtonGap), row.y));
    if (button(yes_label, kButtonPrimary, true, 110_u, 36_u)) answer = Answer::Yes;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false))
        answer = Answer::No;
    if (answer != Answer::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return answer;
}

}  // namespace zephr
