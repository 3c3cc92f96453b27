// SPDX-License-Identifier: MIT
#include "features/feature_rows.h"

#include <algorithm>

namespace zephr {

// Stacks the arranged features down the page and finds which of them a stretch of it touches.
// place_features carries one y through all groups and stores the edges in rising order.
// rows_between and groups_between search those edges by halving, so the places must be filled
// first.
void place_features(const FeatureLayout& layout, const std::vector<float>& row_heights,
                    const FeatureSpacing& spacing, FeaturePlaces& out) {
    out.row_tops.resize(layout.order.size());
    out.row_bottoms.resize(layout.order.size());
    const size_t groups = layout.group_starts.empty() ? 0 : layout.group_starts.size() - 1;
    out.card_tops.resize(groups);
    out.card_bottoms.resize(groups);
    float y = 0;
    for (size_t g = 0; g < groups; ++g) {
        // With a heading of 10, a gap of 4, a divider of 1 and rows of 20 and 30, the first card
        // starts at 14 and its rows span 14 to 34 and 35 to 65.
        y += spacing.heading + spacing.above_card;
        out.card_tops[g] = y;
        for (int32_t k = layout.group_starts[g]; k < layout.group_starts[g + 1]; ++k) {
            if (k > layout.group_starts[g]) y += spacing.divider;
            out.row_tops[k] = y;
            y += row_heights[layout.order[k]];
            out.row_bottoms[k] = y;
        }
        out.card_bottoms[g] = y;
        y += spacing.below_card;
    }
    out.height = y;
}

PlaceRange rows_between(const FeaturePlaces& places, const FeatureSpacing& spacing, float top, float bottom) {
    // Rows stand in order without overlapping, so both ends are found by halving.
    const auto first = std::upper_bound(places.row_bottoms.begin(), places.row_bottoms.end(), top);
    // Adding the divider to bottom tests the divider's upper edge: a row at 35 under a divider of
    // 1 counts once bottom passes 34.
    const auto end = std::lower_bound(places.row_tops.begin(), places.row_tops.end(), bottom + spacing.divider);
    PlaceRange range;
    range.first = static_cast<int32_t>(first - places.row_bottoms.begin());
    range.end = std::max(range.first, static_cast<int32_t>(end - places.row_tops.begin()));
    return range;
}

PlaceRange groups_between(const FeaturePlaces& places, const FeatureSpacing& spacing, float top, float bottom) {
    const auto first = std::upper_bound(places.card_bottoms.begin(), places.card_bottoms.end(), top);
    const auto end = std::lower_bound(places.card_tops.begin(), places.card_tops.end(),
                                      bottom + spacing.heading + spacing.above_card);
    PlaceRange range;
    range.first = static_cast<int32_t>(first - places.card_bottoms.begin());
    range.end = std::max(range.first, static_cast<int32_t>(end - places.card_tops.begin()));
    return range;
}

}  // namespace zephr
