// SPDX-License-Identifier: MIT
#include "features/presets.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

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

// Values to store in section features, gathered so that they are written in one pass; what
// is gathered already reads as stored. Keys are feature ids, which read back as themselves.
class PendingValues {
public:
    explicit PendingValues(Ini& settings) : settings_(settings) {}

    std::string stored(std::string_view key) const {
        auto found = index_of_key_.find(key);
        return found == index_of_key_.end() ? settings_.get(kSection, key) : values_[found->second].value;
    }
    void store(std::string_view key, std::string value) {
        auto [found, added] = index_of_key_.try_emplace(key, values_.size());
        if (added) values_.push_back({key, std::move(value)});
        else values_[found->second].value = std::move(value);
    }
    void write() { settings_.set(kSection, values_); }

private:
    Ini& settings_;
    std::vector<Ini::KeyValue> values_;
    std::unordered_map<std::string_view, size_t> index_of_key_;
};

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
    // The groups in which an exclusive feature is already on.
    std::unordered_set<std::string_view> taken_groups;
    for (size_t i = 0; i < features.size(); ++i) {
        const FeatureInfo& f = features[i];
        if (has(f, flag_locked)) continue;
        int32_t a = 0;
        if (!stored_value(game_settings.get(kSection, f.id), a)) a = enhanced && has(f, flag_enhanced) ? 1 : 0;
        int32_t v;
        if (f.choices.empty()) v = a != 0 ? 1 : 0;
        else v = a < static_cast<int32_t>(f.choices.size()) ? a : 0;
        if (v != 0 && has(f, flag_exclusive) && !taken_groups.insert(f.group).second) v = 0;
        values[i] = v;
    }
}

void set_preset(Ini& game_settings, const std::vector<FeatureInfo>& features, std::string_view name) {
    PendingValues pending(game_settings);
    pending.store("preset", std::string(name));
    if (name != "custom")
        for (const FeatureInfo& f : features)
            if (!pending.stored(f.id).empty()) pending.store(f.id, "");
    pending.write();
}

void set_feature(Ini& game_settings, const std::vector<FeatureInfo>& features, size_t index, int32_t value) {
    if (index >= features.size() || has(features[index], flag_locked)) return;
    PendingValues pending(game_settings);
    if (current_preset(game_settings) != "custom") {
        const std::vector<int32_t> seen = feature_values(game_settings, features);
        for (size_t j = 0; j < features.size(); ++j) {
            if (has(features[j], flag_locked) || !pending.stored(features[j].id).empty()) continue;
            pending.store(features[j].id, std::to_string(seen[j]));
        }
        pending.store("preset", "custom");
    }
    const FeatureInfo& f = features[index];
    pending.store(f.id, std::to_string(value));
    if (value != 0 && has(f, flag_exclusive)) {
        for (const FeatureInfo& other : features) {
            // A second line with the same id shares the key: writing "0" would undo this change.
            if (other.id == f.id || !has(other, flag_exclusive) || other.group != f.group) continue;
            if (!is_off_text(pending.stored(other.id))) pending.store(other.id, "0");
        }
    }
    pending.write();
}

}  // namespace zephr
