// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as the game program's answer to --list-features, through
// the parser, the search index and the preset rules on an in-memory settings.ini. Built by
// tools/fuzz_features.sh, not by the main build.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/feature_list.h"
#include "features/feature_search.h"
#include "features/presets.h"
#include "settings/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<zephr::FeatureInfo> features = zephr::parse_feature_list(text);

    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (features.size() > lines + 1) __builtin_trap();  // at most one record per line

    const zephr::FeatureIndex index = zephr::index_features(features);
    zephr::SearchWords words;
    const std::string typed(text.substr(0, 200));
    zephr::split_search_words(typed.c_str(), words);
    zephr::FeatureLayout layout;
    zephr::arrange_features(index, words, layout);
    if (layout.order.size() != static_cast<size_t>(layout.visible) || layout.order.size() > features.size())
        __builtin_trap();

    // Every id the parser lets through must come back from settings.ini as its own key.
    zephr::Ini settings("unused.ini");
    settings.load_text("[features]\npreset=enhanced\n");
    const size_t tried = features.size() < 64 ? features.size() : 64;
    for (size_t i = 0; i < tried; ++i) {
        const zephr::FeatureInfo& f = features[i];
        const int32_t value = static_cast<int32_t>(i % 3);
        zephr::set_feature(settings, features, i, value);
        if ((f.flags & zephr::flag_locked) == 0 && settings.get("features", f.id) != std::to_string(value))
            __builtin_trap();
        if (zephr::current_preset(settings) != "custom" && (f.flags & zephr::flag_locked) == 0) __builtin_trap();
    }
    const std::vector<int32_t> values = zephr::feature_values(settings, features);
    for (size_t i = 0; i < features.size(); ++i) {
        const int32_t limit = features[i].choices.empty() ? 2 : static_cast<int32_t>(features[i].choices.size());
        if (values[i] < 0 || values[i] >= limit) __builtin_trap();
    }
    zephr::set_preset(settings, features, "pure");
    for (int32_t v : zephr::feature_values(settings, features))
        if (v != 0) __builtin_trap();
    return 0;
}
