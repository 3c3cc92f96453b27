// The launcher's look and its keyboard and gamepad navigation, as a person sees them: the real
// launcher under Xvfb, the system theme told by a stand-in settings portal on a private session
// bus, judged by its screenshots.
#include <algorithm>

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
