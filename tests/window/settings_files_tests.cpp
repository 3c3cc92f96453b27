// SPDX-License-Identifier: MIT
// The settings files under bad luck, as a person meets it: the real launcher under Xvfb,
// driven by --press, judged by the bytes of the files afterwards and by the page's message
// line in the screenshot. A header written with spaces, the user's keys after a long stretch
// of the game's own data, a file too large or unreadable, a full disk, and a game that
// changes a key while it plays: the user's keys and files survive every one, and where a
// change cannot be kept the page says so.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Image;
using harness::LauncherTest;

constexpr uint32_t kError = 0xd70015ff;  // light theme

// Controllers page, player 1, down to Light punch's key, Return, then A.
constexpr const char* kBindLightPunchToA = "2rrddddde'a'";

// The page's message line: pixels of the error colour right of the sidebar.
int error_pixels(const Image& img) {
    return img.empty() ? -1 : img.count_near(kError, 240, 0, img.width, img.height, 40);
}

class SettingsFiles : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        write(home() / "launcher.ini", "[launcher]\npreset_chosen=1\n");
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    Image run(const std::string& script, const std::map<std::string, std::string>& env = {}) {
        return screenshot(launch_of({"--size", "980x1160"}, env), script);
    }
    std::string settings() { return read_file(home() / "settings.ini"); }
};

// The user's keys stand under a header the settings reader takes for keyboard1; a rebinding
// writes into that section and keeps them, and nothing is said.
TEST_F(SettingsFiles, ASpacedHeaderKeepsTheUsersKeysThroughARebinding) {
    write(home() / "settings.ini", "[features]\npreset=pure\n\n[ keyboard1 ]\nup=W\nleft=J\n");
    const Image img = run(kBindLightPunchToA);
    const std::string after = settings();
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "up"), "W") << after;
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "lp"), "A") << after;
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "left"), "J") << after;
    EXPECT_EQ(after.find("[keyboard1]"), std::string::npos) << "a second section: " << after;
    EXPECT_EQ(error_pixels(img), 0);
}

// 1.7 MB of the game's own data first, the user's keys last: all of it is read and kept.
TEST_F(SettingsFiles, KeysAfterALongFileAreReadAndKept) {
    std::string game_data = "[game_data]\n";
    while (game_data.size() < 1700000) game_data += "replay=" + std::string(100, 'r') + "\n";
    write(home() / "settings.ini", game_data + "\n[keyboard1]\nup=W\n");
    run(kBindLightPunchToA);
    const std::string after = settings();
    EXPECT_EQ(after.compare(0, game_data.size(), game_data), 0) << "the game's data changed";
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "up"), "W");
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "lp"), "A");
}

// A file not read whole is left byte for byte through a start and a change, and the page
// that writes it says so. The unreadable file belongs to the launcher's own user, who may
// not read it (mode 0200); as root reads everything, the launcher then runs as "nobody".
struct Unread {
    const char* name;
    const char* file;    // the settings file that cannot be read
    const char* script;  // a change on the page that writes it
    bool too_large;      // else unreadable
};

void PrintTo(const Unread& u, std::ostream* os) { *os << u.name; }

class SettingsNotReadWhole : public SettingsFiles, public ::testing::WithParamInterface<Unread> {};

TEST_P(SettingsNotReadWhole, TheFileIsKeptByteForByteAndThePageSaysSo) {
    const Unread& c = GetParam();
    const fs::path file = home() / c.file;
    std::string text = std::string(c.file) == "launcher.ini"
                           ? "# mine\n[launcher]\npreset_chosen=1\n[video]\nfullscreen=1\n"
                           : "# mine\n[features]\npreset=pure\n[keyboard1]\nup=W\n";
    if (c.too_large) text += std::string(5u << 20, '#') + "\n";
    write(file, text);
    harness::Launch l = launch_of({"--size", "980x1160"});
    if (!c.too_large) {
        ASSERT_EQ(chmod(file.c_str(), 0200), 0);
        if (geteuid() == 0) {
            const std::string cmd = "chown -R 65534:65534 '" + dir.string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            l.args.insert(l.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                           harness::launcher_in_build().string()});
            l.program = "/usr/bin/setpriv";
        }
    }
    const Image img = screenshot(l, c.script);
    ASSERT_FALSE(img.empty());
    EXPECT_GT(error_pixels(img), 30) << "the page did not say so";
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_TRUE(read_file(file) == text) << "the file was written over";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsNotReadWhole,
    ::testing::Values(Unread{"SettingsTooLarge", "settings.ini", kBindLightPunchToA, true},
                      Unread{"SettingsUnreadable", "settings.ini", kBindLightPunchToA, false},
                      // Into the Game page on "Choose…", down to Full screen, flip it.
                      Unread{"LauncherTooLarge", "launcher.ini", "rrde", true},
                      Unread{"LauncherUnreadable", "launcher.ini", "rrde", false}),
    [](const ::testing::TestParamInfo<Unread>& info) { return std::string(info.param.name); });

// settings.ini with a second hard link is written in place; on a full disk its old bytes stay
// and the page says the save failed.
TEST_F(SettingsFiles, AFullDiskKeepsTheOldBytesOfAFileWrittenInPlaceAndSaysSo) {
    const std::string text = "# mine\n[features]\npreset=pure\n[keyboard1]\nup=W\n";
    write(home() / "settings.ini", text);
    fs::create_hard_link(home() / "settings.ini", dir / "settings-backup.ini");
    const Image img = run(kBindLightPunchToA, {{"LD_PRELOAD", (harness::bin_dir() / "libfull_disk.so").string()},
                                               {"FULL_DISK_FOLDER", fs::canonical(home()).string()}});
    EXPECT_EQ(settings(), text);
    EXPECT_GT(error_pixels(img), 30) << "the failed save was not said";
}

// A copy-on-write disk (the shim's FULL_DISK_FREE) takes the room for the new keys but cannot
// rewrite the old blocks, nor put them back: the page says the file may be damaged and names
// the copy of its old text, which is whole, in the data folder (the file's own folder, where
// the settings link leads, is as full).
TEST_F(SettingsFiles, ACopyOnWriteDiskThatFailsTheOverwriteKeepsACopyOfTheOldText) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    std::string text = "# mine\n[features]\npreset=pure\n[game_data]\n";
    while (text.size() < 3000) text += "replay=" + std::string(60, 'r') + "\n";
    write(disk / "settings.ini", text);
    fs::create_hard_link(disk / "settings.ini", disk / "settings-backup.ini");
    fs::create_symlink(disk / "settings.ini", home() / "settings.ini");
    const Image img = run(kBindLightPunchToA, {{"LD_PRELOAD", (harness::bin_dir() / "libfull_disk.so").string()},
                                               {"FULL_DISK_FOLDER", fs::canonical(disk).string()},
                                               {"FULL_DISK_FREE", "1500"}});
    EXPECT_GT(error_pixels(img), 30) << "the failed save was not said";
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(home()))
        if (entry.path().filename().string().rfind("settings.ini.bak-", 0) == 0) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(read_file(copies[0]) == text) << "the copy is not the old text";
    EXPECT_TRUE(fs::is_symlink(home() / "settings.ini"));
}

// Under a file-size limit a rebinding's save fails as on a full disk ("File too large") instead
// of ending the launcher part-way: the window stays and says so, and the file keeps every
// byte, written in place (a second hard link) or through a temporary file, which goes.
TEST_F(SettingsFiles, AFileSizeLimitFailsTheSaveAndKeepsTheFileAndTheLauncher) {
    for (const bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "in place" : "through a temporary file");
        const fs::path file = home() / "settings.ini";
        std::string text = "# mine\n[features]\npreset=pure\n[keyboard1]\nup=W\n[game_data]\n";
        while (text.size() < 3000) text += "replay=" + std::string(60, 'r') + "\n";
        fs::remove(file);
        fs::remove(dir / "settings-backup.ini");
        write(file, text);
        if (in_place) fs::create_hard_link(file, dir / "settings-backup.ini");
        harness::Launch l = launch_of({"--fsize=" + std::to_string(text.size() + 2),
                                       harness::launcher_in_build().string(), "--size", "980x1160",
                                       "--press", kBindLightPunchToA});
        l.program = "/usr/bin/prlimit";
        {
            harness::RunningLauncher running(l);
            const Image img = running.capture_when([](const Image& i) { return error_pixels(i) > 30; });
            EXPECT_GT(error_pixels(img), 30) << "the failed save was not said, or the launcher ended";
        }
        EXPECT_TRUE(settings() == text) << "the file changed";
        for (const auto& entry : fs::directory_iterator(home()))
            EXPECT_EQ(entry.path().filename().string().find(".settings.ini.tmp-"), std::string::npos)
                << entry.path();
    }
}

// The game changes a key in its own menu while it plays; the launcher reads the file again
// when the game ends, so a rebinding afterwards keeps the game's key. Return presses Play; its
// release may be lost while the game runs (a script waits then), so the gamepad's south
// button starts the wait for Light punch's key.
TEST_F(SettingsFiles, AKeyTheGameChangesWhilePlayingIsKeptByTheNextRebinding) {
    const fs::path launcher = launcher_copy(dir / "l");
    fs::copy_file(harness::bin_dir() / "quorvex_app", dir / "l" / "quorvex_app");
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "l" / "rom"));
    write(home() / "settings.ini", "[features]\npreset=pure\n");
    screenshot(launch_of({"--size", "980x1160"},
                         {{"QUORVEX_STAND_IN_SET", "keyboard1.up=I"}, {"QUORVEX_STAND_IN_WAIT_MS", "300"}},
                         launcher),
               "rrddde" "zzzz" "2rrddddddl" "A" "'q'");
    const std::string after = settings();
    EXPECT_EQ(harness::ini_value(after, "stand_in", "runs"), "1") << "the game did not run: " << after;
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "up"), "I") << after;
    EXPECT_EQ(harness::ini_value(after, "keyboard1", "lp"), "Q") << after;
}

}  // namespace
