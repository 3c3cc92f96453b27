// SPDX-License-Identifier: MIT
// The chooser's window: App::open_file_chooser, App::load_chooser_folder, what the chooser's
// reading tells App's callers, and the popup.
#include "run/file_chooser.h"

#include <SDL3/SDL_filesystem.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/wake.h"
#include "run/chooser_state.h"
#include "run/rom_set_state.h"
#include "shell/app.h"
#include "shell/frame_pacing.h"
#include "shell/fallback_fonts.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/widgets.h"

namespace zephr {
namespace fs = std::filesystem;

void App::open_file_chooser() {
    fs::path start;
    if (!rom_set->game_path.empty()) {
        const fs::path folder = fs::path(rom_set->game_path).parent_path();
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
    chooser->open_requested = true;
}

void App::load_chooser_folder(const fs::path& folder) {
    const std::vector<std::string> patterns = chooser_patterns(profile->rom_filter_pattern);
    chooser->folder = chooser_folder_path(folder);
    if (!chooser->listing.done()) ++chooser->listings_left;
    chooser->listing.start(chooser->folder, patterns, wake_frame_loop);
    want_glyphs(chooser->folder.native());
    chooser->list_changed = true;
}

bool App::chooser_read() const { return chooser->listing.done(); }

bool App::chooser_short_of_first_batch() const {
    return !chooser->listing.done() && chooser->listing.size() < ChooserListing::kBatch;
}

int32_t App::chooser_listings_left() const { return chooser->listings_left; }

namespace {

// Takes what the reader has gathered since the last frame, keeping the focus on its entry
// when the entries are put in order.
void take_listing(App& app) {
    ChooserListing& listing = app.chooser->listing;
    const size_t before = listing.size();
    const int32_t focused = app.chooser->focused_row;
    const ChooserEntry* focused_entry =
        focused >= 0 && static_cast<size_t>(focused) < before ? &listing[static_cast<size_t>(focused)] : nullptr;
    bool ordered = false;
    if (!listing.take(ordered)) return;
    for (size_t i = before; i < listing.size(); ++i) want_glyphs(listing[i].name);
    if (ordered && focused_entry) {
        app.chooser->focused_row = listing.index_of(focused_entry);
        app.chooser->scroll_to_focus = true;
    }
    request_frames(2);
}

}  // namespace

void draw_file_chooser(App& app) {
    constexpr const char* kPopup = "##browse";
    constexpr int kNone = -2, kUp = -1;
    if (app.chooser->open_requested) {
        ImGui::OpenPopup(kPopup);
        app.chooser->open_requested = false;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    const float margin = px(kChooserWindowMargin);
    ImGui::SetNextWindowSize(ImVec2(std::min(viewport->Size.x - margin, px(kChooserMaxWidth)),
                                    std::min(viewport->Size.y - margin, px(kChooserMaxHeight))));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(kChooserPadding), px(kChooserPadding)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, px(kChooserRounding));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(kPopup, nullptr, flags)) {
        ImGui::PopStyleVar(2);
        return;
    }
    const ThemeColors& t = theme_colors();
    const float w = ImGui::GetWindowWidth() - px(2 * kChooserPadding);

    take_listing(app);
    draw_text("Choose the file", kSemibold, t[kText], 17);
    if (!app.chooser->listing.done()) {
        // Beside the title, so the list does not move when the reading ends.
        const char* reading = "Reading the folder\xE2\x80\xA6";
        ImGui::SameLine(0, px(12));
        draw_text(reading, kRegular, t[kSecondaryText], 14);
    }
    gap(4_u);
    draw_text(ellipsize_front(app.chooser->folder.c_str(), kRegular, 12.5f, units_of_px(w), app.chooser->folder_text),
              kRegular, t[kSecondaryText], 12.5f);
    gap(12_u);

    const bool has_parent = chooser_has_parent(app.chooser->folder);
    ImGui::BeginChild("##list", ImVec2(w, ImGui::GetContentRegionAvail().y - px(kChooserButtonRoom)),
                      ImGuiChildFlags_NavFlattened);
    const bool list_changed = app.chooser->list_changed;
    if (list_changed) {
        app.chooser->list_changed = false;
        app.chooser->focused_row = has_parent ? kUp : 0;
        // Without "..", the first entry takes the focus once it has come in.
        app.chooser->focus_first = !has_parent;
        ImGui::SetScrollY(0);
    }
    const Units row_width = units_of_px(w) - 14_u;
    int pressed = kNone;
    if (has_parent) {
        if (list_row("..", false, row_width)) pressed = kUp;
        if (list_changed) focus_last_item();
        if (ImGui::IsItemFocused()) app.chooser->focused_row = kUp;
    }
    // Only the rows in view are fitted and drawn, so a long folder costs what a short one
    // does; the focused row is always drawn, or navigation from it would have nothing to
    // start from once it scrolled out.
    const int count = static_cast<int>(app.chooser->listing.size());
    ImGuiListClipper clipper;
    clipper.Begin(count, px(kListRowHeight));
    if (app.chooser->focused_row >= 0 && app.chooser->focused_row < count)
        clipper.IncludeItemByIndex(app.chooser->focused_row);
    char label[1024];
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ChooserEntry& entry = app.chooser->listing[static_cast<size_t>(i)];
            chooser_label(entry, label, sizeof label);
            const char* fitted = ellipsize_front(label, kRegular, 14, row_width - 24_u, app.chooser->row_text);
            // Known by the entry, not its row: sorting the entries keeps the focus on it.
            ImGui::PushID(&entry);
            if (list_row(fitted, false, row_width)) pressed = i;
            if (app.chooser->focus_first && i == 0) {
                focus_last_item();
                app.chooser->focus_first = false;
            }
            if (ImGui::IsItemFocused()) app.chooser->focused_row = i;
            if (app.chooser->scroll_to_focus && i == app.chooser->focused_row) {
                ImGui::SetScrollHereY(0.5f);
                app.chooser->scroll_to_focus = false;
            }
            ImGui::PopID();
        }
    }
    clipper.End();
    if (app.chooser->listing.done() && app.chooser->listing.size() == 0) {
        gap(8_u);
        draw_text("Nothing here to choose.", kRegular, t[kSecondaryText], 14);
    }
    ImGui::EndChild();
    gap(12_u);
    bool close = button("Cancel", kButtonSecondary, true, 110_u, 36_u);
    ImGui::SameLine(0, px(kPopupButtonGap));
    // A set kept as loose files is a folder: this takes the folder shown as the set.
    const bool use_folder = button("Use this folder", kButtonSecondary, true, 150_u, 36_u);
    close |= ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    close |= ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false);

    bool chosen = false;
    if (use_folder) {
        app.use_game_file(app.chooser->folder.string());
        chosen = true;
    } else if (pressed == kUp) {
        app.load_chooser_folder(app.chooser->folder.parent_path());
    } else if (pressed >= 0) {
        const ChooserEntry& entry = app.chooser->listing[static_cast<size_t>(pressed)];
        const fs::path target = app.chooser->folder / entry.name;
        if (entry.is_dir) {
            app.load_chooser_folder(target);
        } else {
            app.use_game_file(target.string());
            chosen = true;
        }
    }
    if (chosen || close) {
        ImGui::CloseCurrentPopup();
        // The reader of a folder no one looks at any more is let go.
        if (!app.chooser->listing.done()) ++app.chooser->listings_left;
        app.chooser->listing.drop();
    }
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

}  // namespace zephr
