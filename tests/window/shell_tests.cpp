// The launcher's spine as a person meets it: window size, screenshots and scripts.
#include "harness.h"

namespace {

using harness::Image;
using harness::LauncherTest;

class ShellWindow : public LauncherTest {};

TEST_F(ShellWindow, ScreenshotRunWritesEveryPageAndNeverShowsTheWindow) {
    const auto prefix = dir / "s";
    auto r = launch({"--screenshot", prefix.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    for (int i = 0; i < 3; ++i) {
        Image shot = harness::load_png(prefix.string() + std::to_string(i) + ".png");
        ASSERT_FALSE(shot.empty()) << "page " << i;
        EXPECT_EQ(shot.width, 980);
        EXPECT_EQ(shot.height, 660);
        // The page area is the light theme's background, the sidebar its own colour.
        EXPECT_EQ(shot.pixel(970, 650), 0xffffffffu);
        EXPECT_EQ(shot.pixel(5, 300), 0xf5f5f7ffu);
    }
    EXPECT_FALSE(harness::fs::exists(prefix.string() + "3.png"));
    EXPECT_FALSE(harness::fs::exists(prefix.string() + ".png"));
}

struct SizeCase {
    std::vector<std::string> sizes;
    int width, height;
};

class WindowSize : public LauncherTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSize, FollowsTheLastValidSizeOrFallsBack) {
    std::vector<std::string> args;
    for (const auto& s : GetParam().sizes) {
        args.push_back("--size");
        args.push_back(s);
    }
    const auto prefix = dir / "shot";
    args.insert(args.end(), {"--press", "", "--screenshot", prefix.string()});
    auto r = launch(args);
    ASSERT_EQ(r.status, 0) << r.output;
    Image shot = harness::load_png(prefix.string() + ".png");
    EXPECT_EQ(shot.width, GetParam().width);
    EXPECT_EQ(shot.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowSize,
    ::testing::Values(SizeCase{{"200x100"}, 980, 660}, SizeCase{{"1024x768"}, 1024, 768},
                      SizeCase{{"800x"}, 980, 660},
                      SizeCase{{"1024x768", "1100x700"}, 1100, 700},
                      SizeCase{{"1024x768", "300x700"}, 980, 660}),
    [](const auto& info) {
        std::string name;
        for (const auto& s : info.param.sizes) name += (name.empty() ? "" : "_then_") + s;
        for (char& c : name)
            if (c == 'x') c = 'X';
        return name;
    });

TEST_F(ShellWindow, ScriptedRunWritesOnlyTheOneCaptureOfItsEndState) {
    const auto prefix = dir / "x";
    auto r = launch({"--press", "2", "--screenshot", prefix.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(harness::fs::exists(prefix.string() + ".png"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(harness::fs::exists(prefix.string() + std::to_string(i) + ".png"));
}

TEST_F(ShellWindow, ScriptDigitsChooseThePageThatIsCaptured) {
    // Each page draws its own title, so the three captures differ in the page area.
    Image game = press_and_capture("0");
    Image controllers = press_and_capture("2");
    Image beyond = press_and_capture("9");  // clamped to the last page
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(controllers.empty());
    EXPECT_NE(game.rgba, controllers.rgba);
    EXPECT_EQ(controllers.rgba, beyond.rgba);
}

}  // namespace
