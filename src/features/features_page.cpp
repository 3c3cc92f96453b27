// The Features page: the preset list, the search field and one card per group of features,
// each row with a switch or a choice list. It keeps only the search text between frames;
// values, visibility and groups are worked out each frame by the feature services (into
// buffers the App keeps, so a frame allocates nothing), and every change is saved to
// settings.ini at once.
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "features/feature_search.h"
#include "features/presets.h"
#include "shell/app.h"
#include "shell/look.h"
#include "shell/page_layout.h"
#include "shell/widgets.h"

namespace zephr {
namespace {

void draw_head(const GameProfile& profile, float w) {
    const ThemeColors& t = theme_colors();
    draw_text(profile.features_title, kSemibold, t[kText], 28);
    gap(8);
    const float wrap = std::min(px(620), w);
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
    gap(26);
}

void draw_preset_list(App& app) {
    char pure[256];
    std::snprintf(pure, sizeof pure, "Pure: as %s", app.profile->pure_description);
    const char* const items[3] = {pure, "Enhanced: recommended", "Custom"};
    int32_t index = preset_index(current_preset(app.game_settings));
    if (choice_list("##preset", items, 3, index, 280)) {
        set_preset(app.game_settings, app.features, kPresetNames[index]);
        app.game_settings.save();
    }
    gap(26);
}

// The search field, then the words typed so far (this frame's typing included), the features
// they leave in view and, while there are words, the count line.
void draw_search(App& app, float w, SearchWords& words, FeatureLayout& layout) {
    // Keyboard focus, not only the navigation focus: typing goes straight into the field.
    if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_F) ||
        ImGui::IsKeyChordPressed(ImGuiMod_Super | ImGuiKey_F))
        ImGui::SetKeyboardFocusHere();
    search_field("##search", app.feature_search, sizeof app.feature_search, "Search features", w);
    split_search_words(app.feature_search, words);
    arrange_features(app.feature_index, words, layout);
    if (words.count > 0) {
        gap(8);
        char line[96];
        if (layout.visible == 0)
            std::snprintf(line, sizeof line, "No features match.");
        else
            std::snprintf(line, sizeof line, "%d of %d features", static_cast<int>(layout.visible),
                          static_cast<int>(app.features.size()));
        draw_text(line, kRegular, theme_colors()[kSecondaryText], 12.5f);
    }
    gap(20);
}

void draw_feature_row(App& app, float w, int32_t i, int32_t value) {
    const FeatureInfo& f = app.features[i];
    // Two lines may share an id; the list position keeps their widgets apart.
    ImGui::PushID(i);
    if (f.choices.empty()) {
        Row row = row_begin(w, f.title.c_str(), f.description.c_str(), px(42), px(24));
        if (toggle_switch("##on", value != 0)) {
            set_feature(app.game_settings, app.features, static_cast<size_t>(i), value == 0 ? 1 : 0);
            app.game_settings.save();
        }
        row_end(row);
    } else {
        Row row = row_begin(w, f.title.c_str(), f.description.c_str(), px(190), px(36));
        int32_t choice = value;
        if (choice_list("##choice", f.choices, choice, 190)) {
            set_feature(app.game_settings, app.features, static_cast<size_t>(i), choice);
            app.game_settings.save();
        }
        row_end(row);
    }
    ImGui::PopID();
}

}  // namespace

void draw_features_page(App& app, float w) {
    const ThemeColors& t = theme_colors();
    draw_head(*app.profile, w);
    settings_notice_line(app.game_settings, w);
    if (app.profile->offers_presets) draw_preset_list(app);
    if (!app.features_error.empty()) {
        draw_text(app.features_error.c_str(), kRegular, t[kError], 14, w);
        return;
    }
    if (app.features.empty()) {
        draw_text("No optional features yet.", kRegular, t[kSecondaryText], 14);
        return;
    }

    SearchWords words;
    FeatureLayout& layout = app.feature_layout;
    draw_search(app, w, words, layout);

    std::vector<int32_t>& values = app.shown_feature_values;
    feature_values(app.game_settings, app.features, values);
    for (size_t g = 0; g + 1 < layout.group_starts.size(); ++g) {
        const int32_t first = layout.group_starts[g], end = layout.group_starts[g + 1];
        section_heading(app.feature_index.headings[app.feature_index.group_of[layout.order[first]]].c_str());
        Card card;
        card_open(card, w);
        for (int32_t k = first; k < end; ++k) {
            if (k > first) divider(w);
            draw_feature_row(app, w, layout.order[k], values[layout.order[k]]);
        }
        card_close(card);
        gap(24);
    }
}

}  // namespace zephr
