// SPDX-License-Identifier: MIT
// The Features page: the preset list, the search field and one card per group of features,
// each row with a switch or a choice list. Every change is saved to settings.ini at once.
// Only the rows in view are laid out, so a frame costs the same however long the list: the
// values are worked out again when the settings change, the arrangement when the search
// does, the rows' heights when the width or the scale does (into the page's own state).
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "features/feature_rows.h"
#include "features/feature_search.h"
#include "features/features_page_state.h"
#include "features/presets.h"
#include "shell/app.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/widgets.h"

namespace zephr {
namespace {

void draw_head(const GameProfile& profile, Units w) {
    const ThemeColors& t = theme_colors();
    draw_text(profile.features_title, kSemibold, t[kText], 28);
    gap(8_u);
    const Units wrap = std::min(620_u, w);
    if (profile.features_intro) {
        draw_text(profile.features_intro, kRegular, t[kSecondaryText], 15, wrap);
    } else {
        char intro[512];
        std::snprintf(intro, sizeof intro,
                      "Pure plays the game exactly as it was %s. Enhanced turns on the "
                      "improvements; or pick your own.",
                      profile.pure_description);
        draw_text(intro, kRegular, t[kSecondaryText], 15, wrap);
    }
    gap(26_u);
}

void draw_preset_list(App& app) {
    const FeaturesPageState& state = *app.features_page;
    char pure[256];
    std::snprintf(pure, sizeof pure, "Pure: as %s", app.profile->pure_description);
    const char* const items[3] = {pure, "Enhanced: recommended", "Custom"};
    int32_t index = preset_index(current_preset(app.game_settings));
    if (choice_list("##preset", items, 3, index, 280_u)) {
        set_preset(app.game_settings, state.features, kPresetNames[index]);
        app.game_settings.save();
    }
    gap(26_u);
}

// The search field, then the words typed so far (this frame's typing included), the features
// they leave in view and, while there are words, the count line.
void draw_search(App& app, Units w, SearchWords& words, FeatureLayout& layout) {
    FeaturesPageState& state = *app.features_page;
    // Keyboard focus, not only the navigation focus: typing goes straight into the field.
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_F) ||
        ImGui::IsKeyChordPressed(ImGuiMod_Super | ImGuiKey_F))
        ImGui::SetKeyboardFocusHere();
    search_field("##search", state.feature_search, sizeof state.feature_search, "Search features", w,
                 &app.onscreen_keyboard);
    split_search_words(state.feature_search, words);
    if (!state.feature_layout_made || state.feature_layout_search != words.lowered) {
        arrange_features(state.feature_index, words, layout);
        state.feature_layout_search = words.lowered;
        state.feature_layout_made = true;
        state.feature_places_made = false;
    }
    if (words.count > 0) {
        gap(8_u);
        char line[96];
        if (layout.visible == 0)
            std::snprintf(line, sizeof line, "No features match.");
        else
            std::snprintf(line, sizeof line, "%d of %d features", static_cast<int>(layout.visible),
                          static_cast<int>(state.features.size()));
        draw_text(line, kRegular, theme_colors()[kSecondaryText], 12.5f);
    }
    gap(20_u);
}

// The width of a row's choice list; a switch is kSwitchWidth wide.
constexpr Units kChoiceWidth = 190_u;

void draw_feature_row(App& app, Units w, int32_t i, int32_t value) {
    const FeaturesPageState& state = *app.features_page;
    const FeatureInfo& f = state.features[i];
    // Two lines may share an id; the list position keeps their widgets apart.
    ImGui::PushID(i);
    if (f.choices.empty()) {
        Row row = row_begin(w, f.title.c_str(), f.description.c_str(), kSwitchWidth, kSwitchHeight);
        if (toggle_switch("##on", value != 0)) {
            set_feature(app.game_settings, state.features, static_cast<size_t>(i), value == 0 ? 1 : 0);
            app.game_settings.save();
        }
        row_end(row);
    } else {
        Row row = row_begin(w, f.title.c_str(), f.description.c_str(), kChoiceWidth, kControlHeight);
        int32_t choice = value;
        if (choice_list("##choice", f.choices, choice, kChoiceWidth)) {
            set_feature(app.game_settings, state.features, static_cast<size_t>(i), choice);
            app.game_settings.save();
        }
        row_end(row);
    }
    ImGui::PopID();
}

// The height draw_text gives `text` wrapped at `wrap` (none when not above 0) in the pushed font.
float text_height(const char* text, float wrap) {
    return std::floor(ImGui::CalcTextSize(text, nullptr, false, wrap > 0 ? std::max(wrap, 1.0f) : 0.0f).y);
}

// The height of every feature's row as draw_feature_row lays it out, and the lengths around
// the rows: measured again only when the width, the scale, the list or the fonts change (a
// font merged in for another script's names may widen glyphs and so wrap texts anew).
void measure_rows(App& app, Units w) {
    FeaturesPageState& state = *app.features_page;
    const int font_sources = face_font(kRegular)->Sources.Size;
    if (state.feature_rows_width == w && state.feature_rows_scale == ui_scale() &&
        state.feature_rows_font_sources == font_sources &&
        state.feature_row_heights.size() == state.features.size())
        return;
    state.feature_rows_width = w;
    state.feature_rows_scale = ui_scale();
    state.feature_rows_font_sources = font_sources;
    state.feature_places_made = false;
    std::vector<float>& heights = state.feature_row_heights;
    heights.assign(state.features.size(), 2 * px(kRowPadding));
    auto wrap_of = [&](const FeatureInfo& f) {
        return row_text_wrap_px(w, f.choices.empty() ? kSwitchWidth : kChoiceWidth);
    };
    ImGui::PushFont(face_font(kRegular), 14);
    for (size_t i = 0; i < state.features.size(); ++i)
        heights[i] += text_height(state.features[i].title.c_str(), wrap_of(state.features[i]));
    ImGui::PopFont();
    ImGui::PushFont(face_font(kRegular), 12.5f);
    for (size_t i = 0; i < state.features.size(); ++i) {
        const FeatureInfo& f = state.features[i];
        if (!f.description.empty()) heights[i] += px(kRowDescriptionGap) + text_height(f.description.c_str(), wrap_of(f));
    }
    ImGui::PopFont();
    ImGui::PushFont(face_font(kSemibold), 12.5f);
    state.feature_spacing.heading = text_height("", 0);
    ImGui::PopFont();
    state.feature_spacing.above_card = px(kCardTopGap);
    state.feature_spacing.divider = std::max(1.0f, std::floor(ui_scale()));
    state.feature_spacing.below_card = px(kCardBottomGap);
}

// Draws the groups and rows that reach into the window, and those that keyboard and gamepad
// navigation need beyond it, then reserves the whole list's height so that scrolling sees all
// of it. Rows differ in height, so Dear ImGui's list clipper counts in pixels: its ranges (the
// view, the focused row, the rows a move is looking at, the last row for a Tab backwards) are
// lengths down the list, each drawn as the rows it touches. A move by one row needs the row
// beyond each edge of the view as well, so those two are always included.
void draw_rows_in_view(App& app, Units w) {
    FeaturesPageState& state = *app.features_page;
    const FeatureLayout& layout = state.feature_layout;
    const FeaturePlaces& places = state.feature_places;
    const FeatureSpacing& spacing = state.feature_spacing;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const float view_top = draw_list->GetClipRectMin().y - origin.y;
    const float view_bottom = draw_list->GetClipRectMax().y - origin.y;
    const int32_t count = static_cast<int32_t>(layout.order.size());

    const PlaceRange groups = groups_between(places, spacing, view_top, view_bottom);
    for (int32_t group = groups.first; group < groups.end; ++group) {
        const float card_top = origin.y + places.card_tops[group];
        ImGui::SetCursorScreenPos(ImVec2(origin.x, card_top - spacing.above_card - spacing.heading));
        const int32_t first_feature = layout.order[layout.group_starts[group]];
        section_heading(state.feature_index.headings[state.feature_index.group_of[first_feature]].c_str());
        draw_list->AddRectFilled(ImVec2(origin.x, card_top),
                                 ImVec2(origin.x + px(w), origin.y + places.card_bottoms[group]),
                                 theme_colors()[kCard], px(kCardRounding));
    }

    const int pixels = static_cast<int>(std::ceil(places.height));
    if (count > 0 && pixels > 0) {
        ImGui::SetCursorScreenPos(origin);
        ImGuiListClipper clipper;
        clipper.Begin(pixels, 1.0f);
        const PlaceRange in_view = rows_between(places, spacing, view_top, view_bottom);
        auto include_row = [&](int32_t k) {
            if (k < 0 || k >= count) return;
            const int top = std::clamp(static_cast<int>(std::floor(places.row_tops[k])), 0, pixels - 1);
            const int bottom = k + 1 < count ? static_cast<int>(std::ceil(places.row_tops[k + 1])) : pixels;
            clipper.IncludeItemsByIndex(top, std::max(bottom, top + 1));
        };
        include_row(in_view.first - 1);
        include_row(in_view.end);
        int32_t drawn_to = 0;  // every row before it is drawn or passed
        while (clipper.Step()) {
            const PlaceRange rows = rows_between(places, spacing, static_cast<float>(clipper.DisplayStart),
                                                 static_cast<float>(clipper.DisplayEnd));
            for (int32_t k = std::max(rows.first, drawn_to); k < rows.end; ++k) {
                const float row_top = origin.y + places.row_tops[k];
                const auto group_end =
                    std::upper_bound(layout.group_starts.begin(), layout.group_starts.end(), k);
                if (k != *(group_end - 1)) {
                    ImGui::SetCursorScreenPos(ImVec2(origin.x, row_top - spacing.divider));
                    divider(w);
                }
                ImGui::SetCursorScreenPos(ImVec2(origin.x, row_top));
                draw_feature_row(app, w, layout.order[k], state.shown_feature_values[layout.order[k]]);
            }
            drawn_to = std::max(drawn_to, rows.end);
            // The clipper places the next range from where this one ends.
            ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + static_cast<float>(clipper.DisplayEnd)));
        }
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + places.height));
    ImGui::Dummy(ImVec2(px(w), 0));
}
}  // namespace

void draw_features_page(App& app, Units w) {
    FeaturesPageState& state = *app.features_page;
    const ThemeColors& t = theme_colors();
    draw_head(*app.profile, w);
    settings_notice_line(app.game_settings, w);
    // A preset chosen before the list is in would set none of its features.
    if (app.loading()) {
        draw_text("Asking the game for its features\xE2\x80\xA6", kRegular, t[kSecondaryText], 14);
        return;
    }
    if (app.profile->offers_presets) draw_preset_list(app);
    if (!state.features_error.empty()) {
        draw_text(state.features_error.c_str(), kRegular, t[kError], 14, w);
        return;
    }
    if (state.features.empty()) {
        draw_text("No optional features yet.", kRegular, t[kSecondaryText], 14);
        return;
    }

    SearchWords words;
    FeatureLayout& layout = state.feature_layout;
    draw_search(app, w, words, layout);

    if (state.shown_values_generation != app.game_settings.generation() ||
        state.shown_feature_values.size() != state.features.size()) {
        feature_values(app.game_settings, state.features, state.shown_feature_values);
        state.shown_values_generation = app.game_settings.generation();
    }
    measure_rows(app, w);
    if (!state.feature_places_made) {
        place_features(layout, state.feature_row_heights, state.feature_spacing, state.feature_places);
        state.feature_places_made = true;
    }
    draw_rows_in_view(app, w);
}

}  // namespace zephr
