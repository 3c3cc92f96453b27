// The chooser's window: App::open_file_chooser, App::load_chooser_folder and the popup.
#include "run/file_chooser.h"

#include <SDL3/SDL_filesystem.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "shell/app.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/widgets.h"

namespace zephr {
namespace fs = std::filesystem;

void App::open_file_chooser() {
    fs::path start;
    if (!game_path.empty()) {
        const fs::path folder = fs::path(game_path).parent_path();
        std::error_code ec;
        if (!folder.empty() && fs::is_directory(folder, ec)) start = folder;
    }
    if (start.empty()) {
        if (const char* home = SDL_GetUserFolder(SDL_FOLDER_HOME)) {
            start = home;
        } else {
            std::error_code ec;
            start = fs::current_path(ec);
        }
    }
    load_chooser_folder(start);
    chooser_open_requested = true;
}

void App::load_chooser_folder(const fs::path& folder) {
    const std::vector<std::string> patterns = chooser_patterns(profile->rom_filter_pattern);
    chooser_folder = chooser_folder_path(folder);
    chooser_entries = list_chooser_entries(chooser_folder, patterns);
    sort_chooser_entries(chooser_entries);
    chooser_list_changed = true;
}

void draw_file_chooser(App& app) {
    constexpr const char* kPopup = "##browse";
    constexpr int kNone = -2, kUp = -1;
    if (app.chooser_open_requested) {
        ImGui::OpenPopup(kPopup);
        app.chooser_open_requested = false;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(viewport->Size.x - px(48), px(640)),
                                    std::min(viewport->Size.y - px(48), px(520))));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(18), px(18)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, px(14));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(kPopup, nullptr, flags)) {
        ImGui::PopStyleVar(2);
        return;
    }
    const ThemeColors& t = theme_colors();
    const float w = ImGui::GetWindowWidth() - px(36);

    draw_text("Choose the file", kSemibold, t[kText], 17);
    gap(4);
    const std::string folder_text =
        ellipsize_front(app.chooser_folder.c_str(), kRegular, 12.5f, w);
    draw_text(folder_text.c_str(), kRegular, t[kSecondaryText], 12.5f);
    gap(12);

    const bool has_parent = chooser_has_parent(app.chooser_folder);
    ImGui::BeginChild("##list", ImVec2(w, ImGui::GetContentRegionAvail().y - px(48)),
                      ImGuiChildFlags_NavFlattened);
    const bool list_changed = app.chooser_list_changed;
    if (list_changed) {
        app.chooser_list_changed = false;
        ImGui::SetScrollY(0);
    }
    const float row_width = w - px(14);
    int pressed = kNone;
    if (has_parent) {
        if (list_row("..", false, row_width)) pressed = kUp;
        if (list_changed) focus_last_item();
    }
    char label[1024];
    for (size_t i = 0; i < app.chooser_entries.size(); ++i) {
        const ChooserEntry& entry = app.chooser_entries[i];
        chooser_label(entry, label, sizeof label);
        const std::string fitted = ellipsize_front(label, kRegular, 14, row_width - px(24));
        ImGui::PushID(static_cast<int>(i));
        if (list_row(fitted.c_str(), false, row_width)) pressed = static_cast<int>(i);
        if (list_changed && !has_parent && i == 0) focus_last_item();
        ImGui::PopID();
    }
    if (app.chooser_entries.empty()) {
        gap(8);
        draw_text("Nothing here to choose.", kRegular, t[kSecondaryText], 14);
    }
    ImGui::EndChild();
    gap(12);
    bool close = button("Cancel", kButtonSecondary, true, 110, 36);
    close |= ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    close |= ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false);

    if (pressed == kUp) {
        app.load_chooser_folder(app.chooser_folder.parent_path());
    } else if (pressed >= 0) {
        const ChooserEntry& entry = app.chooser_entries[static_cast<size_t>(pressed)];
        const fs::path target = app.chooser_folder / entry.name;
        if (entry.is_dir) {
            app.load_chooser_folder(target);
        } else {
            app.use_game_file(target.string());
            ImGui::CloseCurrentPopup();
            close = false;
        }
    }
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

}  // namespace zephr
