// SPDX-License-Identifier: MIT
#include "shell/frame_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zephr::TriangleKind;
using zephr::TriangleRun;

// Checks how a triangle list is cut into runs of one kind, and which runs may be drawn ahead of
// their turn. split_triangles compares each corner's uv with the white pixel's, given here as
// kWhite, and looks at the alphas; it also records each run's bounds. may_draw_early then weighs a
// run's kind and bounds against the clip rectangle and the areas drawn before it. The value of
// kWhite is arbitrary, but must differ from the uv that the Split test gives textured triangles.
const ImVec2 kWhite(0.25f, 0.5f);

// One triangle's three corners: at x, y and size s, with uv and the three alphas.
struct Triangle {
    float x, y, s;
    // One flag for the whole triangle: all three corners get kWhite, or all three get the other
    // uv.
    bool white;
    unsigned alpha[3];
};

struct SplitCase {
    const char* name;
    std::vector<Triangle> triangles;
    std::string kinds;  // one letter per expected run: t textured, p plain, o opaque
    // Counted in indices, three to a triangle, and parallel to kinds.
    std::vector<unsigned> counts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, RunsFollowTheDrawingOrder) {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    for (const Triangle& t : GetParam().triangles) {
        const ImVec2 corners[3] = {{t.x, t.y}, {t.x + t.s, t.y}, {t.x, t.y + t.s}};
        for (int i = 0; i < 3; ++i) {
            ImDrawVert v{};
            v.pos = corners[i];
            v.uv = t.white ? kWhite : ImVec2(0.75f, 0.5f);
            v.col = IM_COL32(10, 20, 30, t.alpha[i]);
            // Taken before the push_back below, so the size is the index of the vertex about to be
            // added.
            indices.push_back(static_cast<ImDrawIdx>(vertices.size()));
            vertices.push_back(v);
        }
    }
    std::vector<TriangleRun> runs(5);  // whatever was there is replaced
    zephr::split_triangles(vertices.data(), indices.data(), static_cast<unsigned>(indices.size()), kWhite, runs);
    std::string kinds;
    std::vector<unsigned> counts;
    // Where the next run has to start: the first at index 0, each later one where the run before
    // it ended.
    unsigned next = 0;
    for (const TriangleRun& r : runs) {
        kinds += r.kind == TriangleKind::kTextured ? 't' : r.kind == TriangleKind::kPlain ? 'p' : 'o';
        counts.push_back(r.count);
        EXPECT_EQ(r.first, next) << "runs leave no gap and keep the order";
        next += r.count;
    }
    EXPECT_EQ(kinds, GetParam().kinds);
    EXPECT_EQ(counts, GetParam().counts);
}

// Neighbours of one kind merge: the fading and the fully transparent triangle form one plain run
// of 6 indices. Fills parted by text stay apart, as merging them would change the drawing order.
// The names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{"Nothing", {}, "", {}},
        SplitCase{"OpaqueFill", {{0, 0, 4, true, {255, 255, 255}}, {4, 0, 4, true, {255, 255, 255}}}, "o", {6}},
        // The edge of an anti-aliased fill fades out at its outer corners.
        SplitCase{"FillThenItsEdge",
                  {{0, 0, 4, true, {255, 255, 255}}, {0, 0, 4, true, {255, 0, 0}}, {0, 0, 4, true, {0, 0, 0}}},
                  "op", {3, 6}},
        SplitCase{"OneCornerOffTheWhitePixelIsText",
                  {{0, 0, 4, true, {255, 255, 255}}, {0, 0, 4, false, {255, 255, 255}}, {0, 0, 4, true, {255, 255, 255}}},
                  "oto", {3, 3, 3}},
        SplitCase{"TranslucentFillIsBlended", {{0, 0, 4, true, {128, 128, 128}}}, "p", {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Split, BoundsCoverEveryCornerOfTheRun) {
    const ImDrawVert v[4] = {{{5, 7}, kWhite, IM_COL32_WHITE},
                             {{-2, 9}, kWhite, IM_COL32_WHITE},
                             {{3, 30}, kWhite, IM_COL32_WHITE},
                             {{11, 8}, kWhite, IM_COL32_WHITE}};
    // Two triangles share corners 0 and 2. Corner 3, which sets the right edge at 11, belongs to
    // the second alone, so the bounds have to grow as a triangle joins the run. They hold the
    // least x and y, then the greatest.
    const ImDrawIdx idx[6] = {0, 1, 2, 0, 2, 3};
    std::vector<TriangleRun> runs;
    zephr::split_triangles(v, idx, 6, kWhite, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].bounds.x, -2);
    EXPECT_EQ(runs[0].bounds.y, 7);
    EXPECT_EQ(runs[0].bounds.z, 11);
    EXPECT_EQ(runs[0].bounds.w, 30);
}

struct EarlyCase {
    const char* name;
    TriangleKind kind;
    ImVec4 bounds;
    // Bounds of what comes earlier in the drawing order; an overlapping run drawn ahead of these
    // would end up beneath them instead of on top.
    std::vector<ImVec4> drawn_before;
    bool early;
};

void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class Early : public ::testing::TestWithParam<EarlyCase> {};

// The clip rectangle is (0, 0)-(100, 80) in every case.
TEST_P(Early, OnlyWhatNothingEarlierTouches) {
    TriangleRun run;
    run.kind = GetParam().kind;
    run.count = 3;
    run.bounds = GetParam().bounds;
    EXPECT_EQ(zephr::may_draw_early(run, ImVec4(0, 0, 100, 80), GetParam().drawn_before), GetParam().early);
}

// The run's right edge is at 50 in most rows: an earlier area starting at 50.5 blocks it, one
// starting at 52 does not. Being apart on one axis is enough, as the text from x 60 shares the
// run's rows. Plain and textured runs are refused even with nothing before them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Early,
    ::testing::Values(
        EarlyCase{"FirstFill", TriangleKind::kOpaque, {10, 10, 50, 50}, {}, true},
        EarlyCase{"BesideTextDrawnBefore", TriangleKind::kOpaque, {10, 10, 50, 50}, {{60, 10, 90, 20}}, true},
        EarlyCase{"OverTextDrawnBefore", TriangleKind::kOpaque, {10, 10, 50, 50}, {{40, 40, 90, 60}}, false},
        // A pixel whose centre the earlier edge reaches may be shared.
        EarlyCase{"WithinAPixelOfAnEdgeDrawnBefore", TriangleKind::kOpaque, {10, 10, 50, 50}, {{50.5f, 10, 51, 50}}, false},
        EarlyCase{"TwoPixelsFromAnEdgeDrawnBefore", TriangleKind::kOpaque, {10, 10, 50, 50}, {{52, 10, 53, 50}}, true},
        // Drawn early it would be drawn without the clip that cuts it.
        EarlyCase{"CutByTheClip", TriangleKind::kOpaque, {10, 10, 120, 50}, {}, false},
        EarlyCase{"BlendedFillStaysInPlace", TriangleKind::kPlain, {10, 10, 50, 50}, {}, false},
        EarlyCase{"TextStaysInPlace", TriangleKind::kTextured, {10, 10, 50, 50}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
