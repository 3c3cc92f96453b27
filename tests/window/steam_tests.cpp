// SPDX-License-Identifier: MIT
// The Game page's STEAM card as a person meets it: the real launcher under Xvfb, with a
// stand-in `steam` of the test's on PATH (a shell script that records its arguments), a
// home folder of the test's, the reference ROM set and the stand-in game program beside
// the launcher (so "Add to Steam" is enabled). Judged by screenshots, the window as the X
// server shows it, the frame probe's log and the entries written.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::LauncherTest;
using Clock = std::chrono::steady_clock;

// Light theme at scale 1.
constexpr uint32_t kCard = 0xf5f5f7ff;
constexpr int kWidth = 980, kHeight = 860;  // tall enough to show the whole Game page
constexpr int kCardMargin = 275;            // inside the cards' left margin, clear of text
constexpr int kTextLeft = 282, kTextRight = 744;  // the row's text column (content 672 wide)
constexpr int kButtonLeft = 768, kButtonRight = 918;  // "Add to Steam", at the card's right

// The last card of the page, found down the column left of the text; the STEAM card when
// there is one (it comes after Play, below every other card).
struct CardSpan {
    int top = -1, bottom = -1;
};

std::vector<CardSpan> cards(const Image& img) {
    std::vector<CardSpan> found;
    CardSpan current;
    for (int y = 100; y < img.height; ++y) {
        const bool card = img.pixel(kCardMargin, y) == kCard;
        if (card && current.top < 0) current.top = y;
        if (!card && current.top >= 0) {
            current.bottom = y;
            found.push_back(current);
            current = CardSpan();
        }
    }
    return found;
}

// The text lines of a card: runs of rows in the text column holding ink (pixels clearly
// darker than the card).
std::vector<CardSpan> text_lines(const Image& img, const CardSpan& card) {
    std::vector<CardSpan> lines;
    CardSpan current;
    for (int y = card.top; y < card.bottom; ++y) {
        bool ink = false;
        for (int x = kTextLeft; x < kTextRight && !ink; ++x) ink = (img.pixel(x, y) >> 24) < 0xc0;
        if (ink && current.top < 0) current.top = y;
        if (!ink && current.top >= 0) {
            current.bottom = y;
            lines.push_back(current);
            current = CardSpan();
        }
    }
    return lines;
}

// What the STEAM card shows: whether it is there, and its description's pixels and lines
// (the lines under "Play from Steam").
struct SteamCard {
    bool shown = false;
    int description_lines = 0;
    std::vector<uint32_t> description;  // the text column from the second line down
    int button_ink = 0;  // near-black label pixels: none while the button is off (faded)
};

SteamCard read_steam_card(const Image& img) {
    SteamCard card;
    const std::vector<CardSpan> all = cards(img);
    // ROM SET, DISPLAY and SOUND come first; a fourth card is STEAM.
    if (all.size() < 4) return card;
    card.shown = true;
    for (int y = all.back().top; y < all.back().bottom; ++y)
        for (int x = kButtonLeft; x < kButtonRight; ++x) {
            const uint32_t p = img.pixel(x, y);
            card.button_ink += (p >> 24) < 0x50 && ((p >> 16) & 0xff) < 0x50 && ((p >> 8) & 0xff) < 0x50;
        }
    const std::vector<CardSpan> lines = text_lines(img, all.back());
    if (lines.empty()) return card;
    card.description_lines = static_cast<int>(lines.size()) - 1;
    for (int y = lines.front().bottom; y < all.back().bottom; ++y)
        for (int x = kTextLeft; x < kTextRight; ++x) card.description.push_back(img.pixel(x, y));
    return card;
}

class SteamCardWindow : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // Named at length: the refusal names the launcher's file, which then takes it onto a
        // third line.
        launcher = dir / "l" / "quorvex-launcher-named-at-length-so-a-refusal-takes-three-lines";
        fs::rename(launcher_copy(dir / "l"), launcher);
        fs::copy_file(harness::bin_dir() / "quorvex_app", dir / "l" / "quorvex_app");
        ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "l" / "rom"));
        fs::create_directories(bin());
        fs::create_directories(user_home());
    }

    fs::path bin() const { return dir / "bin"; }
    fs::path user_home() const { return dir / "user"; }
    fs::path applications() const { return user_home() / ".local" / "share" / "applications"; }
    fs::path calls() const { return dir / "steam.calls"; }

    // `steam` in bin/, recording "argument count, then each argument" per call, then `body`.
    void steam_stand_in(const std::string& body) {
        std::ofstream(bin() / "steam") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << calls().string()
                                       << "'\n" << body << "\n";
        fs::permissions(bin() / "steam", fs::perms::owner_all);
    }

    harness::Launch launch_with(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
        args.insert(args.begin(), {"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
        std::map<std::string, std::string> own = {{"HOME", user_home().string()},
                                                  {"PATH", bin().string() + ":/usr/bin:/bin"}};
        for (const auto& [k, v] : env) own[k] = v;
        return launch_of(std::move(args), own, launcher);
    }

    Image capture(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        return screenshot(launch_with({}, env), script);
    }

    fs::path launcher;
};

// Into the page on "Choose…", down past Full screen, Muted and Play to "Add to Steam", press.
constexpr const char* kPressAddToSteam = "rrdddde";

TEST_F(SteamCardWindow, NoCardWithoutSteamOnThePath) {
    Image img = capture("");
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(cards(img).size(), 3u);
    EXPECT_FALSE(read_steam_card(img).shown);
}

TEST_F(SteamCardWindow, AddToSteamEndsWithTheSuccessSentenceAndBothEntries) {
    steam_stand_in("exit 0");
    const SteamCard before = read_steam_card(capture(""));
    ASSERT_TRUE(before.shown);
    EXPECT_EQ(before.description_lines, 2);
    EXPECT_GT(before.button_ink, 30);

    const SteamCard after = read_steam_card(capture(kPressAddToSteam));
    ASSERT_TRUE(after.shown);
    EXPECT_EQ(after.description_lines, 2);
    EXPECT_NE(after.description, before.description);  // the sentence took the description's place
    EXPECT_GT(after.button_ink, 30);                     // on again

    const std::string exe = launcher.string();
    const std::string game_text = read_file(applications() / "quorvex.desktop");
    const std::string own_text = read_file(applications() / "quorvex-launcher.desktop");
    EXPECT_NE(game_text.find("\nExec=\"" + exe + "\" --play\n"), std::string::npos) << game_text;
    EXPECT_NE(own_text.find("\nExec=\"" + exe + "\"\n"), std::string::npos) << own_text;
    for (const char* name : {"quorvex.desktop", "quorvex-launcher.desktop"}) {
        const std::string cmd = "/usr/bin/desktop-file-validate '" + (applications() / name).string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    const std::string recorded = read_file(calls());
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 4) << recorded;
    EXPECT_NE(recorded.find("%2Fquorvex.desktop\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("%2Fquorvex-launcher.desktop\n"), std::string::npos) << recorded;

    // A refusal reads differently, on three lines (it names the launcher's long file name).
    std::filesystem::remove(calls());
    steam_stand_in("exit 1");
    const SteamCard refused = read_steam_card(capture(kPressAddToSteam));
    EXPECT_EQ(refused.description_lines, 3);
    EXPECT_NE(refused.description, after.description);
}

// A link the user keeps at the game entry's name, pointing to another of their files: the
// card shows the refusal, Steam is not asked, and the other file keeps its content.
TEST_F(SteamCardWindow, ALinkAtTheEntrysNameIsRefusedAndItsTargetKept) {
    steam_stand_in("exit 0");
    const fs::path notes = user_home() / "notes.txt";
    std::ofstream(notes) << "the user's notes\n";
    fs::create_directories(applications());
    fs::create_symlink(notes, applications() / "quorvex.desktop");
    const SteamCard before = read_steam_card(capture(""));
    const SteamCard after = read_steam_card(capture(kPressAddToSteam));
    ASSERT_TRUE(after.shown);
    EXPECT_NE(after.description, before.description) << "no sentence took the description's place";
    EXPECT_EQ(read_file(notes), "the user's notes\n");
    EXPECT_TRUE(fs::is_symlink(applications() / "quorvex.desktop"));
    EXPECT_FALSE(fs::exists(applications() / "quorvex-launcher.desktop"));
    EXPECT_FALSE(fs::exists(calls())) << "Steam was asked";
}

// Monotonic nanoseconds, the frame probe's clock.
long long now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

TEST_F(SteamCardWindow, ASteamThatDoesNotAnswerLeavesTheWindowAnsweringThenShowsTheRefusal) {
    // A client that is not running yet: the command does not return until the test says so.
    const fs::path release = dir / "release", ended = dir / "ended";
    steam_stand_in("i=0\nwhile [ ! -e '" + release.string() + "' ] && [ $i -lt 1200 ]; do sleep 0.05; "
                   "i=$((i+1)); done\n: > '" + ended.string() + "'\nexit 0");
    const fs::path frames = dir / "frames";
    harness::RunningLauncher running(launch_with(
        {"--press", kPressAddToSteam},
        {{"QUORVEX_STEAM_TIME_LIMIT_MS", "3000"},
         {"LD_PRELOAD", (harness::bin_dir() / "libframe_probe.so").string()},
         {"FRAME_PROBE_LOG", frames.string()}}));

    // "Adding to Steam…": one line where the description had two.
    const Image working = running.capture_when(
        [](const Image& img) { return read_steam_card(img).description_lines == 1; });
    ASSERT_EQ(read_steam_card(working).description_lines, 1) << "the card never showed that it works";
    EXPECT_EQ(read_steam_card(working).button_ink, 0) << "the button stayed on while Steam was asked";
    const long long before_key = now_ns();
    const long long pressed_at = running.press_key("Up") ? before_key : 0;

    const Image refused = running.capture_when(
        [](const Image& img) { return read_steam_card(img).description_lines == 3; });
    const long long refused_seen = now_ns();
    ASSERT_EQ(read_steam_card(refused).description_lines, 3) << "the refusal never showed";
    EXPECT_FALSE(fs::exists(ended)) << "the command ended before its time limit";
    EXPECT_GT(read_steam_card(refused).button_ink, 30);

    // The window answered while the command ran: a key pressed then moved the focus, and
    // the frame that shows it came before the refusal. (It draws nothing between times: the
    // command's end wakes it.)
    ASSERT_GT(pressed_at, 0) << "the key could not be pressed";
    bool answered = false;
    for (const harness::ProbeLine& line : harness::read_probe_log(frames))
        if (line.time > pressed_at && line.time < refused_seen) answered = true;
    EXPECT_TRUE(answered) << "no frame between the key and the refusal";

    // Left running, never killed: released now, it ends by itself.
    std::ofstream(release).close();
    const auto deadline = Clock::now() + std::chrono::seconds(60);  // a last resort
    while (!fs::exists(ended) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(ended));
    const std::string recorded = read_file(calls());
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 2) << "the launcher entry was offered too";
}

}  // namespace
