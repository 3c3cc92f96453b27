// SPDX-License-Identifier: MIT
// The Controllers page as a person meets it: the real launcher under Xvfb, driven by --press
// with the keyboard and virtual gamepads, judged by the settings.ini it writes and by its
// screenshots. Scripts reach a binding the way a person would: "2" opens the page, "rr"
// enters it on its first button, and each "d" moves one row down.
#include <fstream>
#include <sstream>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::LauncherTest;

constexpr uint32_t kCard = 0xf5f5f7ff;  // light theme
constexpr uint32_t kIndicator = 0xe3e3e8ff;  // the sidebar's mark of the page shown

// The vertical runs of card colour down a column inside the cards' left margin.
struct Span {
    int top, bottom;
};
std::vector<Span> cards(const Image& img) {
    std::vector<Span> found;
    int top = -1;
    for (int y = 120; y < img.height; ++y) {
        const bool card = img.pixel(275, y) == kCard;
        if (card && top < 0) top = y;
        if (!card && top >= 0) {
            if (y - top > 20) found.push_back({top, y});
            top = -1;
        }
    }
    return found;
}

bool dark(uint32_t p) {
    return (p >> 24) < 0x60 && ((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60;
}

// How far right the second line of a card's first row reaches, in pixels from the text's start.
int second_line_extent(const Image& img, const Span& card) {
    int right = 0;
    for (int y = card.top + 28; y < card.top + 52; ++y)
        for (int x = 282; x < 900; ++x)
            if ((img.pixel(x, y) >> 24) < 0xc0) right = std::max(right, x - 282);
    return right;
}

// How many pixels of the second line of a card's row (0 first; rows are 64 pixels apart,
// divider included) differ between two pictures: the test card's rows are the held buttons,
// the sticks and the triggers.
int line_changes(const Image& a, const Image& b, const Span& card, int row) {
    int changed = 0;
    for (int y = card.top + 64 * row + 28; y < card.top + 64 * row + 52; ++y)
        for (int x = 282; x < 700; ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}
constexpr int kHeldRow = 0, kSticksRow = 1;

class ControllersWindow : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        std::ofstream(home() / "launcher.ini") << "[launcher]\npreset_chosen=1\n";
    }
    // Plays the script with `pads` virtual gamepads (0: none) and captures the end state.
    Image run(const std::string& script, int pads, const char* size = "980x1160",
              std::map<std::string, std::string> env = {}) {
        if (pads > 0) env["QUORVEX_PRESS_GAMEPADS"] = std::to_string(pads);
        return screenshot(launch_of({"--size", size}, env), script);
    }
    std::string settings() { return read_file(home() / "settings.ini"); }
    std::string value(const std::string& section, const std::string& key) {
        return harness::ini_value(settings(), section, key);
    }
};

TEST_F(ControllersWindow, AKeyGoesToTheWaitingBindingAndSwapsWithItsOwnerKeepingTheFile) {
    const std::string before =
        "# my own notes\n[features]\npreset=pure\n\n[keyboard1]\nlp=Q\nhk=A\n\n[video]\nscanlines=1\n";
    std::ofstream(home() / "settings.ini") << before;
    // Player 1, then down to Light punch's key (Up, Down, Left, Right, Light punch); Return; A.
    Image img = run("2rrddddde'a'", 0);
    EXPECT_EQ(value("keyboard1", "lp"), "A");
    EXPECT_EQ(value("keyboard1", "hk"), "Q");
    const std::string after = settings();
    for (const char* kept : {"# my own notes\n[features]\npreset=pure\n", "[video]\nscanlines=1\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << "\n" << after;
    const char* keys[] = {"up", "down", "left", "right", "lp", "mp", "hp", "lk", "mk", "hk", "start", "coin"};
    for (const char* section : {"keyboard1", "gamepad1", "keyboard2", "gamepad2"})
        for (const char* key : keys) EXPECT_NE(harness::ini_value(after, section, key), "") << section << " " << key;
    EXPECT_EQ(value("keyboard2", "lp"), "none");
    EXPECT_EQ(value("gamepad2", "hk"), "righttrigger");

    // No gamepad: one short row says so, and the next card is the long bindings card, no test.
    const std::vector<Span> c = cards(img);
    ASSERT_GE(c.size(), 2u);
    EXPECT_LT(c[0].bottom - c[0].top, 60);
    EXPECT_GT(c[1].bottom - c[1].top, 400);
}

TEST_F(ControllersWindow, NothingIsWrittenBeforeTheFirstChange) {
    run("2rrddddddex", 1);  // Light punch's gamepad input waits, and Escape leaves it
    EXPECT_EQ(settings().find("keyboard1"), std::string::npos) << settings();
    EXPECT_EQ(settings().find("gamepad1"), std::string::npos) << settings();
}

TEST_F(ControllersWindow, ADropEndsTheWaitSoTheNextKeyBindsNothing) {
    // Light punch's key waits; a file dropped on the window opens the Game page; Q follows.
    std::ofstream(dir / "notes.txt") << "not a ROM set\n";
    run("2rrddddde" "p" "'q'", 0, "980x700", {{"QUORVEX_PRESS_DROP", (dir / "notes.txt").string()}});
    EXPECT_EQ(settings().find("keyboard1"), std::string::npos) << settings();
}

// What ends a key wait and what does not: the key pressed next shows which. Light punch's key
// waits after "2rrddddd" and Return.
TEST_F(ControllersWindow, AHeldKeysRepeatDoesNotAnswerAKeyWaitButAClickEndsIt) {
    const struct {
        const char* what;
        const char* script;
        const char* bound;  // Light punch's key afterwards; "" for nothing written
    } cases[] = {
        // The Return that started the wait is held and repeats: the wait goes on to Q.
        {"a held key's repeat", "2rrddddd*e+'q'", "Q"},
        // A click on no control ends the wait: Q then binds nothing.
        {"a click", "2rrddddde" "c" "'q'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(home() / "settings.ini");
        run(c.script, 0);
        if (*c.bound) EXPECT_EQ(value("keyboard1", "lp"), c.bound);
        else EXPECT_EQ(settings().find("keyboard1"), std::string::npos) << settings();
    }
}

TEST_F(ControllersWindow, AGamepadWaitTakesButtonsAndTriggersAndBackspaceButNotSticksOrKeys) {
    // With a gamepad the page starts on its Test button, at the right: six downs reach Light
    // punch's gamepad input.
    run("2rrdddddd"
        "e<"         // Light punch: Backspace leaves it with nothing
        "de'q'ST"    // Medium punch: a key and a stick leave it waiting; the right trigger binds
        "dex"        // Hard punch: Escape leaves it as it was
        "deB",       // Light kick: the east button, which Medium kick had
        1);
    EXPECT_EQ(value("gamepad1", "lp"), "none");
    EXPECT_EQ(value("gamepad1", "mp"), "righttrigger");
    EXPECT_EQ(value("gamepad1", "hk"), "y") << "the trigger's owner gets the old input";
    EXPECT_EQ(value("gamepad1", "hp"), "rightshoulder");
    EXPECT_EQ(value("gamepad1", "lk"), "b");
    EXPECT_EQ(value("gamepad1", "mk"), "a");
    EXPECT_EQ(value("keyboard1", "mp"), "S") << "a key does not answer a gamepad wait";
    EXPECT_EQ(value("gamepad2", "lk"), "a") << "player 2's gamepad is its own";
}

TEST_F(ControllersWindow, AButtonEndsAKeyWaitAndHoldsTheFocusUntilItIsLetGo) {
    // Light punch's key (left of its gamepad input) waits; the d-pad's Down ends the wait and stays held; Return does
    // nothing while it is held; once it is let go, Return and Q bind the same key: the focus
    // never moved down.
    run("2rrddddddle*DeDe'q'", 1);
    EXPECT_EQ(value("keyboard1", "lp"), "Q");
    EXPECT_EQ(value("keyboard1", "mp"), "S");
    EXPECT_EQ(value("gamepad1", "lp"), "x");
    EXPECT_EQ(value("gamepad1", "up"), "dpup");
}

TEST_F(ControllersWindow, PlayerTwoTakesAKeyAndTheUsualLayoutGivesItBack) {
    // Player 2 takes A for Light punch; player 1 loses it.
    run("2rrre" "ddddde'a'", 0);
    EXPECT_EQ(value("keyboard2", "lp"), "A");
    EXPECT_EQ(value("keyboard1", "lp"), "none");
    EXPECT_EQ(value("keyboard1", "mp"), "S");
    // Player 1, then "Back to the usual layout" and Reset in its question: A comes back
    // from player 2.
    run("2rre" "rre" "re", 0);
    EXPECT_EQ(value("keyboard1", "lp"), "A");
    EXPECT_EQ(value("keyboard2", "lp"), "none");
}

TEST_F(ControllersWindow, PlayerTwosGamepadWaitBindsPlayerTwosInput) {
    // From the Test button down to the player choice and left to Player 2, chosen; down the
    // keys to Light punch's, right to its gamepad input, and the north button for it.
    run("2rrdle" "dddddr" "eY", 1);
    EXPECT_EQ(value("gamepad2", "lp"), "y");
    EXPECT_EQ(value("gamepad2", "mp"), "x") << "the north button's owner gets the old input";
    EXPECT_EQ(value("gamepad1", "lp"), "x") << "player 1's gamepad is its own";
    EXPECT_EQ(value("gamepad1", "mp"), "y");
}

TEST_F(ControllersWindow, FiveGamepadsShowFourRowsAndTheTestFollowsTheTestedOne) {
    // Row 3's Test, then the south button held on the first gamepad: not the tested one.
    Image first = run("2rrdde*A", 5, "980x700");
    // The same with the button held on the third gamepad.
    Image third = run("2rrdde@@*A", 5, "980x700");
    Image four = run("2rrdde", 4, "980x700");

    const std::vector<Span> a = cards(first), b = cards(third), f = cards(four);
    ASSERT_GE(a.size(), 2u);
    ASSERT_GE(b.size(), 2u);
    ASSERT_GE(f.size(), 1u);
    EXPECT_EQ(a[0].bottom - a[0].top, f[0].bottom - f[0].top) << "five gamepads list four rows";
    EXPECT_GT(f[0].bottom - f[0].top, 200);

    // "Testing" (the dark primary fill) sits in the third of the four rows.
    int fill_top = -1, fill_bottom = -1;
    for (int y = a[0].top; y < a[0].bottom; ++y)
        if (dark(first.pixel(830, y))) {
            if (fill_top < 0) fill_top = y;
            fill_bottom = y;
        }
    ASSERT_GE(fill_top, 0);
    const int row = ((fill_top + fill_bottom) / 2 - a[0].top) * 4 / (a[0].bottom - a[0].top);
    EXPECT_EQ(row, 2);

    // "(press any button)" while the untested gamepad's button is held, as with nothing held;
    // the button's name for the tested one.
    ASSERT_GE(f.size(), 2u);
    EXPECT_GT(second_line_extent(first, a[1]), 80);
    EXPECT_EQ(line_changes(first, four, a[1], kHeldRow), 0);
    EXPECT_GT(line_changes(third, four, b[1], kHeldRow), 20);
}

// The test card draws only when the gamepad changes, not every frame: a button held after the
// page has rested still shows, and so does the stick pushed next. The window stays open and is
// read from the X server, as a screenshot run would draw every frame.
TEST_F(ControllersWindow, TheTestCardFollowsTheGamepadAfterThePageRests) {
    // The page; a pause that the window spends at rest (nothing moves, so the script's frames
    // come only at the idle wake); then the east button held (it only sends the focus to the
    // sidebar's Controllers), and the left stick pushed right.
    harness::RunningLauncher running(
        launch_of({"--size", "980x700", "--press", "2" "zz" "*B" "*S"}, {{"QUORVEX_PRESS_GAMEPADS", "1"}}));
    // The Controllers page's test card, once the sidebar's indicator rests on the page's row.
    auto test_card = [](const Image& img) {
        const std::vector<Span> c = cards(img);
        return img.pixel(190, 194) == kIndicator && c.size() >= 2 ? c[1] : Span{-1, -1};
    };
    // Each wait is for a state; the script's frames at rest are slow anyway.
    const Image untouched = running.capture_when([&](const Image& img) {
        const Span card = test_card(img);
        return card.top > 0 && second_line_extent(img, card) > 80;  // "(press any button)"
    });
    const Span card = test_card(untouched);
    ASSERT_GT(card.top, 0) << "the test card never showed";
    const Image held = running.capture_when([&](const Image& img) {
        return test_card(img).top == card.top && line_changes(untouched, img, card, kHeldRow) > 20;
    });
    EXPECT_GT(line_changes(untouched, held, card, kHeldRow), 20) << "the held button never showed";
    EXPECT_EQ(line_changes(untouched, held, card, kSticksRow), 0) << "the sticks are still at rest";
    const Image pushed = running.capture_when(
        [&](const Image& img) { return line_changes(held, img, card, kSticksRow) > 10; });
    EXPECT_GT(line_changes(held, pushed, card, kSticksRow), 10) << "the pushed stick never showed";
    EXPECT_EQ(line_changes(held, pushed, card, kHeldRow), 0) << "the button is still held";
}

}  // namespace
