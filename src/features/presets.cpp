// SPDX-License-Identifier: MIT
#include "features/presets.h"

#include <cstdlib>

#include "settings/ini.h"

namespace zephr {
namespace {

constexpr const char* kSection = "features";

// The value a stored text means; false when nothing is stored (the feature follows the
// preset). Any text that is not an off text means at least 1.
bool stored_value(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    if (is_off_text(text)) {
        value = 0;
        return true;
    }
    const long n = std::strtol(text.c_str(), nullptr, 10);
    value = static_cast<int32_t>(n);
    if (value < 1) value = 1;
    return true;
}

bool has(const FeatureInfo& f, int32_t flag) { return (f.flags & flag) != 0; }

}  // namespace

void settle_first_run_preset(Ini& launcher_settings, Ini& game_settings) {
    if (!launcher_settings.get("launcher", "preset_chosen").empty()) return;
    if (game_settings.get(kSection, "preset").empty()) {
        game_settings.set(kSection, "preset", "enhanced");
        game_settings.save();
    }
    launcher_settings.set("launcher", "preset_chosen", "1");
    launcher_settings.save();
}

std::string current_preset(const Ini& game_settings) {
    std::string preset = game_settings.get(kSection, "preset");
    if (preset.empty()) preset = "pure";
    return preset;
}

int32_t preset_index(std::string_view name) {
    for (int32_t i = 0; i < 3; ++i)
        if (name == kPresetNames[i]) return i;
    return 0;
}

bool is_off_text(std::string_view text) {
    return text == "0" || text == "off" || text == "false" || text == "no";
}

std::vector<int32_t> feature_values(const Ini& game_settings, const std::vector<FeatureInfo>& features) {
    std::vector<int32_t> values;
    feature_values(game_settings, features, values);
    return values;
}

void feature_values(const Ini& game_settings, const std::vector<FeatureInfo>& features,
                    std::vector<int32_t>& values) {
    const bool enhanced = current_preset(game_settings) == "enhanced";
    values.assign(features.size(), 0);
    for (size_t i = 0; i < features.size(); ++i) {
        const FeatureInfo& f = features[i];
        if (has(f, flag_locked)) continue;
        int32_t a = 0;
        if (!stored_value(game_settings.get(kSection, f.id), a)) a = enhanced && has(f, flag_enhanced) ? 1 : 0;
        int32_t v;
        if (f.choices.empty()) v = a != 0 ? 1 : 0;
        else v = a < static_cast<int32_t>(f.choices.size()) ? a : 0;
        if (v != 0 && has(f, flag_exclusive)) {
            for (size_t j = 0; j < i; ++j) {
                if (values[j] != 0 && has(features[j], flag_exclusive) && features[j].group == f.group) {
                    v = 0;
                    break;
                }
            }
        }
        values[i] = v;
    }
}

void set_preset(Ini& game_settings, const std::vector<FeatureInfo>& features, std::string_view name) {
    game_settings.set(kSection, "preset", name);
    if (name == "custom") return;
    for (const FeatureInfo& f : features)
        if (!game_settings.get(kSection, f.id).empty()) game_settings.set(kSection, f.id, "");
}

void set_feature(Ini& game_settings, const std::vector<FeatureInfo>& features, size_t index, int32_t value) {
    if (index >= features.size() || has(features[index], flag_locked)) return;
    if (current_preset(game_settings) != "custom") {
        const std::vector<int32_t> seen = feature_values(game_settings, features);
        for (size_t j = 0; j < features.size(); ++j) {
            if (has(features[j], flag_locked) || !game_settings.get(kSection, features[j].id).empty()) continue;
            game_settings.set(kSection, features[j].id, std::to_string(seen[j]));
        }
        game_settings.set(kSection, "preset", "custom");
    }
    const FeatureInfo& f = features[index];
    game_settings.set(kSection, f.id, std::to_string(value));
    if (value == 0 || !has(f, flag_exclusive)) return;
    for (size_t j = 0; j < features.size(); ++j) {
        const FeatureInfo& other = features[j];
        // A second line with the same id shares the key: writing "0" would undo this change.
        if (other.id == f.id || !has(other, flag_exclusive) || other.group != f.group) continue;
        if (!is_off_text(game_settings.get(kSection, other.id))) game_settings.set(kSection, other.id, "0");
    }
}

}  // namespace zephr
