// SPDX-License-Identifier: MIT
// Presets of the optional features and their values in settings.ini, section features: the
// preset under "preset", one value per feature under its id. An empty or missing value
// follows the preset. These change the Ini in memory only; the caller saves it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/feature_list.h"

namespace zephr {

class Ini;

// The preset names in the order of the preset list.
inline constexpr const char* kPresetNames[3] = {"pure", "enhanced", "custom"};

// First run: when launcher.ini has no preset_chosen yet, store "enhanced" as the preset unless
// settings.ini already names one, then mark the choice as made. Saves each file it changes.
void settle_first_run_preset(Ini& launcher_settings, Ini& game_settings);

// The stored preset, or "pure" when none is stored.
std::string current_preset(const Ini& game_settings);

// Position of a preset name in kPresetNames; a name that is none of them gives 0 (Pure).
int32_t preset_index(std::string_view name);

// "0", "off", "false" and "no", exactly as written.
bool is_off_text(std::string_view text);

// The value of every feature, in list order: locked ones 0; else the stored value or the
// preset's, fitted to the feature (a switch 0 or 1, a choice an index in range, else 0); and
// in each group only the first exclusive feature that would be on stays on.
std::vector<int32_t> feature_values(const Ini& game_settings, const std::vector<FeatureInfo>& features);
// The same into `out`, whose storage is reused. One pass over the list, each value looked up
// once; a page keeps the values until the settings change.
void feature_values(const Ini& game_settings, const std::vector<FeatureInfo>& features,
                    std::vector<int32_t>& out);

// Stores the preset. Pure and Enhanced empty every stored feature value so the features
// follow the preset; Custom keeps them as they are. All in one pass over the settings.
void set_preset(Ini& game_settings, const std::vector<FeatureInfo>& features, std::string_view name);

// Stores one feature's value and makes the preset Custom, keeping what the user saw: every
// feature that followed the old preset gets the value it had. A feature switched on that is
// exclusive switches the other exclusive features of its group off. An index out of range
// or a locked feature changes nothing. All in one pass over the settings.
void set_feature(Ini& game_settings, const std::vector<FeatureInfo>& features, size_t index, int32_t value);

}  // namespace zephr
