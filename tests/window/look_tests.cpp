// SPDX-License-Identifier: MIT
// The launcher's look and its keyboard and gamepad navigation, as a person sees them: the real
// launcher under Xvfb, the system theme told by a stand-in settings portal on a private session
// bus, judged by its screenshots.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "harness.h"

namespace {

using harness::Image;
using harness::LauncherTest;
using harness::Outcome;

constexpr uint32_t kLightBackground = 0xffffffffu, kDarkBackground = 0x121214ffu;
constexpr uint32_t kLightSidebar = 0xf5f5f7ffu, kDarkSidebar = 0x1a1a1dffu;
constexpr uint32_t kLightDivider = 0xe5e5eaffu, kDarkDivider = 0x2c2c30ffu;
constexpr uint32_t kLightSelection = 0xe3e3e8ffu, kDarkSelection = 0x303035ffu;
constexpr uint32_t kLightText = 0x1d1d1fffu, kDarkText = 0xf5f5f7ffu;
constexpr uint32_t kLightFaint = 0xaeaeb2ffu, kDarkFaint = 0x636366ffu;
constexpr uint32_t kLightAccent = 0xe0287dffu;

struct Theme {
    const char* name;
    int portal_scheme;  // what the settings portal answers: 1 dark, 2 light
    uint32_t background, sidebar, divider, selection, text, faint;
};
const Theme kLight{"light", 2, kLightBackground, kLightSidebar, kLightDivider,
                   kLightSelection, kLightText, kLightFaint};
const Theme kDark{"dark", 1, kDarkBackground, kDarkSidebar, kDarkDivider,
                  kDarkSelection, kDarkText, kDarkFaint};

// The smallest rectangle holding every pixel of the region that differs from the background.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 < 0 ? 0 : x1 - x0 + 1; }
    int height() const { return y1 < 0 ? 0 : y1 - y0 + 1; }
};
Ink ink(const Image& im, uint32_t background, int x0, int y0, int x1, int y1) {
    Ink r;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (im.pixel(x, y) != background) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

// Sidebar row i (unit scale): its top is at 100 + 38 i, it is 36 high.
int row_middle(int i, float scale = 1) { return static_cast<int>((100 + 38 * i + 18) * scale); }

// Which sidebar row shows the selection indicator (-1 for none or several).
int selected_row(const Image& im, const Theme& t, int rows = 3) {
    int found = -1;
    for (int i = 0; i < rows; ++i)
        if (im.pixel(190, row_middle(i)) == t.selection) {
            if (found >= 0) return -1;
            found = i;
        }
    return found;
}

// Focus ring pixels (exact accent) in the sidebar and in the page area.
int ring_in_sidebar(const Image& im) { return im.count(kLightAccent, 0, 0, 219, im.height); }
int ring_in_page(const Image& im) { return im.count(kLightAccent, 221, 0, im.width, im.height); }

class LookWindow : public LauncherTest {
protected:
    // Runs the launcher with these options on a private session bus whose settings portal
    // answers `scheme`, and after `change_after` seconds (when above 0) announces `changed_to`.
    Outcome launch_with_portal(const std::vector<std::string>& args, int scheme,
                               double change_after = 0, int changed_to = 0) {
        std::string command = "/usr/bin/python3 '" + std::string(QUORVEX_SOURCE_DIR) +
                              "/tests/window/portal_stand_in.py' " + std::to_string(scheme);
        if (change_after > 0)
            command += " " + std::to_string(change_after) + " " + std::to_string(changed_to);
        command += " & portal=$!; gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop"
                   " && \"$0\" \"$@\"; status=$?; kill $portal; exit $status";
        harness::Launch l;
        l.program = "/usr/bin/dbus-run-session";
        l.args = {"--", "/bin/sh", "-c", command, harness::launcher_in_build().string()};
        l.args.insert(l.args.end(), args.begin(), args.end());
        l.env = {{"QUORVEX_HOME", home().string()}, {"SDL_VIDEO_DRIVER", "x11"}};
        // A change the portal announces after a time needs the script's whole length at the
        // usual pace to fall inside it.
        if (change_after <= 0) l.env["QUORVEX_PRESS_QUICK"] = "1";
        l.working_dir = dir;
        return harness::run(l);
    }
};

void PrintTo(const Theme& t, std::ostream* os) { *os << t.name; }

class ThemedPages : public LookWindow, public ::testing::WithParamInterface<Theme> {};

TEST_P(ThemedPages, EveryPageShowsTheSidebarInTheSystemTheme) {
    const Theme& t = GetParam();
    const auto prefix = dir / "page";
    Outcome r = launch_with_portal({"--screenshot", prefix.string()}, t.portal_scheme);
    ASSERT_EQ(r.status, 0) << r.output;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        Image im = harness::load_png(prefix.string() + std::to_string(page) + ".png");
        ASSERT_EQ(im.width, 980);
        ASSERT_EQ(im.height, 660);
        // The page area's background is theme colour 0 exactly, right up to the sidebar.
        EXPECT_EQ(im.pixel(970, 650), t.background);
        EXPECT_EQ(im.pixel(220, 5), t.background);
        EXPECT_EQ(im.pixel(220, 655), t.background);
        // The sidebar is 220 wide, its last column the divider line from top to bottom.
        EXPECT_EQ(im.pixel(5, 300), t.sidebar);
        EXPECT_EQ(im.pixel(218, 300), t.sidebar);
        EXPECT_EQ(im.count(t.divider, 219, 0, 220, 660), 660);
        // The indicator sits on the current page's entry and on no other.
        EXPECT_EQ(selected_row(im, t), page);
        // Title "Quorvex" in Inter SemiBold 17 at (24, 28), subtitle below it.
        Ink title = ink(im, t.sidebar, 20, 24, 200, 48);
        EXPECT_EQ(title.x0, 24);
        EXPECT_NEAR(title.width(), 58, 3);
        EXPECT_NEAR(title.height(), 12, 1);  // Inter's cap height is 0.727 of the size
        EXPECT_GT(im.count(t.text, 20, 24, 200, 48), 20);
        Ink subtitle = ink(im, t.sidebar, 20, 50, 200, 66);
        EXPECT_EQ(subtitle.x0, 24);
        EXPECT_NEAR(subtitle.width(), 54, 3);
        // The footer line near the bottom, in the faint colour.
        Ink footer = ink(im, t.sidebar, 20, 660 - 36, 210, 660);
        EXPECT_EQ(footer.x0, 24);
        EXPECT_NEAR(footer.width(), 127, 4);
        EXPECT_EQ(im.count(t.text, 20, 660 - 36, 210, 660), 0);
    }
}

// The question before a reset is a popup like the lists: its corners are rounded, the page's
// dimmed colour showing in them, in both themes.
TEST_P(ThemedPages, TheResetQuestionHasThePopupsRoundedCorners) {
    const Theme& t = GetParam();
    const auto prefix = dir / "question";
    // The Controllers page, into it on Player 1, right twice to "Back to the usual layout".
    Outcome r = launch_with_portal({"--press", "2rrrre", "--screenshot", prefix.string()}, t.portal_scheme);
    ASSERT_EQ(r.status, 0) << r.output;
    const Image im = harness::load_png(prefix.string() + ".png");
    ASSERT_FALSE(im.empty());
    // The question's fill: the commonest colour around the window's middle, which the dimmed
    // page around it never has.
    std::vector<std::pair<uint32_t, int>> seen;
    for (int y = im.height / 2 - 60; y < im.height / 2 + 60; ++y)
        for (int x = im.width / 2 - 150; x < im.width / 2 + 150; ++x) {
            const uint32_t p = im.pixel(x, y);
            auto it = std::find_if(seen.begin(), seen.end(), [p](const auto& e) { return e.first == p; });
            if (it == seen.end()) seen.push_back({p, 1});
            else ++it->second;
        }
    const uint32_t fill = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    EXPECT_NE(im.pixel(5, 300), t.sidebar) << "the window is dimmed under the question";
    Ink box;  // around every pixel of the fill
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.pixel(x, y) == fill) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    ASSERT_GT(box.width(), 300) << "no question";
    ASSERT_GT(box.height(), 80);
    // A 4 x 4 square at each corner of the fill's box lies outside a 12-unit rounding.
    const int corners[4][2] = {{box.x0, box.y0}, {box.x1 - 3, box.y0}, {box.x0, box.y1 - 3}, {box.x1 - 3, box.y1 - 3}};
    for (const auto& c : corners) {
        EXPECT_EQ(im.count(fill, c[0], c[1], c[0] + 4, c[1] + 4), 0) << "corner at " << c[0] << "," << c[1];
    }
    // The straight edges are the fill's.
    EXPECT_EQ(im.pixel((box.x0 + box.x1) / 2, box.y0), fill);
    EXPECT_EQ(im.pixel(box.x0, (box.y0 + box.y1) / 2), fill);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedPages, ::testing::Values(kLight, kDark),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookWindow, ThemeFollowsALiveChangeOfTheSystem) {
    // Light at start; the portal announces dark while the script still runs (about 5 s).
    const auto prefix = dir / "live";
    Outcome r = launch_with_portal(
        {"--press", std::string(40, '.'), "--screenshot", prefix.string()}, 2, 2.0, 1);
    ASSERT_EQ(r.status, 0) << r.output;
    Image im = harness::load_png(prefix.string() + ".png");
    ASSERT_FALSE(im.empty());
    EXPECT_EQ(im.pixel(970, 650), kDarkBackground);
    EXPECT_EQ(im.pixel(5, 300), kDarkSidebar);
    EXPECT_EQ(im.count(kDarkDivider, 219, 0, 220, 660), 660);
}

TEST_F(LookWindow, WithoutASettingsPortalTheThemeIsLight) {
    Image im = press_and_capture("");
    ASSERT_FALSE(im.empty());
    EXPECT_EQ(im.pixel(970, 650), kLightBackground);
}

TEST_F(LookWindow, DisplayScaleTwoDoublesEveryLengthAndText) {
    Image one = press_and_capture("1", {{"SDL_VIDEO_X11_SCALING_FACTOR", "1"}});
    Image two = [&] {
        const auto prefix = dir / "scaled";
        Outcome r = launch({"--size", "800x540", "--press", "1", "--screenshot", prefix.string()},
                           {{"SDL_VIDEO_X11_SCALING_FACTOR", "2"}});
        EXPECT_EQ(r.status, 0) << r.output;
        return harness::load_png(prefix.string() + ".png");
    }();
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    ASSERT_EQ(two.width, 1600);
    ASSERT_EQ(two.height, 1080);
    // The sidebar is px(220) = 440 wide; its edge line stays one pixel.
    EXPECT_EQ(two.count(kLightDivider, 439, 0, 440, 1080), 1080);
    EXPECT_EQ(two.pixel(438, 540), kLightSidebar);
    EXPECT_EQ(two.pixel(440, 540), kLightBackground);
    // The Features entry (a px(36) item) is selected: its indicator covers the 72 rows from
    // px(100) + px(38) = 276; the first and last are only half covered (ImGui's anti-aliased
    // edge), the 70 between them are the selection colour exactly.
    EXPECT_EQ(two.count(kLightSelection, 380, 0, 381, 1080), 70);
    EXPECT_EQ(two.count(kLightSelection, 380, 277, 381, 347), 70);
    EXPECT_EQ(two.pixel(380, 275), kLightSidebar);
    EXPECT_NE(two.pixel(380, 276), kLightSidebar);
    EXPECT_NE(two.pixel(380, 347), kLightSidebar);
    EXPECT_EQ(two.pixel(380, 348), kLightSidebar);
    // Its label, size 14, is drawn at 28 pixels: twice as wide and high as at scale 1.
    Ink label1 = ink(one, kLightSelection, 30, 100 + 38 + 2, 190, 100 + 38 + 34);
    Ink label2 = ink(two, kLightSelection, 60, 276 + 4, 380, 276 + 68);
    ASSERT_GT(label1.width(), 0);
    EXPECT_NEAR(label2.width(), 2 * label1.width(), 3);
    EXPECT_NEAR(label2.height(), 2 * label1.height(), 2);
    EXPECT_NEAR(label2.height(), 20, 2);  // Inter's cap height is 0.727 of the size
    EXPECT_NEAR(label2.x0, 40 + 28, 2);   // px(20) + px(14), plus the F's side bearing
}

// A region of one exact colour, connected, and the rectangle around it.
struct Box {
    uint32_t colour;
    int x0, y0, x1, y1;  // inclusive
    int area;
};

// Every region of one exact colour with at least `min_area` pixels: cards, buttons, switches,
// dividers, the sidebar, the thick strokes of large text.
std::vector<Box> boxes(const Image& im, int min_area) {
    std::vector<Box> found;
    std::vector<uint8_t> seen(static_cast<size_t>(im.width) * im.height, 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            if (seen[static_cast<size_t>(y) * im.width + x]) continue;
            const uint32_t colour = im.pixel(x, y);
            Box b{colour, x, y, x, y, 0};
            stack.assign(1, {x, y});
            seen[static_cast<size_t>(y) * im.width + x] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++b.area;
                b.x0 = std::min(b.x0, px);
                b.x1 = std::max(b.x1, px);
                b.y0 = std::min(b.y0, py);
                b.y1 = std::max(b.y1, py);
                const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= im.width || n[1] >= im.height) continue;
                    uint8_t& s = seen[static_cast<size_t>(n[1]) * im.width + n[0]];
                    if (s || im.pixel(n[0], n[1]) != colour) continue;
                    s = 1;
                    stack.push_back({n[0], n[1]});
                }
            }
            if (b.area >= min_area) found.push_back(b);
        }
    return found;
}

// How far, in pixels of scale 1, box `two` of the scale-2 picture is from `one` doubled: the
// largest difference of an edge.
float distance(const Box& one, const Box& two) {
    const float edges[4] = {two.x0 / 2.0f - one.x0, (two.x1 + 1) / 2.0f - (one.x1 + 1),
                            two.y0 / 2.0f - one.y0, (two.y1 + 1) / 2.0f - (one.y1 + 1)};
    float worst = 0;
    for (float e : edges) worst = std::max(worst, std::abs(e));
    return worst;
}

// Every page at display scale 2 is its scale-1 layout doubled. Each region of one colour of
// the scale-1 picture (a card, a button, a switch, a divider, the sidebar) has one at scale 2
// whose left and right edges are twice as far from the window's, within a pixel of scale 1.
// Going down the page, the distance from each top or bottom edge to the next is doubled
// within a pixel too: a line of text at a size such as 12.5 takes a whole number of pixels at
// scale 1 and an exact one at scale 2, so the edges' own positions may drift by half a pixel
// per line of text, but no further between neighbours. A length scaled twice, or not at all,
// moves or resizes its region by its own size.
TEST_F(LookWindow, EveryPageAtScaleTwoIsItsScaleOneLayoutDoubled) {
    const char* const pages[] = {"Game", "Features", "Controllers"};
    constexpr int kWidth = 900, kHeight = 590;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(pages[page]);
        Image shots[2];
        for (int scale = 1; scale <= 2; ++scale) {
            const auto prefix = dir / (std::string(pages[page]) + std::to_string(scale));
            // A gamepad, so that the Controllers page has its Test button and test card. The
            // gamepad shows the focus ring at start; a click in the page's margin hides it, as
            // its line (at least 2 pixels at any scale) is no length of the layout.
            Outcome r = launch({"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                "--press", std::to_string(page) + "c", "--screenshot", prefix.string()},
                               {{"SDL_VIDEO_X11_SCALING_FACTOR", std::to_string(scale)},
                                {"QUORVEX_PRESS_GAMEPADS", "1"}});
            ASSERT_EQ(r.status, 0) << r.output;
            shots[scale - 1] = harness::load_png(prefix.string() + ".png");
            ASSERT_EQ(shots[scale - 1].width, kWidth * scale);
            ASSERT_EQ(shots[scale - 1].height, kHeight * scale);
        }
        const std::vector<Box> one = boxes(shots[0], 150), two = boxes(shots[1], 150);
        ASSERT_GT(one.size(), 8u) << "too little drawn to compare";
        struct Edge {
            int y;        // at scale 1
            float drift;  // half its y at scale 2, less y
        };
        std::vector<Edge> edges;
        int compared = 0;
        for (const Box& b : one) {
            // The page's scroll bar is the interface library's own drawing, sized by its rules.
            if (b.x0 >= kWidth - 12) continue;
            const Box* match = nullptr;
            for (const Box& c : two)
                if (c.colour == b.colour && (!match || distance(b, c) < distance(b, *match))) match = &c;
            std::ostringstream where;
            where << std::hex << "colour " << b.colour << std::dec << " at (" << b.x0 << ", " << b.y0
                  << ")-(" << b.x1 << ", " << b.y1 << ")";
            ASSERT_NE(match, nullptr) << where.str() << " is not drawn at scale 2";
            ++compared;
            EXPECT_LE(std::abs(match->x0 / 2.0f - b.x0), 1.0f) << where.str() << ": its left edge";
            EXPECT_LE(std::abs((match->x1 + 1) / 2.0f - (b.x1 + 1)), 1.0f) << where.str() << ": its right edge";
            // Edges on the picture's border are where the window cuts the region off.
            if (b.y0 > 0) edges.push_back({b.y0, match->y0 / 2.0f - b.y0});
            if (b.y1 < kHeight - 1) edges.push_back({b.y1 + 1, (match->y1 + 1) / 2.0f - (b.y1 + 1)});
        }
        EXPECT_GT(compared, 8);
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y < b.y; });
        float drift = 0;
        int above = 0;
        for (const Edge& e : edges) {
            EXPECT_LE(std::abs(e.drift - drift), 1.0f)
                << "from y = " << above << " to the edge at y = " << e.y << " (scale 1): "
                << e.drift - drift << " pixels more at scale 2, halved";
            drift = e.drift;
            above = e.y;
        }
    }
}

struct NavCase {
    const char* name;
    const char* script;
    int page;     // the page whose entry is selected at the end
    int focus;    // where the focus ring shows: 0 nowhere, 1 sidebar, 2 page
};

void PrintTo(const NavCase& c, std::ostream* os) { *os << '"' << c.script << '"'; }

class Navigation : public LookWindow, public ::testing::WithParamInterface<NavCase> {};

TEST_P(Navigation, MovesFocusAndPagesAsScripted) {
    Image im = press_and_capture(GetParam().script);
    ASSERT_FALSE(im.empty());
    EXPECT_EQ(selected_row(im, kLight), GetParam().page);
    const int sidebar = ring_in_sidebar(im), page = ring_in_page(im);
    switch (GetParam().focus) {
    case 0:
        EXPECT_EQ(sidebar + page, 0);
        break;
    case 1:
        EXPECT_GT(sidebar, 100);
        EXPECT_EQ(page, 0);
        // On the selected entry: the ring surrounds the current row.
        EXPECT_EQ(im.pixel(21, row_middle(GetParam().page)), kLightAccent);
        break;
    default:
        EXPECT_EQ(sidebar, 0);
        EXPECT_GT(page, 100);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Navigation,
    ::testing::Values(
        NavCase{"StartsOnTheFirstPageWithoutACursor", "", 0, 0},
        NavCase{"RightShoulderStepsToTheNextPage", "]", 1, 1},
        NavCase{"RightShoulderStopsAtTheLastPage", "]]]]", 2, 1},
        NavCase{"LeftShoulderStepsBack", "]][", 1, 1},
        NavCase{"LeftShoulderStopsAtTheFirstPage", "[[", 0, 1},
        NavCase{"DownTheSidebarSwitchesPages", "dd", 2, 1},
        NavCase{"UpTheSidebarSwitchesBack", "ddu", 1, 1},
        // The first Right only shows the cursor; the second enters the page at its top.
        NavCase{"RightEntersThePage", "rr", 0, 2},
        NavCase{"LeftOnTheFirstItemReturns", "rrl", 0, 1},
        NavCase{"EscapeReturnsToTheSidebar", "rrdx", 0, 1},
        NavCase{"EastButtonReturnsToTheSidebar", "rrdB", 0, 1},
        NavCase{"ShoulderFromInsideAPageFocusesTheNewEntry", "rr]", 1, 1},
        NavCase{"DpadRightEntersThePage", "RR", 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
