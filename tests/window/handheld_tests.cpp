// SPDX-License-Identifier: MIT
// The launcher on a handheld's screen: an X server of 1280 x 800 (QUORVEX_TEST_SCREEN, set
// for this program), display scales through SDL_VIDEO_X11_SCALING_FACTOR, and a gamepad in
// the hands (virtual gamepads driven by --press). Judged by where the X server shows the
// window, by its pixels and by the files it writes. Light theme.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::LauncherTest;
using harness::near;

constexpr int kScreenWidth = 1280, kScreenHeight = 800;
// Read by the harness when it starts this program's X server, after static initialisation.
const bool kHandheldScreen = setenv("QUORVEX_TEST_SCREEN", "1280x800x24", 1) == 0;
constexpr uint32_t kCard = 0xf5f5f7ff;    // also the sidebar's fill
constexpr uint32_t kAccent = 0xe0287dff;  // the focus ring
constexpr uint32_t kBorder = 0xe5e5eaff;  // a popup's border, the dividers

// A box of pixels, [left, right) x [top, bottom); empty when right <= left.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left; }
};

// The box around every pixel of `region` near `colour`.
Box extent_of(const Image& img, uint32_t colour, int tolerance, Box region) {
    Box b{region.right, region.bottom, region.left, region.top};
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            if (near(img.pixel(x, y), colour, tolerance)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b.right <= b.left ? Box{} : b;
}

// The longest run of pixels near `colour` down any column of [x0, x1): its top and bottom in
// a box x0..x1 wide; empty when there is none.
Box longest_run_down(const Image& img, uint32_t colour, int tolerance, int x0, int x1) {
    Box best;
    for (int x = x0; x < x1; ++x) {
        int top = -1;
        for (int y = 0; y <= img.height; ++y) {
            const bool in = y < img.height && near(img.pixel(x, y), colour, tolerance);
            if (in && top < 0) top = y;
            if (!in && top >= 0) {
                if (y - top > best.bottom - best.top) best = Box{x0, top, x1, y};
                top = -1;
            }
        }
    }
    return best;
}

Box whole(const Image& img) { return Box{0, 0, img.width, img.height}; }

// How many pixels differ between two pictures of one size, and the box they lie in.
Box changes(const Image& a, const Image& b, int* count) {
    Box box{a.width, a.height, 0, 0};
    *count = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++*count;
                box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                          std::max(box.bottom, y + 1)};
            }
    return *count ? box : Box{};
}

int px(float v, float scale) { return static_cast<int>(std::lround(v * scale)); }

class Handheld : public LauncherTest {
protected:
    // The launcher in dir/l with the stand-in game program beside it and, when asked, the
    // reference ROM set; a later start (the first-run preset settled, Enhanced).
    void SetUp() override {
        LauncherTest::SetUp();
        launcher = launcher_copy(dir / "l");
        fs::copy_file(harness::bin_dir() / "quorvex_app", dir / "l" / "quorvex_app",
                      fs::copy_options::overwrite_existing);
        std::ofstream(home() / "launcher.ini") << "[launcher]\npreset_chosen=1\n";
        std::ofstream(home() / "settings.ini") << "[features]\npreset=enhanced\n";
    }
    harness::Launch at(const std::vector<std::string>& args, const std::string& scale,
                       std::map<std::string, std::string> env = {}) const {
        env["SDL_VIDEO_X11_SCALING_FACTOR"] = scale;
        return launch_of(args, env, launcher);
    }
    std::string settings() const { return read_file(home() / "settings.ini"); }

    fs::path launcher;
};

// ---------------------------------------------------------------------------------------------
// The window fits the screen at every scale.
// ---------------------------------------------------------------------------------------------

class HandheldScale : public Handheld, public ::testing::WithParamInterface<const char*> {};

TEST_P(HandheldScale, TheShownWindowAndEveryPagesControlsLieWithinTheScreen) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "l" / "rom"));
    {
        harness::RunningLauncher running(at({}, GetParam()));
        running.capture_when([](const Image& img) { return !img.empty(); }, 20000);
        const auto p = running.placement();
        ASSERT_GT(p.width, 0) << "the window never showed";
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.width, kScreenWidth);
        EXPECT_LE(p.y + p.height, kScreenHeight);
        // Nothing is given up for it: at least the least layout, 800 x 540, at the drawn scale.
        EXPECT_GE(p.width * 540, p.height * 800 - 800) << p.width << "x" << p.height;
    }
    // Every page's cards, and the controls at their right-hand edge, end inside the window
    // with the page's margin (44 units) to spare.
    const fs::path prefix = dir / "page";
    const harness::Outcome r = run(at({"--screenshot", prefix.string()}, GetParam()));
    ASSERT_EQ(r.status, 0) << r.output;
    const float scale = std::min(std::stof(GetParam()), 800.0f / 540);
    for (int page = 0; page < 3; ++page) {
        const Image img = harness::load_png(prefix.string() + std::to_string(page) + ".png");
        ASSERT_FALSE(img.empty()) << page;
        EXPECT_LE(img.width, kScreenWidth);
        EXPECT_LE(img.height, kScreenHeight);
        const Box cards = extent_of(img, kCard, 0, Box{px(221, scale), 0, img.width, img.height});
        ASSERT_FALSE(cards.empty()) << "page " << page << " shows no card";
        EXPECT_LE(cards.right, img.width - px(44, scale) + 1) << "page " << page;
        EXPECT_GE(cards.left, px(264, scale) - 1) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, HandheldScale, ::testing::Values("1", "1.5", "2"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "scale_" + name;
                         });

// ---------------------------------------------------------------------------------------------
// The focus is in view, and popups stay in the window.
// ---------------------------------------------------------------------------------------------

// A gamepad at start puts the focus on Play; in a small window Play is brought fully into
// view, a row's gap (48 units) from the edges, rather than left as a sliver at the bottom.
TEST_F(Handheld, TheStartFocusIsInViewWithARowsGap) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "l" / "rom"));
    const struct {
        const char* size;
        const char* scale;
    } cases[] = {{"800x540", "1"}, {"980x660", "1.5"}};
    for (const auto& c : cases) {
        harness::RunningLauncher running(
            at({"--size", c.size, "--press", ""}, c.scale, {{"QUORVEX_PRESS_GAMEPADS", "1"}}));
        const float scale = std::min(std::stof(c.scale), 800.0f / 540);
        // Once the ring is whole and the page has settled (the scroll comes a frame after the
        // focus): two captures alike. Without the scroll, the ring stays a sliver.
        Image previous;
        const Image img = running.capture_when([&](const Image& i) {
            int n = 1;
            if (!previous.empty()) changes(previous, i, &n);
            previous = i;
            const Box ring = extent_of(i, kAccent, 40, whole(i));
            return n == 0 && ring.bottom - ring.top > px(44, scale);
        }, 20000);
        const Box ring = extent_of(img, kAccent, 40, whole(img));
        ASSERT_FALSE(ring.empty()) << c.size << ": no focus ring";
        // The ring lies about 6 units outside the button.
        EXPECT_GE(ring.top, px(48 - 7, scale)) << c.size;
        EXPECT_LE(ring.bottom, img.height - px(48 - 7, scale)) << c.size;
        EXPECT_GT(ring.bottom - ring.top, px(44, scale)) << c.size << ": the whole of Play";
    }
}

// A screenshot run starts with the focus a shown window has, so scripts lead where they lead
// a user: on Play with a usable set beside the launcher, and on "Choose…" at a first start
// without one, where there is nothing to play yet.
TEST_F(Handheld, TheStartFocusIsTheSameShownOrCapturedAndOnChooseWithoutASet) {
    const struct {
        const char* what;
        bool with_set;
        int button_width;  // Play 200, "Choose…" 130
    } cases[] = {{"with a set", true, 200}, {"first start", false, 130}};
    const std::map<std::string, std::string> pad = {{"QUORVEX_PRESS_GAMEPADS", "1"}};
    for (const auto& c : cases) {
        fs::remove_all(home());
        fs::create_directories(home());
        fs::remove_all(dir / "l" / "rom");
        if (c.with_set) {
            ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "l" / "rom"));
        }
        Box shown_ring;
        {
            harness::RunningLauncher running(at({"--size", "980x660", "--press", ""}, "1", pad));
            Image previous;
            const Image img = running.capture_when([&](const Image& i) {
                int n = 1;
                if (!previous.empty()) changes(previous, i, &n);
                previous = i;
                // The ring may show on the sidebar while the set is still being checked; the
                // start focus goes to the page once it is.
                const Box ring = extent_of(i, kAccent, 40, whole(i));
                return n == 0 && !ring.empty() && ring.left >= px(220, 1);  // the sidebar's width
            }, 30000);
            shown_ring = extent_of(img, kAccent, 40, whole(img));
        }
        ASSERT_FALSE(shown_ring.empty()) << c.what << ": no focus in the shown window";
        const Image captured = screenshot(at({"--size", "980x660"}, "1", pad), "");
        const Box ring = extent_of(captured, kAccent, 40, whole(captured));
        ASSERT_FALSE(ring.empty()) << c.what << ": no focus in the screenshot";
        EXPECT_NEAR(ring.left, shown_ring.left, 1) << c.what;
        EXPECT_NEAR(ring.top, shown_ring.top, 1) << c.what;
        EXPECT_NEAR(ring.right, shown_ring.right, 1) << c.what;
        EXPECT_NEAR(ring.bottom, shown_ring.bottom, 1) << c.what;
        // The ring lies a few pixels outside its button.
        EXPECT_GE(ring.right - ring.left, c.button_width + 4) << c.what;
        EXPECT_LE(ring.right - ring.left, c.button_width + 16) << c.what;
    }
}

// The last choice list of the Features page (Faster menus: Off, Short, None), reached by
// moving down to it: every row of its list is inside the window, and the row drawn with the
// focus is the one that is stored.
TEST_F(Handheld, TheLastChoiceListOpensInsideTheWindowAndStoresTheRowShown) {
    for (const char* size : {"980x660", "800x540"}) {
        std::ofstream(home() / "settings.ini") << "[features]\npreset=enhanced\n";
        const int width = std::stoi(size);
        const int field_right = 264 + std::min(720, width - 220 - 88) - 18;
        const int field_left = field_right - 190;
        // Into the page (the preset list), down 14 rows to Faster menus, A opens its list, D.
        const std::string to_list = "1rr" + std::string(14, 'd') + "AD";
        const Image img = screenshot(at({"--size", size}, "1", {{"QUORVEX_PRESS_GAMEPADS", "1"}}), to_list);
        ASSERT_FALSE(img.empty());
        // The list's border: a long vertical run at its left edge, the field's left edge.
        const Box border = longest_run_down(img, kBorder, 6, field_left - 1, field_left + 2);
        ASSERT_GT(border.bottom - border.top, 40) << size << ": no list drawn";
        // The straight part of the edge, between corners of radius 12.
        const int top = border.top - 12, bottom = border.bottom + 12;
        EXPECT_GE(top, 0) << size;
        EXPECT_LE(bottom, img.height) << size;
        // All three rows and the margins, with no scroll of its own.
        EXPECT_GE(bottom - top, 3 * 34 + 12 - 2) << size;
        const Box ring = extent_of(img, kAccent, 40, Box{field_left, top, field_right, bottom});
        ASSERT_FALSE(ring.empty()) << size << ": no row has the focus";
        const int row = ((ring.top + ring.bottom) / 2 - top - 6) / 34;

        screenshot(at({"--size", size}, "1", {{"QUORVEX_PRESS_GAMEPADS", "1"}}), to_list + "A");
        EXPECT_EQ(harness::ini_value(settings(), "features", "fast_menus"), std::to_string(row)) << size << "\n" << settings();
    }
}

// A list of fifteen choices scrolls inside its popup: the gamepad moving onto its last row, or
// back onto its first, shows the ring whole with the list's margin beyond it, not on the edge.
TEST_F(Handheld, ALongListsEndRowsKeepTheirRingInsideThePopup) {
    std::ofstream(dir / "list") << "many\tDisplay\t0\tMany choices\tA long list.\t"
                                   "C01|C02|C03|C04|C05|C06|C07|C08|C09|C10|C11|C12|C13|C14|C15\n"
                                   "version\t1\tstand-in\n";
    std::ofstream(home() / "settings.ini") << "[features]\npreset=custom\n";
    const std::map<std::string, std::string> env = {{"QUORVEX_STAND_IN_LIST_FILE", (dir / "list").string()},
                                                    {"QUORVEX_PRESS_GAMEPADS", "1"}};
    struct Case { const char* name; std::string moves; bool last; };
    for (const Case& c : {Case{"last row", std::string(14, 'D'), true},
                          Case{"first row", std::string(14, 'D') + std::string(14, 'U'), false}}) {
        const Image img = screenshot(at({"--size", "980x660"}, "1", env), "1rrddA" + c.moves);
        ASSERT_FALSE(img.empty()) << c.name;
        // The popup lies under the field at the card's right; its ring is the only accent there.
        const Box region{560, 320, img.width, img.height};
        const Box ring = extent_of(img, kAccent, 40, region);
        ASSERT_FALSE(ring.empty()) << c.name << ": no row has the focus";
        // The popup's border runs down its left edge, a few pixels left of the ring.
        const Box border = longest_run_down(img, kBorder, 6, ring.left - 12, ring.left);
        ASSERT_GT(border.bottom - border.top, 100) << c.name << ": no scrolling list drawn";
        const int edge_top = border.top - 12, edge_bottom = border.bottom + 12;  // corners of 12
        if (c.last)
            EXPECT_GE(edge_bottom - ring.bottom, 4) << c.name << ": the ring sits on the list's bottom edge";
        else
            EXPECT_GE(ring.top - edge_top, 4) << c.name << ": the ring sits on the list's top edge";
    }
}

// ---------------------------------------------------------------------------------------------
// The Controllers page with a gamepad alone.
// ---------------------------------------------------------------------------------------------

// Pixels of the light pink that a waiting binding button is filled with (the accent's wash
// over the card), as against the thin, darker focus ring.
int waiting_fill(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = img.pixel(x, y);
            const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xff);
            n += r > 0xd8 && g > 0xb0 && r - g > 12;
        }
    return n;
}

// B binds like any button while a gamepad input waits, so a wait left alone must end by
// itself: its text counts down, and after 5 seconds it ends with nothing changed.
TEST_F(Handheld, AGamepadWaitLeftAloneCountsDownAndEndsUnchanged) {
    // Into the page on the Test button, six rows down to Light punch's key, right to its
    // gamepad input, A starts the wait.
    harness::RunningLauncher running(
        at({"--press", "2rr" "DDDDDD" "R" "A"}, "1", {{"QUORVEX_PRESS_GAMEPADS", "1"}}));
    // Once the wait has settled in (its fill fades in): two captures alike.
    Image previous;
    const Image first = running.capture_when([&](const Image& i) {
        int n = 1;
        if (!previous.empty()) changes(previous, i, &n);
        previous = i;
        return waiting_fill(i) > 3000 && n == 0;
    }, 30000);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_GT(waiting_fill(first), 3000) << "the wait never began";
    // The seconds count down in the button while it waits.
    const Image later = running.capture_when([&](const Image& i) {
        int n = 0;
        changes(first, i, &n);
        return waiting_fill(i) > 3000 && n > 0;
    }, 30000);
    int counted = 0;
    const Box digits = changes(first, later, &counted);
    EXPECT_GT(counted, 0) << "no countdown";
    EXPECT_LT(digits.right - digits.left, 30) << "only the count changes";
    const Image ended = running.capture_when([](const Image& i) { return waiting_fill(i) < 1000; }, 60000);
    EXPECT_LT(waiting_fill(ended), 1000) << "the wait never ended";
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3000));
    EXPECT_EQ(settings(), "[features]\npreset=enhanced\n") << "nothing was bound";
}

// "Back to the usual layout" asks first, with Cancel focused: a second press changes nothing;
// only Reset puts player 1's keys back.
TEST_F(Handheld, TheUsualLayoutAsksFirstAndOnlyResetResets) {
    const std::string before = "[features]\npreset=enhanced\n[keyboard1]\nlp=Q\n";
    auto reset_with = [&](const std::string& answer) {
        std::ofstream(home() / "settings.ini") << before;
        // Into the page on Player 1, right twice to "Back to the usual layout", Return.
        return screenshot(at({}, "1"), "2rr" "rr" "e" + answer);
    };
    const Image asked = reset_with("");
    EXPECT_LT(asked.pixel(600, 20) >> 24, 0xe0u) << "the page is dimmed under the question";
    EXPECT_EQ(read_file(home() / "settings.ini"), before);
    const Image cancelled = reset_with("e");
    EXPECT_EQ(cancelled.pixel(600, 20), 0xffffffffu) << "the question is gone";
    EXPECT_EQ(read_file(home() / "settings.ini"), before);
    reset_with("x");  // Escape answers no as well
    EXPECT_EQ(read_file(home() / "settings.ini"), before);
    reset_with("re");
    EXPECT_EQ(harness::ini_value(settings(), "keyboard1", "lp"), "A") << settings();
}

// The test card shows the triggers: the right one pulled changes one line, nothing else.
TEST_F(Handheld, TheTestCardShowsAPulledTrigger) {
    const std::map<std::string, std::string> pad = {{"QUORVEX_PRESS_GAMEPADS", "1"}};
    const Image rest = screenshot(at({}, "1", pad), "2");
    const Image pulled = screenshot(at({}, "1", pad), "2*T");
    int count = 0;
    const Box changed = changes(rest, pulled, &count);
    EXPECT_GT(count, 20) << "the pulled trigger does not show";
    EXPECT_LT(changed.bottom - changed.top, 24) << "one line changes";
}

// A wait that ends by itself leaves the focus ring on the binding that waited, as a press that
// ends it does, for a gamepad input as for a key. Captured on the frame clock, where the wait's
// 5 seconds are 300 frames (75 script slots); the countdown in real time is the test above's.
TEST_F(Handheld, TheRingComesBackOnTheBindingAfterAWaitEndsByItself) {
    const struct {
        const char* what;
        std::string script;
        std::map<std::string, std::string> env;
    } cases[] = {
        // Into the page on the Test button, down the right-hand column to Light punch's
        // gamepad input, A starts the wait.
        {"gamepad", "2rr" "DDDDDD" "A", {{"QUORVEX_PRESS_GAMEPADS", "1"}}},
        // No gamepad: into the page on Player 1, down to Light punch's key, Return.
        {"key", "2rr" "d" "e", {}},
    };
    for (const auto& c : cases) {
        const harness::Launch l = at({}, "1", c.env);
        const Image waiting = screenshot(l, c.script);
        ASSERT_GT(waiting_fill(waiting), 3000) << c.what << ": the wait never began";
        // Where the waiting button is: its wash.
        Box wash{waiting.width, waiting.height, 0, 0};
        for (int y = 0; y < waiting.height; ++y)
            for (int x = 0; x < waiting.width; ++x) {
                const uint32_t p = waiting.pixel(x, y);
                const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xff);
                if (r > 0xd8 && g > 0xb0 && r - g > 12)
                    wash = Box{std::min(wash.left, x), std::min(wash.top, y), std::max(wash.right, x + 1),
                               std::max(wash.bottom, y + 1)};
            }
        // Left alone past the 5 seconds; the capture comes once the page has settled.
        const Image ended = screenshot(l, c.script + std::string(80, '.'));
        ASSERT_LT(waiting_fill(ended), 100) << c.what << ": the wait never ended";
        const Box ring = extent_of(ended, kAccent, 40, whole(ended));
        ASSERT_FALSE(ring.empty()) << c.what << ": no focus ring after the wait";
        EXPECT_GT(ended.count_near(kAccent, 0, 0, ended.width, ended.height, 40), 300) << c.what;
        // Around the button that waited, a few pixels outside it.
        EXPECT_LE(ring.left, wash.left) << c.what;
        EXPECT_GE(ring.right, wash.right) << c.what;
        EXPECT_LE(ring.top, wash.top) << c.what;
        EXPECT_GE(ring.bottom, wash.bottom) << c.what;
        EXPECT_LT(ring.bottom - ring.top, wash.bottom - wash.top + 16) << c.what;
    }
}

// The west face button on a focused binding leaves it with nothing, key or gamepad input, as
// Backspace does during a wait.
TEST_F(Handheld, TheWestButtonClearsTheFocusedBinding) {
    const struct {
        const char* script;
        const char* section;
    } cases[] = {
        // Into the page on the Test button, down the right-hand column to Light punch's
        // gamepad input; left to its key.
        {"2rr" "DDDDDD" "X", "gamepad1"},
        {"2rr" "DDDDDD" "L" "X", "keyboard1"},
    };
    for (const auto& c : cases) {
        std::ofstream(home() / "settings.ini") << "[features]\npreset=enhanced\n";
        const Image img = screenshot(at({}, "1", {{"QUORVEX_PRESS_GAMEPADS", "1"}}), c.script);
        // The focus stays on the binding, in the page: no ring in the sidebar.
        EXPECT_TRUE(extent_of(img, kAccent, 40, Box{0, 0, 219, img.height}).empty())
            << c.script << ": the focus left the page";
        EXPECT_FALSE(extent_of(img, kAccent, 40, Box{221, 0, img.width, img.height}).empty()) << c.script;
        EXPECT_EQ(harness::ini_value(settings(), c.section, "lp"), "none") << c.script << "\n" << settings();
        EXPECT_EQ(harness::ini_value(settings(), c.section, "mp"),
                  c.section == std::string("gamepad1") ? "y" : "S") << "nothing else changes";
    }
}

// While a gamepad is tested its buttons are only shown: B, the left shoulder and A neither
// leave the page nor start a binding, nor does B held for less than a second. Holding it for a
// second leaves the test; then B goes back to the sidebar as everywhere.
TEST_F(Handheld, TheTestCardTakesNoActionUntilBIsHeld) {
    const std::map<std::string, std::string> pad = {{"QUORVEX_PRESS_GAMEPADS", "1"}};
    const std::string before = settings();
    // Into the page on the Test button; A starts the test.
    const Image testing = screenshot(at({}, "1", pad), "2rr" "A");
    const Image pressed = screenshot(at({}, "1", pad), "2rr" "A" "B[A" "DA");
    int count = 0;
    const Box moved = changes(testing, pressed, &count);
    EXPECT_EQ(count, 0) << "the presses changed rows " << moved.top << ".." << moved.bottom;
    EXPECT_EQ(settings(), before) << "nothing was bound";
    const Image short_hold = screenshot(at({}, "1", pad), "2rr" "A" + harness::held_for('B', 0.8) + "B");
    changes(testing, short_hold, &count);
    EXPECT_EQ(count, 0) << "a hold shorter than a second left the test";
    const Image left = screenshot(at({}, "1", pad), "2rr" "A" + harness::held_for('B', 1.2) + "B");
    EXPECT_FALSE(extent_of(left, kAccent, 40, Box{0, 0, 219, left.height}).empty())
        << "after the hold, B goes back to the sidebar";
    EXPECT_TRUE(extent_of(testing, kAccent, 40, Box{0, 0, 219, testing.height}).empty());
}

// ---------------------------------------------------------------------------------------------
// Typing a search with the gamepad alone.
// ---------------------------------------------------------------------------------------------

// "hit" typed on the on-screen keyboard with the virtual gamepad: the results follow while
// the keyboard is open, and stay once B has put it away, exactly as when typed on a keyboard
// ("2 of 14 features", the two Training rows). 1280 x 800 at scale 1, so the page does not
// scroll and the pictures can be laid over each other.
TEST_F(Handheld, AGamepadAloneTypesASearchOnTheOnscreenKeyboard) {
    const std::map<std::string, std::string> pad = {{"QUORVEX_PRESS_GAMEPADS", "1"}};
    const harness::Launch l = at({"--size", "1280x800"}, "1", pad);
    // The keyboard's way: on the search field, A opens the keyboard on q; down and five right
    // to h, A; up, right to i, A; three left to t, A twice, and X takes the second t back.
    const std::string typed = "D" "RRRRRA" "URA" "LLLAAX";
    // The right shoulder goes to the Features page's sidebar entry, Right enters the page on
    // the preset list, Down reaches the search field.
    const Image open = screenshot(l, "]RDA" + typed);
    const Image closed = screenshot(l, "]RDA" + typed + "B");
    // The north button opens it as well, and Start closes it.
    const Image closed_by_start = screenshot(l, "]RDY" + typed + "M");
    // The same search typed on a keyboard: Ctrl+F, then the text.
    const Image reference = screenshot(l, "1f\"hit\"");
    ASSERT_FALSE(open.empty());
    ASSERT_FALSE(reference.empty());

    // The search field: its band, from its fill down x = 600.
    const Box field = longest_run_down(reference, 0xe3e3e8ff, 0, 600, 601);
    ASSERT_GT(field.bottom - field.top, 30) << "no search field being edited";
    int count = 0;
    // Closed: only the field's own band (its fill, its focus ring) differs from the reference.
    const Box closed_changes = changes(reference, closed, &count);
    EXPECT_TRUE(count == 0 || (closed_changes.top >= field.top - 10 && closed_changes.bottom <= field.bottom + 10))
        << count << " pixels differ in rows " << closed_changes.top << ".." << closed_changes.bottom;
    const Box start_changes = changes(reference, closed_by_start, &count);
    EXPECT_TRUE(count == 0 || (start_changes.top >= field.top - 10 && start_changes.bottom <= field.bottom + 10))
        << count << " pixels differ in rows " << start_changes.top << ".." << start_changes.bottom;
    // Open: the field goes to the top of the view and stays there as the results change
    // ("hitt" found nothing, "hit" finds two), and under it the count line and the results are
    // the reference's, above the keyboard.
    const Box open_field = longest_run_down(open, 0xe3e3e8ff, 0, 600, 601);
    ASSERT_GT(open_field.bottom - open_field.top, 30) << "no search field";
    EXPECT_LT(open_field.top, 80) << "the field at the top of the view";
    const int dy = open_field.top - field.top;
    const Box keys = extent_of(open, kAccent, 40, Box{220, open_field.bottom + 10, open.width, open.height});
    ASSERT_FALSE(keys.empty()) << "no key has the focus";
    // The focused t is in the second row: its ring about 54 units under the panel's top.
    const int panel_top = keys.top - 60;
    int above = 0;
    // The page area only: the sidebar does not scroll with it, and the page's scroll bar
    // shows at its right edge.
    for (int y = open_field.bottom + 10; y < std::min(panel_top, reference.height + dy); ++y)
        for (int x = 221; x < open.width - 16; ++x) above += open.pixel(x, y) != reference.pixel(x, y - dy);
    EXPECT_EQ(above, 0) << "the results above the keyboard differ from the typed search's";
    EXPECT_GT(panel_top, open_field.bottom + 150) << "the count line and a result show above the keys";
    EXPECT_LT(keys.bottom, open.height);
}

// "first_hit" typed with the gamepad alone, the underscore from the symbols row put in
// before "hit" by moving the caret back with the left shoulder: the search finds the one
// feature with that id, as when typed on a keyboard.
TEST_F(Handheld, AGamepadTypesFirstHitMovingTheCaret) {
    std::ofstream(dir / "list") << "first_hit\tTraining\t0\tFlash the first hit\tA flash on a combo's first hit.\n"
                                   "block\tTraining\t0\tDummy blocks\tThe dummy blocks.\n";
    const std::map<std::string, std::string> env = {{"QUORVEX_PRESS_GAMEPADS", "1"},
                                                    {"QUORVEX_STAND_IN_LIST_FILE", (dir / "list").string()}};
    const harness::Launch l = at({"--size", "1280x800"}, "1", env);
    // From q: f, i, r, s, t, then h, i, t; three to the left with the left shoulder; down to
    // the symbols, along to _, A; B closes.
    const std::string typed = "DRRRA" "URRRA" "LLLLA" "DLLA" "URRA" "DRA" "URA" "LLLA" "[[[" "DDD" "LLLLLA" "B";
    const Image closed = screenshot(l, "]RDA" + typed);
    const Image reference = screenshot(l, "1f\"first_hit\"");
    const Image missed = screenshot(l, "1f\"firsthit_\"");  // what typing at the end would give
    const Box field = longest_run_down(reference, 0xe3e3e8ff, 0, 600, 601);
    ASSERT_GT(field.bottom - field.top, 30) << "no search field being edited";
    int count = 0;
    const Box differs = changes(reference, closed, &count);
    EXPECT_TRUE(count == 0 || (differs.top >= field.top - 10 && differs.bottom <= field.bottom + 10))
        << count << " pixels differ in rows " << differs.top << ".." << differs.bottom;
    changes(reference, missed, &count);
    EXPECT_GT(count, 1000) << "the search found the feature";
}

// X held down on the keyboard clears the whole search; a tap, or a hold shorter than the
// clearing one, takes one character. A click outside the keyboard puts it away, as B does.
TEST_F(Handheld, HoldingTheDeleteButtonClearsTheSearchAndAClickOutsideClosesTheKeyboard) {
    const harness::Launch l = at({"--size", "1280x800"}, "1", {{"QUORVEX_PRESS_GAMEPADS", "1"}});
    const std::string hit = "DRRRRRA" "URA" "LLLA";  // from q: h, i, t
    const Image empty = screenshot(l, "]RDA" "B");
    const Image held = screenshot(l, "]RDA" + hit + harness::held_for('X', 0.9) + "B");
    const Image tapped = screenshot(l, "]RDA" + hit + "X" "B");
    const Image short_hold = screenshot(l, "]RDA" + hit + harness::held_for('X', 0.4) + "B");
    int count = 0;
    const Box differs = changes(empty, held, &count);
    EXPECT_EQ(count, 0) << "rows " << differs.top << ".." << differs.bottom << " differ from an empty search";
    changes(empty, tapped, &count);
    EXPECT_GT(count, 1000) << "a tap leaves \"hi\" and its results";
    changes(tapped, short_hold, &count);
    EXPECT_EQ(count, 0) << "a short hold takes one character, as a tap does";
    // The open keyboard rings its focused key over the lower half of the window; once put
    // away, the page is there (the click hides the page's own focus ring as well).
    const Image clicked = screenshot(l, "]RDA" "c");
    ASSERT_FALSE(clicked.empty());
    EXPECT_TRUE(extent_of(clicked, kAccent, 40, Box{220, clicked.height / 2, clicked.width, clicked.height}).empty())
        << "the keyboard is still open";
}

// The keyboard's legend names the buttons by the gamepad's own labels: the shapes of one
// layout are longer words than the letters, and the other letter layout swaps them.
TEST_F(Handheld, TheKeyboardLegendNamesTheGamepadsOwnButtons) {
    const char* const types[] = {"", "playstation", "nintendo"};
    Image legends[3];
    Box ink[3];
    for (int i = 0; i < 3; ++i) {
        std::map<std::string, std::string> env = {{"QUORVEX_PRESS_GAMEPADS", "1"}};
        if (*types[i]) env["QUORVEX_PRESS_GAMEPAD_TYPE"] = types[i];
        legends[i] = screenshot(at({"--size", "1280x800"}, "1", env), "]RDA");
        ASSERT_FALSE(legends[i].empty()) << types[i];
        // The legend's two lines at the panel's foot: whatever is not the panel's fill.
        const Image& img = legends[i];
        Box b{img.width, img.height, 0, 0};
        for (int y = img.height - 56; y < img.height - 4; ++y)
            for (int x = 240; x < img.width - 20; ++x)
                if (!near(img.pixel(x, y), kCard, 8))
                    b = Box{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
        ASSERT_LT(b.left, b.right) << types[i] << ": no legend";
        ink[i] = b;
    }
    EXPECT_GT(ink[1].right - ink[1].left, ink[0].right - ink[0].left + 40) << "Cross, Square, Triangle, Circle";
    // The same letters in other places: about as wide, not the same picture.
    EXPECT_NEAR(ink[2].right - ink[2].left, ink[0].right - ink[0].left, 30);
    int count = 0;
    changes(legends[0], legends[2], &count);
    EXPECT_GT(count, 50) << "the swapped layout's legend";
}

}  // namespace
