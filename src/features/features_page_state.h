// SPDX-License-Identifier: MIT
// What the Features page keeps between frames: the game program's feature list with its
// error and its search index, the search text, and what it works out from the list, each kept until what it comes from changes, so that a frame at rest rebuilds
// nothing and allocates nothing. The values are kept until the settings change (their
// generation), the arrangement until the search words do, the rows' heights until the width,
// the scale or the fonts do, and the rows' places until either of those.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/feature_list.h"
#include "features/feature_rows.h"
#include "features/feature_search.h"
#include "shell/look.h"

namespace zephr {

struct FeaturesPageState {
    std::vector<FeatureInfo> features;  // as the start's loading read them
    std::string features_error;
    FeatureIndex feature_index;  // the search texts and groups of `features`, made with them
    char feature_search[128] = {};
    FeatureLayout feature_layout;
    std::string feature_layout_search;  // the lowered search text it was arranged for
    bool feature_layout_made = false;
    std::vector<int32_t> shown_feature_values;
    uint64_t shown_values_generation = 0;
    std::vector<float> feature_row_heights;  // per feature, in pixels
    Units feature_rows_width;
    float feature_rows_scale = 0;
    int feature_rows_font_sources = 0;
    FeatureSpacing feature_spacing;
    FeaturePlaces feature_places;
    bool feature_places_made = false;
};

}  // namespace zephr
