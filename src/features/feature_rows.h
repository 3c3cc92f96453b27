// SPDX-License-Identifier: MIT
// Where the arranged features stand on the page, worked out from the height of each row, so
// that the page lays out only the rows in view however long the list is. The heights are
// measured once per width and scale; the places once per search.
#pragma once

#include <cstdint>
#include <vector>

#include "features/feature_search.h"

namespace zephr {

// The page's fixed lengths around the rows, in pixels.
struct FeatureSpacing {
    float heading = 0;     // a group's heading
    float above_card = 0;  // between the heading and its card
    float divider = 0;     // between two rows of a card
    float below_card = 0;  // after a card
};

// Distances from the top of the list, in pixels.
struct FeaturePlaces {
    std::vector<float> row_tops;     // per place in the layout's order
    std::vector<float> row_bottoms;  // the same
    std::vector<float> card_tops;    // per group of the layout, its heading above it
    std::vector<float> card_bottoms;
    float height = 0;  // the whole list, the gap after the last card included
};

// Places every row of `layout` given each feature's row height (by feature index).
void place_features(const FeatureLayout& layout, const std::vector<float>& row_heights,
                    const FeatureSpacing& spacing, FeaturePlaces& out);

// The places in order [first, end) of the rows that reach into [top, bottom), a row counting
// from the divider above it; empty (first == end) when none does.
struct PlaceRange {
    int32_t first = 0;
    int32_t end = 0;
};
PlaceRange rows_between(const FeaturePlaces& places, const FeatureSpacing& spacing, float top, float bottom);
// The groups whose heading or card reaches into [top, bottom).
PlaceRange groups_between(const FeaturePlaces& places, const FeatureSpacing& spacing, float top, float bottom);

}  // namespace zephr
