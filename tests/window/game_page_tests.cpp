// SPDX-License-Identifier: MIT
// The Game page and the launcher's own file chooser as a person meets them: the real launcher
// under Xvfb with a folder of the test's choosing beside it ("rom", the game program), driven
// by --press and judged by its screenshots and the files it writes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::near;
using harness::LauncherTest;

// Light theme colours at a 980 x 660 window of scale 1.
constexpr uint32_t kPrimaryFaded = 0xa5a5a5ff;  // the same at 40 % over the white page
constexpr uint32_t kSuccess = 0x248a3dff;
constexpr uint32_t kError = 0xd70015ff;
constexpr uint32_t kCard = 0xf5f5f7ff;
constexpr uint32_t kSidebar = 0xf5f5f7ff;
constexpr uint32_t kIndicator = 0xe3e3e8ff;  // the sidebar's mark of the page shown

// Play's fill while enabled: the primary colour, or towards its hovered colour while focused.
bool dark(uint32_t p) {
    return (p >> 24) < 0x48 && ((p >> 16) & 0xff) < 0x48 && ((p >> 8) & 0xff) < 0x48;
}

// Where the page shows what: found in the picture, so a longer text above moves nothing here.
struct GamePage {
    int rom_card_top = -1, rom_card_bottom = -1;  // the first card, down the column x = 600
    int play_top = -1, play_bottom = -1;          // Play's fill, down the column x = 280
    bool play_enabled = false;
};

GamePage read_page(const Image& img) {
    GamePage page;
    for (int y = 150; y < img.height; ++y) {  // inside the card's left margin, clear of text
        const bool card = img.pixel(275, y) == kCard;
        if (card && page.rom_card_top < 0) page.rom_card_top = y;
        if (!card && page.rom_card_top >= 0) {
            page.rom_card_bottom = y;
            break;
        }
    }
    for (int y = page.rom_card_bottom + 1; y > 0 && y < img.height; ++y) {
        const uint32_t p = img.pixel(300, y);  // left of the label
        const bool fill = dark(p) || near(p, kPrimaryFaded, 8);
        if (fill && page.play_top < 0) page.play_top = y;
        if (!fill && page.play_top >= 0) {
            if (y - page.play_top > 30) {
                page.play_bottom = y;
                page.play_enabled = dark(img.pixel(300, (page.play_top + y) / 2));
                break;
            }
            page.play_top = -1;  // a thin line of text, not the button
        }
    }
    return page;
}

// The status mark sits left of the ROM-set card, 24 below its top.
int mark_pixels(const Image& img, const GamePage& page, uint32_t colour) {
    return img.count_near(colour, 238, page.rom_card_top + 12, 262, page.rom_card_top + 36, 40);
}

// The message line under Play, in the error colour.
int message_pixels(const Image& img, const GamePage& page) {
    if (page.play_bottom < 0) return -1;
    return img.count_near(kError, 264, page.play_bottom, 900, std::min(img.height, page.play_bottom + 40), 40);
}

class GamePageWindow : public LauncherTest {
protected:
    // The launcher in dir/l; with the game program beside it unless told otherwise.
    fs::path setup(bool with_game_program = true) {
        launcher = launcher_copy(dir / "l");
        if (with_game_program)
            fs::copy_file(harness::bin_dir() / "quorvex_app", dir / "l" / "quorvex_app",
                          fs::copy_options::overwrite_existing);
        return dir / "l";
    }
    void store_rom(const fs::path& path) {
        std::ofstream(home() / "launcher.ini") << "[launcher]\npreset_chosen=1\n\n[game]\nrom=" << path.string() << "\n";
    }
    Image capture(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        return screenshot(launch_of({}, env, launcher), script);
    }
    std::string ini_value(const std::string& section, const std::string& key) {
        return harness::ini_value(read_file(home() / "launcher.ini"), section, key);
    }
    fs::path launcher;
    int captures = 0;  // each capture keeps its own file, for a look after a failure
};

TEST_F(GamePageWindow, UsableSetBesideTheLauncherIsFoundCheckedAndPlayable) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    Image img = capture("");
    ASSERT_FALSE(img.empty());
    GamePage page = read_page(img);
    ASSERT_GT(page.rom_card_top, 0);
    EXPECT_GT(mark_pixels(img, page, kSuccess), 10);
    EXPECT_EQ(mark_pixels(img, page, kError), 0);
    EXPECT_TRUE(page.play_enabled);
    EXPECT_EQ(message_pixels(img, page), 0);
    EXPECT_EQ(ini_value("game", "rom"), (l / "rom").string());
}

TEST_F(GamePageWindow, NoSetShowsNoMarkAndPlayIsOff) {
    setup();
    Image img = capture("");
    GamePage page = read_page(img);
    ASSERT_GT(page.rom_card_top, 0);
    EXPECT_EQ(mark_pixels(img, page, kSuccess), 0);
    EXPECT_EQ(mark_pixels(img, page, kError), 0);
    ASSERT_GT(page.play_top, 0);
    EXPECT_FALSE(page.play_enabled);
    EXPECT_EQ(message_pixels(img, page), 0);  // a missing set is said by the placeholder alone
    EXPECT_EQ(ini_value("game", "rom"), "");
}

TEST_F(GamePageWindow, BrokenSetShowsItsWholeMessageTheCrossAndPlayIsOff) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    const GamePage usable = read_page(capture(""));
    harness::make_rom_set(dir / "broken", "missing-member");
    store_rom(dir / "broken" / "quorvex.zip");
    fs::remove_all(l / "rom");  // nothing to fall back on
    Image img = capture("");
    GamePage page = read_page(img);
    EXPECT_GT(mark_pixels(img, page, kError), 10);
    EXPECT_EQ(mark_pixels(img, page, kSuccess), 0);
    EXPECT_FALSE(page.play_enabled);
    // The long message wraps onto more lines than the set's name takes: the card grows.
    EXPECT_GT(page.rom_card_bottom - page.rom_card_top, usable.rom_card_bottom - usable.rom_card_top + 20);
    EXPECT_EQ(ini_value("game", "rom"), (dir / "broken" / "quorvex.zip").string());
}

TEST_F(GamePageWindow, NoGameProgramTurnsPlayOffAndSaysSo) {
    const fs::path l = setup(false);
    harness::make_rom_set(l / "rom");
    Image img = capture("");
    GamePage page = read_page(img);
    EXPECT_GT(mark_pixels(img, page, kSuccess), 10);
    EXPECT_FALSE(page.play_enabled);
    EXPECT_GT(message_pixels(img, page), 20);
}

TEST_F(GamePageWindow, AnExitCodeIsReported) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    // Right, Right: into the page on "Choose…"; three downs: Play; Return plays.
    Image img = capture("rrddde", {{"QUORVEX_STAND_IN_EXIT", "3"}});
    GamePage page = read_page(img);
    EXPECT_TRUE(page.play_enabled);
    EXPECT_GT(message_pixels(img, page), 20);
    EXPECT_NE(read_file(home() / "logs" / "game.log").find("quorvex_app stand-in"), std::string::npos);

}

TEST_F(GamePageWindow, TheNextStartClearsTheExitCode) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    // A game program that ends with 3 the first time and 0 after: Return again once it ended.
    fs::rename(l / "quorvex_app", l / "stand_in");
    std::ofstream(l / "quorvex_app") << "#!/bin/sh\n"
                                        "here=$(dirname \"$0\")\n"
                                        "[ \"$1\" = --list-features ] && exec \"$here/stand_in\" \"$@\"\n"
                                        "echo run >> \"$here/runs\"\n"
                                        "[ -e \"$here/ended3\" ] || { touch \"$here/ended3\"; "
                                        "export QUORVEX_STAND_IN_EXIT=3; }\n"
                                        "exec \"$here/stand_in\" \"$@\"\n";
    fs::permissions(l / "quorvex_app", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    // Scripted input waits while the game runs, so the first Return's release may never come
    // (a held Return cannot press Play again). After a pause, the way back to Play from the
    // sidebar (Escape, Right into the page, down: Play lost the focus while it was disabled),
    // and the gamepad's south button presses it.
    Image img = capture("rrddde" "zzzz" "xrddd" "A", {{"QUORVEX_STAND_IN_WAIT_MS", "700"}});
    GamePage page = read_page(img);
    EXPECT_EQ(read_file(l / "runs"), "run\nrun\n");
    EXPECT_TRUE(page.play_enabled);
    EXPECT_EQ(message_pixels(img, page), 0);
}

// The horizontal extent of Play's label: the columns of its middle rows that differ from its
// fill.
int play_label_width(const Image& img, const GamePage& page) {
    const int mid = (page.play_top + page.play_bottom) / 2;
    const uint32_t fill = img.pixel(270, mid);
    int left = img.width, right = -1;
    for (int y = mid - 6; y <= mid + 6; ++y)
        for (int x = 270; x < 460; ++x)
            if (!near(img.pixel(x, y), fill, 24)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// These leave the window open and shown and read it from the X server: the launcher holds
// back screenshots while the game runs, and a screenshot run never shows its window.
class ShownGamePage : public GamePageWindow {
protected:
    harness::Launch shown(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        return launch_of({"--press", script}, env, launcher);
    }
};

TEST_F(ShownGamePage, PlayReadsPlayingWhileTheGameRuns) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    // The game runs until the test has seen it running, however slow the machine.
    const fs::path release = dir / "release";
    harness::RunningLauncher running(shown("rrddde", {{"QUORVEX_STAND_IN_WAIT_FILE", release.string()}}));
    Image during = running.capture_when([&](const Image& img) {
        const GamePage page = read_page(img);
        return page.play_bottom > 0 && !page.play_enabled &&
               read_file(home() / "logs" / "game.log").find("stand-in") != std::string::npos;
    });
    std::ofstream(release).close();
    const GamePage during_page = read_page(during);
    ASSERT_GT(during_page.play_bottom, 0);
    ASSERT_FALSE(during_page.play_enabled) << "the game never showed as running";
    Image after = running.capture_when([](const Image& img) { return read_page(img).play_enabled; });
    const GamePage after_page = read_page(after);
    ASSERT_TRUE(after_page.play_enabled) << "the game never showed as ended";
    // "Playing…" is about twice as wide as "Play" in the same face.
    EXPECT_GT(play_label_width(during, during_page), play_label_width(after, after_page) + 20);
}

// While the game runs nothing on the page changes, so once Play's press has settled the
// launcher presents nothing: a whole second passes without a presented frame. A launcher that
// drew all along presents frame after frame.
TEST_F(ShownGamePage, TheWindowRestsWhileTheGameRuns) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    const fs::path release = dir / "release", frames = dir / "frames";
    harness::RunningLauncher running(shown("rrddde", {{"QUORVEX_STAND_IN_WAIT_FILE", release.string()},
                                                      {"LD_PRELOAD", (harness::bin_dir() / "libframe_probe.so").string()},
                                                      {"FRAME_PROBE_LOG", frames.string()}}));
    const Image during = running.capture_when([&](const Image& img) {
        const GamePage page = read_page(img);
        return page.play_bottom > 0 && !page.play_enabled &&
               read_file(home() / "logs" / "game.log").find("stand-in") != std::string::npos;
    });
    ASSERT_FALSE(read_page(during).play_enabled) << "the game never showed as running";
    auto now_ns = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);  // the probe's clock
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    const long long seen = now_ns();
    // Until a second without a presented frame, or 240 presented: four seconds of frames.
    int presented = 0;
    bool rested = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a last resort
    while (!rested && presented < 240 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        long long last = seen;
        presented = 0;
        for (const harness::ProbeLine& line : harness::read_probe_log(frames))
            if (line.time > seen) {
                ++presented;
                last = std::max(last, line.time);
            }
        rested = now_ns() - last >= 1000000000LL;
    }
    // Still running then: "Playing…" is about twice as wide as "Play" in the same face.
    const Image still = running.capture_when([](const Image& img) { return read_page(img).play_bottom > 0; });
    std::ofstream(release).close();
    EXPECT_TRUE(rested) << presented << " frames presented while the game ran, with no second's rest";
    const Image after = running.capture_when([](const Image& img) { return read_page(img).play_enabled; });
    ASSERT_TRUE(read_page(after).play_enabled) << "the game's end was not drawn";
    EXPECT_FALSE(read_page(still).play_enabled);
    EXPECT_GT(play_label_width(still, read_page(still)), play_label_width(after, read_page(after)) + 20)
        << "the rest was not seen while the game ran";
}

// A game program that never ends after listing its features does not keep the window from
// showing: the first frame shows the stored set as being checked (no mark, Play off, the
// message line empty), never a verdict; the verdict follows once the launcher gives up on
// the program. Both a usable and a broken set, so neither mark can show early.
TEST_F(ShownGamePage, TheWindowShowsWhileTheGameListsItsFeaturesAndTheVerdictFollows) {
    const fs::path l = setup();
    harness::make_rom_set(dir / "usable");
    harness::make_rom_set(dir / "broken", "missing-member");
    const struct {
        fs::path set;
        uint32_t verdict;
    } cases[] = {{dir / "usable" / "quorvex.zip", kSuccess}, {dir / "broken" / "quorvex.zip", kError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.string());
        store_rom(c.set);
        harness::RunningLauncher running(shown("z", {{"QUORVEX_STAND_IN_LIST", "hang"}}));
        const Image first = running.capture_when([](const Image& img) { return read_page(img).play_bottom > 0; });
        const GamePage first_page = read_page(first);
        ASSERT_GT(first_page.play_bottom, 0) << "the window did not show";
        EXPECT_FALSE(first_page.play_enabled);
        EXPECT_EQ(mark_pixels(first, first_page, kSuccess), 0);
        EXPECT_EQ(mark_pixels(first, first_page, kError), 0);
        EXPECT_EQ(message_pixels(first, first_page), 0);
        const Image later = running.capture_when([&](const Image& img) {
            const GamePage page = read_page(img);
            return page.rom_card_top > 0 && mark_pixels(img, page, c.verdict) > 10;
        });
        const GamePage later_page = read_page(later);
        EXPECT_GT(mark_pixels(later, later_page, c.verdict), 10) << "no verdict came";
        EXPECT_EQ(later_page.play_enabled, c.verdict == kSuccess);
    }
}

// A script's first step waits while the start's loading is under way, however many frames
// that takes (here until the launcher gives up on a game program that never ends), and is
// then taken whole: the page it names is the one captured.
TEST_F(GamePageWindow, AScriptWaitsForTheStartsLoadingAndThenTakesItsFirstStep) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    const Image img = capture("1", {{"QUORVEX_STAND_IN_LIST", "hang"}});
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.pixel(190, 118 + 38), kIndicator) << "the Features page was not chosen";
    EXPECT_NE(img.pixel(190, 118), kIndicator);
}

// A gamepad connected at start: the navigation cursor shows, and the focus the launcher started
// with moves on to Play. The script names a gamepad button only at its very end, so the
// virtual gamepad is there from the start while nothing is pressed for a few seconds.
TEST_F(ShownGamePage, AGamepadAtStartPutsTheFocusRingOnPlay) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    constexpr uint32_t kAccent = 0xe0287dff;
    auto ring_pixels = [](const Image& img) {
        const GamePage page = read_page(img);
        if (page.play_bottom < 0) return 0;
        return img.count_near(kAccent, 256, page.play_top - 8, 472, page.play_bottom + 8, 40);
    };
    const std::string pause(40, 'z');
    {
        harness::RunningLauncher running(shown(pause + "["));
        // Waits for the ring, however slow the start on a loaded machine.
        Image img = running.capture_when([&](const Image& i) { return ring_pixels(i) > 200; });
        EXPECT_GT(ring_pixels(img), 200);
    }
    {
        // No gamepad: no cursor by itself, however many frames follow (counted by the frame
        // probe, so a slow machine only takes longer). The pause is typed text, which no field
        // takes and which leaves the navigation alone, so that its events bring the frames
        // rather than the idle wake-ups of a quarter of a second.
        const fs::path frames = dir / "frames.log";
        harness::RunningLauncher running(shown("\"" + pause + "\"", {{"LD_PRELOAD", (harness::bin_dir() / "libframe_probe.so").string()},
                                                       {"FRAME_PROBE_LOG", frames.string()}}));
        running.capture_when([](const Image& i) { return read_page(i).play_enabled; });
        const size_t shown_at = harness::read_probe_log(frames).size();
        const Image later = running.capture_when(
            [&](const Image&) { return harness::read_probe_log(frames).size() >= shown_at + 40; });
        EXPECT_GE(harness::read_probe_log(frames).size(), shown_at + 40);
        EXPECT_EQ(ring_pixels(later), 0);
    }
}

TEST_F(GamePageWindow, SwitchesAreStoredAtOnceAndTheNextStartFollowsThem) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    // Full screen on, Muted on, then Play.
    capture("rrdsdsde");
    EXPECT_EQ(ini_value("video", "fullscreen"), "1");
    EXPECT_EQ(ini_value("audio", "muted"), "1");
    const std::string first = read_file(home() / "logs" / "game.log");
    EXPECT_NE(first.find("fullscreen=on mute=on"), std::string::npos) << first;

    // Full screen off again; nothing played: the file alone carries the change.
    capture("rrds");
    EXPECT_EQ(ini_value("video", "fullscreen"), "0");
    EXPECT_EQ(ini_value("audio", "muted"), "1");
    capture("rrddde");
    const std::string second = read_file(home() / "logs" / "game.log");
    EXPECT_NE(second.find("fullscreen=off mute=on"), std::string::npos) << second;
}

TEST_F(GamePageWindow, DroppingAZipOnAnotherPageShowsTheGamePageWithItsCheck) {
    setup();
    harness::make_rom_set(dir / "dropped");
    const fs::path zip = dir / "dropped" / "quorvex.zip";
    // Page 2 (Controllers), then the drop.
    Image img = capture("2p", {{"QUORVEX_PRESS_DROP", zip.string()}});
    GamePage page = read_page(img);
    ASSERT_GT(page.rom_card_top, 0);
    EXPECT_GT(mark_pixels(img, page, kSuccess), 10);
    EXPECT_TRUE(page.play_enabled);
    EXPECT_EQ(ini_value("game", "rom"), zip.string());
}

// launcher.ini trims its values and splits its lines: a path that would not read back is not
// taken as chosen. The page shows it refused, and the stored set stays for the next start.
TEST_F(GamePageWindow, APathThatCannotBeStoredIsRefusedAndTheStoredSetStays) {
    setup();
    harness::make_rom_set(dir / "kept");
    const fs::path kept = dir / "kept" / "quorvex.zip";
    for (const std::string name : {"quorvex.zip ", "line\nbreak.zip"}) {
        SCOPED_TRACE(name);
        harness::make_rom_set(dir / "other");
        const fs::path zip = dir / "other" / name;
        fs::rename(dir / "other" / "quorvex.zip", zip);
        store_rom(kept);
        Image img = capture("p", {{"QUORVEX_PRESS_DROP", zip.string()}});
        GamePage page = read_page(img);
        ASSERT_GT(page.rom_card_top, 0);
        EXPECT_GT(mark_pixels(img, page, kError), 10);
        EXPECT_FALSE(page.play_enabled);
        EXPECT_EQ(ini_value("game", "rom"), kept.string());

        Image next = capture("");
        GamePage next_page = read_page(next);
        EXPECT_GT(mark_pixels(next, next_page, kSuccess), 10);
        EXPECT_TRUE(next_page.play_enabled);
    }
}

// The chooser with the virtual gamepad. Beside the launcher: "pick/inner/quorvex.zip" and the
// reference set in "rom"; the chooser opens in the launcher's folder (the set's parent).
class ChooserWindow : public GamePageWindow {
protected:
    void SetUp() override {
        GamePageWindow::SetUp();
        l = setup();
        harness::make_rom_set(l / "rom");
        harness::make_rom_set(l / "pick" / "inner");
        fs::create_directories(l / ".hidden");
    }
    fs::path l;
};

TEST_F(ChooserWindow, OpensWithThePadAndClosesWithBOrEscape) {
    // The modal popup dims the whole window, the sidebar included.
    Image open = capture("BRA");
    EXPECT_NE(open.pixel(5, 300), kSidebar);
    EXPECT_NE(open.pixel(5, 300), 0u);
    for (const char* script : {"BRAB", "BRAx"}) {
        Image closed = capture(script);
        EXPECT_EQ(closed.pixel(5, 300), kSidebar) << script;
    }
    EXPECT_EQ(ini_value("game", "rom"), (l / "rom").string());  // nothing was chosen
}

TEST_F(ChooserWindow, EntersAFolderGoesBackAndPicksTheZip) {
    // Rows at the start: "..", "pick/", "rom/" (hidden folders and other files never show).
    // pick/ is entered and left with "..", which then has the focus; then rom/ and its zip.
    Image img = capture("BRA" "DA" "A" "DDA" "DA");
    EXPECT_EQ(ini_value("game", "rom"), (l / "rom" / "quorvex.zip").string());
    EXPECT_EQ(img.pixel(5, 300), kSidebar);  // closed
    GamePage page = read_page(img);
    EXPECT_GT(mark_pixels(img, page, kSuccess), 10);
    EXPECT_TRUE(page.play_enabled);
}


// Without a file dialog on the desktop (none under Xvfb: no portal, no helper program), the
// system's dialog reports an error at once; the launcher's own chooser opens instead of nothing.
TEST_F(ShownGamePage, ChooseWithTheMouseOpensTheLaunchersChooserWhenTheSystemHasNoDialog) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    harness::RunningLauncher running(shown("z"));
    const Image before = running.capture_when([](const Image& img) { return read_page(img).play_enabled; });
    const GamePage page = read_page(before);
    ASSERT_TRUE(page.play_enabled);
    ASSERT_EQ(before.pixel(5, 300), kSidebar);
    // "Choose…" is the pill at the right end of the set's row: its fill, down the column x = 850.
    constexpr uint32_t kControl = 0xededf0ff;
    int top = -1, bottom = -1;
    for (int y = page.rom_card_top; y < page.rom_card_bottom; ++y)
        if (before.pixel(850, y) == kControl) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GT(bottom - top, 20) << "no button found in the set's row";
    ASSERT_TRUE(running.click(850, (top + bottom) / 2));
    // The chooser is a modal popup: the whole window dims, the sidebar included.
    const Image after = running.capture_when([](const Image& img) { return img.pixel(5, 300) != kSidebar; });
    ASSERT_FALSE(after.empty()) << "the window went away";
    EXPECT_NE(after.pixel(5, 300), kSidebar) << "clicking \"Choose…\" opened nothing";
}

// "Use this folder" takes the folder the chooser shows as the set: a set kept as loose files.
TEST_F(ChooserWindow, UseThisFolderTakesALooseSet) {
    harness::make_rom_set(l / "loose", "loose");
    // Rows: "..", "loose/", "pick/", "rom/". Into loose/ (no zip there, so only ".."), down to
    // "Cancel", right to "Use this folder", and press it.
    Image img = capture("BRA" "DA" "DRA");
    EXPECT_EQ(ini_value("game", "rom"), (l / "loose").string());
    EXPECT_EQ(img.pixel(5, 300), kSidebar);  // closed
    GamePage page = read_page(img);
    EXPECT_GT(mark_pixels(img, page, kSuccess), 10);
    EXPECT_EQ(mark_pixels(img, page, kError), 0);
    EXPECT_TRUE(page.play_enabled);
}

// A folder of 100,000 files is read beside the interface, a batch a frame: the chooser answers
// the gamepad while the files come in, and leaving the folder drops its listing. The moves
// come a few frames apart and the listing needs about fifty, so they fall inside it however
// loaded the machine is; the capture waits for the last listing to end.
TEST_F(ChooserWindow, MovesInAndLeavesAFolderOfAHundredThousandFilesWhileItIsRead) {
    const fs::path many = l / "many";
    fs::create_directories(many);
    char name[32];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(name, sizeof name, "/set %06d.zip", i);
        const int fd = ::creat((many.string() + name).c_str(), 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    harness::make_rom_set(many);  // a usable set, so the launcher keeps it
    store_rom(many / "quorvex.zip");  // and the chooser opens in many/
    // ".." has the focus: down onto a file and back while they come in, then up and out. In
    // the launcher's folder: "..", "many/", "pick/", "rom/"; into rom/ and pick its zip.
    const harness::Outcome r = harness::run(launch_of(
        {"--press", "BRA" "DUA" "DDDA" "DA", "--screenshot", (dir / "many").string()}, {}, launcher));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("folders left while listed: 1\n"), std::string::npos) << r.output;
    EXPECT_EQ(ini_value("game", "rom"), (l / "rom" / "quorvex.zip").string());
}

// A folder named in Japanese: with a font on the desktop that has the glyphs, the row shows them;
// with fontconfig finding no fonts at all, the launcher draws its missing-glyph boxes as before.
TEST_F(ChooserWindow, AFolderNamedInJapaneseIsDrawnWithItsGlyphs) {
    if (std::system("fc-list ':charset=65e5 672c' file | grep -q .") != 0)
        GTEST_SKIP() << "no font with Japanese glyphs installed (tools/setup.sh installs one)";
    fs::create_directories(l / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // 日本語, listed last
    std::ofstream(dir / "no-fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const Image with_font = capture("BRA");
    const Image without = capture("BRA", {{"FONTCONFIG_FILE", (dir / "no-fonts.conf").string()}});
    ASSERT_FALSE(with_font.empty());
    ASSERT_FALSE(without.empty());
    EXPECT_NE(without.pixel(5, 300), kSidebar);  // the chooser is open either way
    // Only the last row's name differs; glyphs are far denser than their boxes' outlines.
    int differ = 0;
    for (int y = 70; y < 590; ++y)
        for (int x = 170; x < 810; ++x) differ += with_font.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differ, 60) << "the name looks the same with and without the font";
    EXPECT_LT(differ, 6000) << "more than one row changed";
}


// Heap allocations per idle frame, counted by the frame probe preloaded into the launcher (it
// counts the presenting thread's allocations between presents, and its waits in poll()).
// Frames of the first seconds (start-up, the script, the frames after its last event) are left
// out.
class AllocationsPerFrame : public ShownGamePage {
protected:
    struct Rest {
        long allocations = -1;  // on the interface thread; -1 when the probe wrote too little
        long presented = 0;     // frames
        long waits = 0;         // times the interface thread went to sleep
    };
    // The launcher over idle_ms at rest, once the window shows page `row` (the sidebar's
    // indicator on that row) and has settled. Allocations count whether or not the frames
    // built meanwhile were presented (the probe counts them every 50 ms from a thread of its
    // own).
    Rest at_rest(const std::string& script, int idle_ms, int row = 0,
                 std::map<std::string, std::string> env = {}) {
        const fs::path ticks = dir / "ticks.log", frames = dir / "frames.log";
        fs::remove(ticks);
        fs::remove(frames);
        env["LD_PRELOAD"] = (harness::bin_dir() / "libframe_probe.so").string();
        env["FRAME_PROBE_TICKS"] = ticks.string();
        env["FRAME_PROBE_LOG"] = frames.string();
        harness::RunningLauncher running(shown(script, env));
        running.capture_when(
            [row](const Image& img) { return img.pixel(190, 118 + 38 * row) == kIndicator; });
        wait_for_a_quiet_second(ticks, frames);
        const harness::ProbeLine before = last_tick(ticks);
        std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
        const harness::ProbeLine after = last_tick(ticks);
        Rest rest;
        // The wake-ups of the idle wait (four a second) fall inside the window measured.
        if (after.time - before.time < static_cast<long long>(idle_ms) * 800000) return rest;
        rest.allocations = after.allocations - before.allocations;
        rest.waits = after.waits - before.waits;
        for (const harness::ProbeLine& present : harness::read_probe_log(frames))  // one a present
            rest.presented += present.time > before.time && present.time <= after.time;
        return rest;
    }
    // The script and the frames after its last event present every frame, the first
    // seconds after the start present at the idle wakes, and a busy machine stretches both
    // past any fixed settling time. So the measure starts only once the probe has seen a
    // whole second with no present; a page that never rests is measured after a minute, and
    // fails.
    static void wait_for_a_quiet_second(const fs::path& ticks, const fs::path& frames) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        const long long from = last_tick(ticks).time;
        while (std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            long long quiet_since = from;
            for (const harness::ProbeLine& present : harness::read_probe_log(frames))
                quiet_since = std::max(quiet_since, present.time);
            if (last_tick(ticks).time - quiet_since >= 1000000000LL) return;
        }
    }
    static harness::ProbeLine last_tick(const fs::path& log) {
        const std::vector<harness::ProbeLine> lines = harness::read_probe_log(log);
        return lines.empty() ? harness::ProbeLine{} : lines.back();
    }
};

// Every page at rest builds its frames without allocating, asks for none beyond the idle
// wake's (a page that kept asking would present about sixty a second), and sleeps through the
// idle wait with a gamepad connected as without (reading the gamepad every slice would wake
// the loop about 120 times in two seconds). The Controllers page with a gamepad connected, so
// that its test card shows.
TEST_F(AllocationsPerFrame, AnIdlePageAllocatesNothingAndRests) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    const struct {
        const char* name;
        const char* script;
        int row;
        bool gamepad;
    } pages[] = {{"Game", "z", 0, false},
                 {"Game", "0", 0, true},
                 {"Features", "1", 1, false},
                 {"Controllers", "2", 2, true}};
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string(page.name) + (page.gamepad ? ", gamepad" : ""));
        std::map<std::string, std::string> env;
        if (page.gamepad) env["QUORVEX_PRESS_GAMEPADS"] = "1";
        const Rest rest = at_rest(page.script, 2000, page.row, env);
        EXPECT_EQ(rest.allocations, 0);
        EXPECT_LE(rest.presented, 8) << "the page kept drawing at rest";
        EXPECT_LE(rest.waits, 24) << "the loop kept waking at rest";
    }
}

// A gamepad SDL reads from something no one else can wait on is still read every slice, so
// its presses arrive: the virtual gamepad without its stand-in input node.
TEST_F(AllocationsPerFrame, AGamepadWithoutAnInputNodeIsReadInSlices) {
    const fs::path l = setup();
    harness::make_rom_set(l / "rom");
    const Rest rest = at_rest("0", 2000, 0,
                              {{"QUORVEX_PRESS_GAMEPADS", "1"}, {"QUORVEX_PRESS_GAMEPAD_NODES", "0"}});
    EXPECT_EQ(rest.allocations, 0);
    EXPECT_GE(rest.waits, 60) << "the gamepad was not read between the idle wakes";
}

// A chooser over 400 entries allocates no more at rest than a small fixed number, and lays out
// as many items in a frame as one over 40 (both fill the list): only the rows in view are
// fitted and laid out. The count of items comes from the screenshot run, which prints it for
// the frame it captures.
TEST_F(AllocationsPerFrame, TheChooserCostsTheSameOverFourHundredEntries) {
    const fs::path l = setup();
    char name[32];
    for (const int count : {40, 400}) {
        const fs::path folder = l / ("many" + std::to_string(count));
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "set %03d.zip", i);
            std::ofstream(folder / name) << "x";
        }
    }
    // Open the chooser with the gamepad and go down a few rows.
    const std::string script = "RRA" "DDDDD";
    auto items_laid_out = [&](int count) {
        store_rom(l / ("many" + std::to_string(count)) / "set 000.zip");  // the chooser opens there
        const harness::Outcome r = harness::run(
            launch_of({"--press", script, "--screenshot", (dir / ("items" + std::to_string(count))).string()},
                      {}, launcher));
        EXPECT_EQ(r.status, 0) << r.output;
        const size_t at = r.output.find("items laid out: ");
        return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + 16);
    };
    const int few = items_laid_out(40), many = items_laid_out(400);
    EXPECT_GT(few, 10) << "the chooser did not show its rows";
    EXPECT_EQ(many, few) << "rows out of view were laid out";

    // Then rest: about eight idle frames are built in two seconds.
    const long made = at_rest(script, 2000).allocations;
    EXPECT_GE(made, 0) << "the probe did not report";
    EXPECT_LE(made, 32);
}

}  // namespace
