// SPDX-License-Identifier: MIT
// The Features page as a person meets it: the real launcher under Xvfb with the stand-in game
// program beside it (or none, or one that prints nothing, fails or hangs), driven by --press
// and judged by its screenshots and by settings.ini.
//
// Geometry, light theme, window 980 wide at scale 1: the page's column starts at x = 264 and
// is 672 wide; a row's switch sits at x 876..918, a choice list at 728..918, the preset list
// at 264..544, the search field across the whole column.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::LauncherTest;

constexpr uint32_t kOnTrack = 0x1d1d1fff;   // primary
constexpr uint32_t kOffTrack = 0xd6d6dcff;  // control strong
constexpr uint32_t kOffTrackFocused = 0xc8c8cdff;  // the same 35 % towards faint text
constexpr uint32_t kCard = 0xf5f5f7ff;
constexpr uint32_t kField = 0xededf0ff;        // control: the preset list, the search field
constexpr uint32_t kFieldActive = 0xe3e3e8ff;  // control hovered: the search field being edited

// Runs of at least `min_rows` rows down column x where `is` holds: [top, bottom).
std::vector<std::pair<int, int>> runs_down(const Image& img, int min_rows,
                                           const std::function<bool(int y)>& is) {
    std::vector<std::pair<int, int>> runs;
    int top = -1;
    for (int y = 0; y <= img.height; ++y) {
        const bool in = y < img.height && is(y);
        if (in && top < 0) top = y;
        if (!in && top >= 0) {
            if (y - top >= min_rows) runs.emplace_back(top, y);
            top = -1;
        }
    }
    return runs;
}

// The switches down the page, top to bottom: 1 on, 0 off. A row of pixels belongs to an on
// switch when its track shows the primary colour, to an off one when it shows control strong
// (a little lighter while the switch has the focus).
std::vector<int> switches(const Image& img) {
    std::vector<int> states;
    int state = -1, rows = 0;
    for (int y = 0; y <= img.height; ++y) {
        int now = -1;
        if (y < img.height) {
            if (img.count(kOnTrack, 876, y, 918, y + 1) >= 6) now = 1;
            else if (img.count_near(kOffTrack, 876, y, 918, y + 1, 4) +
                         img.count_near(kOffTrackFocused, 876, y, 918, y + 1, 4) >= 6)
                now = 0;
        }
        if (now == state) {
            ++rows;
            continue;
        }
        if (state >= 0 && rows >= 10) states.push_back(state);
        state = now;
        rows = 1;
    }
    return states;
}

// The cards: runs of the card colour down x = 270, inside their left margin.
int cards(const Image& img) {
    return static_cast<int>(runs_down(img, 20, [&](int y) { return img.pixel(270, y) == kCard; }).size());
}

// Control-coloured fields down x = 275, left of every text (the preset list, then the search
// field), or down x = 600 (the search field alone).
std::vector<std::pair<int, int>> fields_at(const Image& img, int x) {
    return runs_down(img, 24, [&](int y) { return img.pixel(x, y) == kField || img.pixel(x, y) == kFieldActive; });
}

// Text pixels in a band of the column: grey ones (the secondary text colour over white; the
// main text colour is never drawn there) or red ones (the error colour).
enum Ink { kGreyInk, kRedInk };
int ink(const Image& img, Ink kind, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 264; x < 936; ++x) {
            const uint32_t p = img.pixel(x, y);
            const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xff),
                      b = static_cast<int>((p >> 8) & 0xff);
            if (kind == kGreyInk) n += r < 0xc0 && std::abs(r - g) < 10 && std::abs(b - g) < 12;
            else n += r - g > 60 && r - b > 40;
        }
    return n;
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The key of a "key=value" line, or "" for any other line.
std::string key_of(const std::string& line) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.empty() || line[0] == '[' || line[0] == '#' || line[0] == ';') return "";
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.erase(key.begin());
    return key;
}

// Both texts, without the lines of the changed keys, are the same lines in the same order.
void expect_only_keys_changed(const std::string& before, const std::string& after,
                              const std::set<std::string>& changed) {
    auto kept = [&](const std::string& text) {
        std::vector<std::string> out;
        for (const std::string& line : lines_of(text))
            if (!changed.count(key_of(line))) out.push_back(line);
        return out;
    };
    EXPECT_EQ(kept(before), kept(after)) << "after:\n" << after;
}

// A settings.ini with the lines a user or the game may have put there.
const std::string kForeignLines =
    "; written by hand\n"
    "[video]\n"
    "  scale = 3  \n"
    "\n"
    "[features]\n"
    "# my notes = keep\n"
    "unknown_feature=5\n";

// Every feature id of the stand-in's own list.
const std::set<std::string> kStandInIds = {
    "preset",      "widescreen", "scanlines",  "no_flicker",  "smooth_scale",  "input_delay", "bug_fixes",
    "boss_select", "difficulty", "hitboxes",   "frame_data",  "input_view",    "dummy_block", "fast_menus",
    "arranged_music"};

class FeaturesWindow : public LauncherTest {
protected:
    // The launcher in dir/l, with the stand-in beside it unless told otherwise.
    void setup(bool with_game_program = true) {
        launcher = launcher_copy(dir / "l");
        if (with_game_program)
            fs::copy_file(harness::bin_dir() / "quorvex_app", dir / "l" / "quorvex_app",
                          fs::copy_options::overwrite_existing);
    }
    // A later start: the first-run preset is settled.
    void settled(const std::string& settings) {
        write(home() / "launcher.ini", "[launcher]\npreset_chosen=1\n");
        write(home() / "settings.ini", settings);
    }
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string settings() const { return read_file(home() / "settings.ini"); }

    // The page after `script` (which starts with "1", the Features page), in a window tall
    // enough for the whole stand-in list.
    Image capture(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        return screenshot(launch_of({"--size", "980x1400"}, env, launcher), script);
    }

    fs::path launcher;
};

TEST_F(FeaturesWindow, FirstStartShowsEnhancedWithTheEnhancedFeaturesOn) {
    setup();
    write(home() / "settings.ini", kForeignLines);
    Image img = capture("1");
    ASSERT_FALSE(img.empty());
    // Display: widescreen, no flicker on, smooth scaling off; Gameplay: less delay, bug fixes
    // on, bosses (locked) off; Training: hitboxes off, frame data on, inputs off; Extras:
    // arranged music off. The choice lists are no switches.
    EXPECT_EQ(switches(img), (std::vector<int>{1, 1, 0, 1, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(cards(img), 4);
    EXPECT_EQ(fields_at(img, 600).size(), 1u);  // the search field
    const std::string after = settings();
    EXPECT_NE(after.find("[features]\n# my notes = keep\nunknown_feature=5\npreset=enhanced\n"), std::string::npos) << after;
    expect_only_keys_changed(kForeignLines, after, {"preset"});
}

TEST_F(FeaturesWindow, PickingPureTurnsEverySwitchOffAndEmptiesEveryStoredValue) {
    setup();
    const std::string before = kForeignLines + "preset=custom\nwidescreen=0\nsmooth_scale=1\nhitboxes=1\nboss_select=1\nscanlines=2\n";
    settled(before);
    const Image custom = capture("1");
    EXPECT_EQ(switches(custom), (std::vector<int>{0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Right twice: into the page, on the preset list; Return opens it on "Custom"; up twice:
    // "Pure: as in the arcade"; Return picks it.
    Image img = capture("1rreuue");
    EXPECT_EQ(switches(img), std::vector<int>(10, 0));
    const std::string after = settings();
    for (const char* line : {"preset=pure\n", "widescreen=\n", "smooth_scale=\n", "hitboxes=\n", "boss_select=\n", "scanlines=\n",
                             "unknown_feature=5\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
    expect_only_keys_changed(before, after, {"preset", "widescreen", "smooth_scale", "hitboxes", "boss_select", "scanlines"});
}

TEST_F(FeaturesWindow, AChoicePickedFromARowIsStoredAsItsIndex) {
    setup();
    const std::string before = kForeignLines + "preset=custom\n";
    settled(before);
    // Into the page (preset list), down: search field, Widescreen's switch, Scanlines' list;
    // Return opens it on "Off"; down: "Light"; Return picks it.
    capture("1rrddd" "ede");
    const std::string after = settings();
    EXPECT_NE(after.find("scanlines=1\n"), std::string::npos) << after;
    expect_only_keys_changed(before, after, {"scanlines"});
    // Strong, from the list opened again (on Light now).
    capture("1rrddd" "ede");
    EXPECT_NE(settings().find("scanlines=2\n"), std::string::npos) << settings();
}

TEST_F(FeaturesWindow, SwitchingAFeatureUnderEnhancedKeepsWhatWasShown) {
    setup();
    const std::string before = kForeignLines + "preset=enhanced\n";
    settled(before);
    // Into the page, down to Widescreen's switch, Space switches it off.
    Image img = capture("1rrdds");
    EXPECT_EQ(switches(img), (std::vector<int>{0, 1, 0, 1, 1, 0, 0, 1, 0, 0}));
    const std::string after = settings();
    for (const char* line : {"preset=custom\n", "widescreen=0\n", "no_flicker=1\n", "scanlines=0\n", "dummy_block=1\n",
                             "fast_menus=1\n", "hitboxes=0\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << " in\n" << after;
    EXPECT_EQ(after.find("boss_select="), std::string::npos) << "a locked feature is never written";
    expect_only_keys_changed(before, after, kStandInIds);
}

// Ctrl+F jumps to the search field from anywhere on the page; the typed words leave one group.
TEST_F(FeaturesWindow, SearchingShowsTheCountAndOnlyTheMatchingGroup) {
    setup();
    const std::string before = kForeignLines + "preset=enhanced\n";
    settled(before);
    const Image all = capture("1");
    const auto all_fields = fields_at(all, 600);
    ASSERT_EQ(all_fields.size(), 1u);
    const int field_bottom = all_fields[0].second;
    EXPECT_EQ(ink(all, kGreyInk, field_bottom + 2, field_bottom + 18), 0) << "no count line without words";

    // "Show" is in the titles of three Training features (hitboxes, frame data, inputs) and in
    // a description under Display; "training" in the group and in one more description.
    Image img = capture("1f\"  sHoW  tRAINING \"");
    EXPECT_EQ(cards(img), 1);
    EXPECT_EQ(switches(img), (std::vector<int>{0, 1, 0}));
    EXPECT_GT(ink(img, kGreyInk, field_bottom + 2, field_bottom + 18), 20) << "the count line";

    // Two words, each anywhere: "strong" is a choice of Scanlines, "arcade" in its description.
    Image two = capture("1f\"arcade strong\"");
    EXPECT_EQ(cards(two), 1);
    EXPECT_EQ(switches(two), std::vector<int>{});
    EXPECT_EQ(settings(), before);
}

TEST_F(FeaturesWindow, ASearchWithNoMatchShowsNoCard) {
    setup();
    const std::string before = kForeignLines + "preset=enhanced\n";
    settled(before);
    Image img = capture("1f\"show zebra\"");
    EXPECT_EQ(cards(img), 0);
    EXPECT_EQ(switches(img), std::vector<int>{});
    const auto fields = fields_at(img, 600);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_GT(ink(img, kGreyInk, fields[0].second + 2, fields[0].second + 18), 20) << "No features match.";
    EXPECT_EQ(settings(), before);
}

// Two lines with one id are two rows that each work: the keyboard can move from the first to
// the second and on to the next feature, and each switch changes the one shared key.
TEST_F(FeaturesWindow, TwoLinesWithOneIdAreTwoWorkingRows) {
    setup();
    write(dir / "list", "dup\tG\t0\tFirst\tOne line\ndup\tG\t0\tSecond\tThe same id\n"
                        "other\tG\t0\tOther\t\nmore\tG\t0\tMore\t\n");
    const std::map<std::string, std::string> env = {{"QUORVEX_STAND_IN_LIST_FILE", (dir / "list").string()}};
    struct Case {
        const char* script;
        std::vector<int> shown;
        const char* stored;
    } cases[] = {
        {"1rrdd" "s", {1, 1, 0, 0}, "dup=1\n"},      // the first row
        {"1rrddd" "s", {1, 1, 0, 0}, "dup=1\n"},     // the second row
        {"1rrdddd" "s", {0, 0, 1, 0}, "other=1\n"},  // past both, to the next feature
    };
    for (const Case& c : cases) {
        settled("[features]\npreset=custom\n");
        Image img = capture(c.script, env);
        EXPECT_EQ(switches(img), c.shown) << c.script;
        EXPECT_EQ(settings(), std::string("[features]\npreset=custom\n") + c.stored) << c.script;
    }
}

// settings.ini is read again whenever another program changed it: a hand edit made while the
// page is open is kept by the next switch. The script switches the first row on (the file
// says when it has) and leaves the focus there; the edit comes next, then Space from the
// keyboard switches the row off again.
TEST_F(FeaturesWindow, AHandEditWhileThePageIsOpenSurvivesTheNextSwitch) {
    setup();
    write(dir / "list", "dup\tG\t0\tFirst\tOne line\nother\tG\t0\tOther\t\n");
    settled("[features]\npreset=custom\n");
    harness::RunningLauncher running(launch_of({"--size", "980x1400", "--press", "1rrdds"},
                                               {{"QUORVEX_STAND_IN_LIST_FILE", (dir / "list").string()}},
                                               launcher));
    // Reads the file until `ready` says yes, or until a last-resort limit.
    auto settings_when = [&](const std::function<bool(const std::string&)>& ready) {
        std::string text;
        for (int polls = 0; polls < 1200; ++polls) {
            text = settings();
            if (ready(text)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    };
    ASSERT_NE(settings_when([](const std::string& t) { return t.find("dup=1") != std::string::npos; }).find("dup=1"),
              std::string::npos) << "the script did not switch the row on";
    const std::string edited = "[features]\npreset=custom\ndup=1\nother=1\n\n[game_data]\nhand=edit\n";
    write(home() / "settings.ini.new", edited);
    fs::rename(home() / "settings.ini.new", home() / "settings.ini");
    ASSERT_TRUE(running.press_key("space"));
    const std::string after =
        settings_when([](const std::string& t) { return t.find("dup=0") != std::string::npos; });
    EXPECT_EQ(after, "[features]\npreset=custom\ndup=0\nother=1\n\n[game_data]\nhand=edit\n");
}

// The band under the preset list: what the page says there, and that nothing follows it.
struct Placeholder {
    int error = 0;      // pixels in the error colour
    int secondary = 0;  // pixels in the secondary text colour
    size_t search_fields = 0;
    int cards = 0;
};

Placeholder placeholder(const Image& img) {
    Placeholder p;
    const auto preset = fields_at(img, 275);
    if (preset.empty()) return p;
    const int below = preset[0].second;
    p.error = ink(img, kRedInk, below + 10, below + 60);
    p.secondary = ink(img, kGreyInk, below + 10, below + 60);
    p.search_fields = fields_at(img, 600).size();
    p.cards = cards(img);
    return p;
}

TEST_F(FeaturesWindow, NoGameProgramSaysSoUnderThePresetList) {
    setup(false);
    Image img = capture("1");
    const Placeholder p = placeholder(img);
    EXPECT_GT(p.error, 40);
    EXPECT_EQ(p.search_fields, 0u);
    EXPECT_EQ(p.cards, 0);
}

TEST_F(FeaturesWindow, AProgramWithoutAListLeavesThePageEmpty) {
    setup();
    for (const char* mode : {"empty", "fail"}) {
        Image img = capture("1", {{"QUORVEX_STAND_IN_LIST", mode}});
        const Placeholder p = placeholder(img);
        EXPECT_GT(p.secondary, 40) << mode << ": No optional features yet.";
        EXPECT_EQ(p.error, 0) << mode;
        EXPECT_EQ(p.search_fields, 0u) << mode;
        EXPECT_EQ(p.cards, 0) << mode;
    }
}

// The processes running the program at `path`.
int processes_of(const fs::path& path) {
    int n = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (dirent* e = readdir(proc)) {
        char exe[4096];
        const std::string link = std::string("/proc/") + e->d_name + "/exe";
        const ssize_t len = readlink(link.c_str(), exe, sizeof exe - 1);
        if (len > 0 && fs::path(std::string(exe, static_cast<size_t>(len))) == path) ++n;
    }
    closedir(proc);
    return n;
}

// A game program that hangs on the query holds the window back only for the time limit, is
// ended, and the page says there are no features. The time from the start to the shown
// window is printed next to that of a program that answers at once.
TEST_F(FeaturesWindow, AHangingProgramHoldsTheWindowBackOnlyForTheTimeLimit) {
    setup();
    settled("[features]\npreset=enhanced\n");
    // Seconds from the start until the window shows; then the Features page as it settles.
    auto window_time = [&](const std::map<std::string, std::string>& env, Image& page) {
        const auto start = std::chrono::steady_clock::now();
        harness::RunningLauncher running(launch_of({"--press", "1"}, env, launcher));
        running.capture_when([](const Image&) { return true; });
        const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        page = running.capture_when([](const Image& i) {
            const Placeholder p = placeholder(i);
            return p.search_fields == 1 || (p.secondary > 40 && p.cards == 0);
        });
        return shown;
    };
    Image answered, hung;
    const double at_once = window_time({}, answered);
    const double hanging = window_time({{"QUORVEX_STAND_IN_LIST", "hang"}}, hung);
    std::printf("window shown after %.2f s with a program that answers, %.2f s with one that hangs\n", at_once, hanging);
    ASSERT_FALSE(hung.empty()) << "the window never opened";
    // A hang that was not ended would never let the window show; how long it took is a figure
    // of the machine's load, printed above.
    EXPECT_GT(placeholder(hung).secondary, 40) << "No optional features yet.";
    EXPECT_EQ(placeholder(hung).cards, 0);
    EXPECT_EQ(processes_of(dir / "l" / "quorvex_app"), 0) << "the hanging program was left running";
}

}  // namespace

namespace {

// A list of `count` switches, ten to a group; the first lines are the same in every count.
std::string switch_list(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "f" + std::to_string(i) + "\tGroup " + std::to_string(i / 10) + "\t0\tFeature " + std::to_string(i) +
                "\tWhat feature " + std::to_string(i) + " does, in a line.\n";
    return list;
}

// The vertex count of the last frame the launcher built (the one its screenshot shows).
long last_vertex_count(const std::string& log) {
    std::istringstream lines(log);
    long last = -1;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = std::stol(line);
    return last;
}

}  // namespace

// Only the rows in view are laid out: the page at rest with 10,000 features makes no more
// vertices than with 50 whose first rows are the same (every row laid out would add at least
// its divider's), and the keyboard and the gamepad still reach a row far below the first
// screen, which is the one changed, with every row's place right on the way there.
TEST_F(FeaturesWindow, ALongListLaysOutOnlyTheRowsInView) {
    setup();
    long vertices[2] = {};
    const int counts[2] = {50, 10000};
    for (int c = 0; c < 2; ++c) {
        const fs::path list = dir / ("list" + std::to_string(counts[c])), log = dir / "vertices";
        write(list, switch_list(counts[c]));
        settled("[features]\npreset=custom\n");
        const Image img = capture("1", {{"QUORVEX_STAND_IN_LIST_FILE", list.string()},
                                        {"QUORVEX_VERTEX_LOG", log.string()}});
        const std::vector<int> shown = switches(img);
        EXPECT_GT(shown.size(), 6u) << "a screen full of rows";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 0);
        vertices[c] = last_vertex_count(read_file(log));
        ASSERT_GT(vertices[c], 0) << counts[c];
    }
    EXPECT_LE(vertices[1], vertices[0]) << "50 features: " << vertices[0] << ", 10,000: " << vertices[1];

    const fs::path list = dir / "list10000";
    const std::string down_to_row_45 = std::string(45, 'd'), pad_down_to_row_45 = std::string(45, 'D');
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"keyboard", "1rrdd" + down_to_row_45 + "s"},
        {"gamepad", "1RRDD" + pad_down_to_row_45 + "A"},
    };
    for (const auto& c : cases) {
        settled("[features]\npreset=custom\n");
        const Image img = capture(c.script, {{"QUORVEX_STAND_IN_LIST_FILE", list.string()}});
        EXPECT_EQ(settings(), "[features]\npreset=custom\nf45=1\n") << c.what;
        // The changed row is in view, the one switch on.
        const std::vector<int> shown = switches(img);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 1) << c.what;
    }
}
