// SPDX-License-Identifier: MIT
// The launcher's spine as a person meets it: window size, screenshots and scripts.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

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

// A picture that cannot be written is a failure, with and without a script: the reason on
// standard error and exit status 1, not a quiet 0 with no file.
TEST_F(ShellWindow, AScreenshotThatCannotBeWrittenSaysWhyAndFails) {
    const std::string prefix = (dir / "missing" / "s").string();
    // A FIFO where the picture goes would stop the window until something read it.
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo((fifo + ".png").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        std::string file;
    } cases[] = {{{"--screenshot", prefix}, prefix + "0.png"},
                 {{"--press", "", "--screenshot", prefix}, prefix + ".png"},
                 {{"--press", "", "--screenshot", fifo}, fifo + ".png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        auto r = launch(c.args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("quorvex-launcher: can't write the screenshot " + c.file + ": "), std::string::npos)
            << r.output;
    }
}

struct SizeCase {
    std::vector<std::string> sizes;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    for (size_t i = 0; i < c.sizes.size(); ++i) *os << (i ? " then " : "") << c.sizes[i];
}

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
                      SizeCase{{"1024x768", "1100x700"}, 1100, 700},
                      SizeCase{{"1024x768", "300x700"}, 980, 660},
                      // No larger than the display (the test's X server is 1920 x 1200).
                      SizeCase{{"100000x100000"}, 1920, 1200},
                      SizeCase{{"16384x700"}, 1920, 700}),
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

// A rest with nothing after it to press ends the script like its last character.
TEST_F(ShellWindow, AScriptEndingInARestEnds) {
    for (const char* script : {"2~", "~"}) {
        const auto prefix = dir / (std::string("rest") + std::to_string(std::string(script).size()));
        harness::Launch l = launch_of({"--press", script, "--screenshot", prefix.string()});
        l.timeout_seconds = 60;  // a last resort: the script never ended
        const harness::Outcome r = harness::run(l);
        EXPECT_EQ(r.status, 0) << script << "\n" << r.output;
        EXPECT_TRUE(harness::fs::exists(prefix.string() + ".png")) << script;
    }
}

// A window manager or dock names the shown window by its class, which the desktop entry's
// StartupWMClass matches, and draws the launcher's own icon for it (the card's colour shows
// through the ring in its middle).
TEST_F(ShellWindow, TheShownWindowCarriesItsClassAndIcon) {
    harness::RunningLauncher running(launch_of({}));
    running.capture_when([](const Image& img) { return !img.empty(); }, 20000);
    const auto id = running.identity();
    EXPECT_EQ(id.wm_class, "org.quorvex.launcher");
    EXPECT_EQ(id.icon_width, 64);
    EXPECT_EQ(id.icon_height, 64);
    EXPECT_EQ(id.icon_middle, 0xff1c1c1fu);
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

// A newcomer's first guess, `quorvex-launcher set.zip`, uses the set as a drop would: checked,
// shown, and kept in launcher.ini by its whole path.
TEST_F(ShellWindow, APlainWordOnTheCommandLineIsTheRomSetToUse) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "my games"));
    harness::Launch l = launch_of({"quorvex.zip", "--screenshot", (dir / "s").string()});
    l.working_dir = dir / "my games";
    auto r = harness::run(l);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string ini = read_file(home() / "launcher.ini");
    EXPECT_EQ(harness::ini_value(ini, "game", "rom"), (dir / "my games" / "quorvex.zip").string()) << ini;

    // Drawn as the same set chosen by a drop: the Game page looks alike.
    const auto dropped = dir / "dropped-home";
    harness::fs::create_directories(dropped);
    std::ofstream(dropped / "launcher.ini") << "[game]\nrom=" << (dir / "my games" / "quorvex.zip").string() << "\n";
    harness::Launch d = launch_of({"--screenshot", (dir / "d").string()});
    d.env["QUORVEX_HOME"] = dropped.string();
    ASSERT_EQ(harness::run(d).status, 0);
    const Image by_word = harness::load_png(dir / "s0.png");
    const Image stored = harness::load_png(dir / "d0.png");
    ASSERT_FALSE(by_word.empty());
    EXPECT_TRUE(by_word.rgba == stored.rgba);
}

// The options that answer on the terminal and never open a window.
class Terminal : public LauncherTest {
protected:
    harness::Outcome without_display(std::vector<std::string> args) {
        harness::Launch l;
        l.args = std::move(args);
        l.env = {{"QUORVEX_HOME", home().string()}};
        l.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER"};
        l.working_dir = dir;
        return harness::run(l);
    }
};

TEST_F(Terminal, CheckPrintsTheVerdictAndExitsWithIt) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "set"));
    auto usable = without_display({"--check", (dir / "set" / "quorvex.zip").string()});
    EXPECT_EQ(usable.status, 0);
    EXPECT_EQ(usable.output, "Quorvex (USA 950321)\n");

    auto missing = without_display({"--check", (dir / "nowhere.zip").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, (dir / "nowhere.zip").string() + " isn't there.\n");

    std::ofstream(dir / "notes.txt") << "not a zip\n";
    auto not_zip = without_display({"--check", (dir / "notes.txt").string()});
    EXPECT_EQ(not_zip.status, 2);
    EXPECT_EQ(not_zip.output.rfind("Not usable: " + (dir / "notes.txt").string() + " is not a zip file.", 0), 0u)
        << not_zip.output;

    // --play anywhere on the line still wins: nothing is set up, so it ends with 1.
    auto play = without_display({"--check", (dir / "set" / "quorvex.zip").string(), "--play"});
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.output.find("The game isn't set up yet."), std::string::npos) << play.output;
    EXPECT_FALSE(harness::fs::exists(home() / "launcher.ini"));  // a check stores nothing
}

// A loop of links is there, only never to a file: --check names it, as the window's check does.
TEST_F(Terminal, CheckNamesALoopOfLinks) {
    harness::fs::create_symlink(dir / "b.zip", dir / "a.zip");
    harness::fs::create_symlink(dir / "a.zip", dir / "b.zip");
    auto loop = without_display({"--check", (dir / "a.zip").string()});
    EXPECT_EQ(loop.status, 2);
    EXPECT_EQ(loop.output, "Not usable: " + (dir / "a.zip").string() + " is a loop of symbolic links.\n");
}

// A mistake on the command line answers with the usage and 64, writes nothing and opens no
// window; --play anywhere still wins.
TEST_F(Terminal, MistakesOnTheCommandLinePrintTheUsage) {
    const struct {
        std::vector<std::string> args;
        const char* first_line;
    } cases[] = {
        {{"--check"}, "quorvex-launcher: --check needs a path\n"},
        {{"--bogus"}, "quorvex-launcher: unknown option: --bogus\n"},
        {{"--size", "1024x768", "-v"}, "quorvex-launcher: unknown option: -v\n"},
        {{"--size", "abc"}, "quorvex-launcher: --size takes a size as in 1280x800, not abc\n"},
        {{"--size", "1280x800", "--press"}, "quorvex-launcher: --press needs a script\n"},
        {{"--screenshot"}, "quorvex-launcher: --screenshot needs a path prefix\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto r = without_display(c.args);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.output.rfind(std::string(c.first_line) + "Usage: quorvex-launcher", 0), 0u) << r.output;
    }
    EXPECT_TRUE(harness::fs::is_empty(home()));  // no first-run settings
    auto play = without_display({"--bogus", "--play"});
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.output.find("The game isn't set up yet."), std::string::npos) << play.output;
}

TEST_F(Terminal, HelpAndVersionAnswerWithoutAWindow) {
    auto help = without_display({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--play", "--check", "--size", "--press", "--screenshot", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    auto version = without_display({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "quorvex-launcher 0.1\n");
}

}  // namespace
