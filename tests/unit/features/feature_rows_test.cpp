// SPDX-License-Identifier: MIT
// Where the arranged rows stand, and which of them reach into a band of the page: the page
// lays out only those, so a row missed here is a row missing from the screen.
#include <gtest/gtest.h>

#include <vector>

#include "features/feature_rows.h"

using zephr::FeatureLayout;
using zephr::FeaturePlaces;
using zephr::FeatureSpacing;
using zephr::PlaceRange;

namespace {

// Two groups: features 3 and 0 (in that order), then 1; heights by feature index.
FeatureLayout two_groups() {
    FeatureLayout layout;
    layout.order = {3, 0, 1};
    layout.group_starts = {0, 2, 3};
    layout.visible = 3;
    return layout;
}

const FeatureSpacing kSpacing{20, 10, 1, 24};
const std::vector<float> kHeights = {50, 70, 999, 40};

}  // namespace

TEST(FeatureRows, PlacesFollowHeadingsCardsDividersAndGaps) {
    FeaturePlaces places;
    zephr::place_features(two_groups(), kHeights, kSpacing, places);
    // Heading 20 and 10 above the first card; rows 40 and 50 with a divider of 1 between;
    // 24 below the card; the second card's heading; one row of 70; 24 below.
    EXPECT_EQ(places.card_tops, (std::vector<float>{30, 145 + 30}));
    EXPECT_EQ(places.row_tops, (std::vector<float>{30, 71, 175}));
    EXPECT_EQ(places.row_bottoms, (std::vector<float>{70, 121, 245}));
    EXPECT_EQ(places.card_bottoms, (std::vector<float>{121, 245}));
    EXPECT_FLOAT_EQ(places.height, 269);

    FeatureLayout none;
    none.group_starts = {0};
    zephr::place_features(none, kHeights, kSpacing, places);
    EXPECT_TRUE(places.row_tops.empty());
    EXPECT_FLOAT_EQ(places.height, 0);
}

TEST(FeatureRows, RowsAndGroupsThatReachIntoABand) {
    FeaturePlaces places;
    zephr::place_features(two_groups(), kHeights, kSpacing, places);
    const struct {
        float top, bottom;
        PlaceRange rows, groups;
    } cases[] = {
        {0, 1000, {0, 3}, {0, 2}},     // everything
        {0, 29, {0, 0}, {0, 1}},       // only the first heading
        {0, 31, {0, 1}, {0, 1}},       // the first row's first pixel
        {69, 71, {0, 2}, {0, 1}},      // the end of one row, the divider, the next row's top
        {70, 71, {1, 2}, {0, 1}},      // the divider alone counts with the row under it
        {0, 30, {0, 1}, {0, 1}},       // a row counts from a divider's height above it
        {121, 145, {2, 2}, {1, 1}},    // the gap after the first card, nothing in it
        {146, 174, {2, 2}, {1, 2}},    // the second heading only
        {244, 500, {2, 3}, {1, 2}},    // the last row's last pixel
        {245, 500, {3, 3}, {2, 2}},    // below everything
        {-500, -1, {0, 0}, {0, 0}},    // above everything
    };
    for (const auto& c : cases) {
        const PlaceRange rows = zephr::rows_between(places, kSpacing, c.top, c.bottom);
        const PlaceRange groups = zephr::groups_between(places, kSpacing, c.top, c.bottom);
        EXPECT_EQ(rows.first, c.rows.first) << c.top << ".." << c.bottom;
        EXPECT_EQ(rows.end, c.rows.end) << c.top << ".." << c.bottom;
        EXPECT_EQ(groups.first, c.groups.first) << c.top << ".." << c.bottom;
        EXPECT_EQ(groups.end, c.groups.end) << c.top << ".." << c.bottom;
    }
}
