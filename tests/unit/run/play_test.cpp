// SPDX-License-Identifier: MIT
// `quorvex-launcher --play` end to end: the real launcher, the stand-in game program and a
// data folder of the test's own, with no display, so message boxes fail instead of waiting.
// The launcher looks for the game program beside itself, so each test runs a copy of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "profile/game_profile.h"
#include "run/play_flow.h"
#include "unit/test_files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kBin = QUORVEX_BIN_DIR;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Play : public testing::Test {
protected:
    fs::path tmp, bin, xdg;
    fs::path launcher;   // what --play runs: the copy in bin, or a link to it
    std::string output;  // the launcher's own stdout and stderr of the last run

    void SetUp() override {
        if (!fs::exists(kBin / "quorvex-launcher")) GTEST_SKIP() << "no launcher built";
        std::string pattern = (fs::temp_directory_path() / "play_test.XXXXXX").string();
        tmp = mkdtemp(pattern.data());
        bin = tmp / "bin";
        xdg = tmp / "xdg";
        fs::create_directories(bin);
        fs::create_directories(xdg);
        fs::copy_file(kBin / "quorvex-launcher", bin / "quorvex-launcher");
        fs::copy_file(kBin / "quorvex_app", bin / "quorvex_app");
        launcher = bin / "quorvex-launcher";
    }
    void TearDown() override {
        std::error_code ec;
        if (!tmp.empty()) fs::remove_all(tmp, ec);
    }

    // The reference ROM set from the generator, made once per test.
    fs::path rom_set() {
        fs::path maker = kBin / "make_rom_set";
        if (!fs::exists(maker)) return {};
        fs::path folder = tmp / "rom";
        fs::create_directories(folder);
        std::string command = "'" + maker.string() + "' '" + folder.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        return folder / "quorvex.zip";
    }

    // A data folder whose launcher.ini names the reference set; empty when there is none.
    bool set_up_home(const fs::path& home, const std::string& extra_settings = "") {
        fs::path rom = rom_set();
        if (rom.empty()) return false;
        write_bytes(home / "launcher.ini", "[game]\nrom=" + rom.string() + "\n" + extra_settings);
        return true;
    }

    // Runs the copied launcher with --play; returns its exit status, or -1 when it did not
    // exit by itself within a minute.
    int play(const std::map<std::string, std::string>& env, const fs::path& cwd = {}) {
        static const char* const dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEO_DRIVER=",
                                              "QUORVEX_HOME=", "XDG_DATA_HOME=",
                                              "QUORVEX_STAND_IN_"};
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            bool drop = false;
            for (const char* d : dropped) drop = drop || std::string_view(*e).starts_with(d);
            if (!drop) vars.emplace_back(*e);
        }
        vars.push_back("XDG_DATA_HOME=" + xdg.string());
        for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);

        std::string program = launcher.string();
        std::string flag = "--play";
        char* argv[] = {program.data(), flag.data(), nullptr};
        fs::path out = tmp / "launcher.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (e != 0) return -1;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                output = read_bytes(out);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        output = read_bytes(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

#define NEEDS_ROM_SET(home, ...)                                                              \
    if (!set_up_home(home __VA_OPT__(, ) __VA_ARGS__))                                        \
    GTEST_SKIP() << "no reference ROM set (build/bin/make_rom_set)"

}  // namespace

// -------------------------------------------------------------------- before any ROM set

TEST_F(Play, WithoutAUsableSetExitsOneAndCreatesNoLogs) {
    struct Case {
        const char* launcher_ini;
    } cases[] = {{nullptr}, {"[game]\nrom=\n"}, {"[game]\nrom=/no/such/quorvex.zip\n"}};
    for (const Case& c : cases) {
        fs::path home = tmp / "home";
        fs::remove_all(home);
        if (c.launcher_ini) write_bytes(home / "launcher.ini", c.launcher_ini);
        EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}}), 1) << output;
        EXPECT_FALSE(fs::exists(home / "logs"));
        EXPECT_FALSE(fs::exists(home / "saves"));
        EXPECT_NE(output.find(zephr::game_profile().not_set_up_text), std::string::npos)
            << output;
    }
    EXPECT_TRUE(fs::is_empty(xdg));  // QUORVEX_HOME keeps the preference folder untouched
}

// -------------------------------------------------------------------- with the reference set

TEST_F(Play, ExitStatusIsTheGamesAnd255AfterASignal) {
    fs::path home = tmp / "home";
    NEEDS_ROM_SET(home);
    struct Case {
        const char* var;
        const char* value;
        int status;
    } cases[] = {
        {"QUORVEX_STAND_IN_EXIT", "3", 3},
        {"QUORVEX_STAND_IN_EXIT", "0", 0},
        {"QUORVEX_STAND_IN_EXIT", "200", 200},
        {"QUORVEX_STAND_IN_SIGNAL", "KILL", 255},
        {"QUORVEX_STAND_IN_SIGNAL", "TERM", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}, {c.var, c.value}}), c.status)
            << c.var << "=" << c.value << "\n" << output;
}

TEST_F(Play, GameProgramIsQuorvexAppElseQuorvex) {
    fs::path home = tmp / "home";
    NEEDS_ROM_SET(home);
    fs::path app = bin / "quorvex_app", plain = bin / "quorvex";
    fs::path stand_in = tmp / "stand_in";
    fs::rename(app, stand_in);
    write_bytes(tmp / "plain", "#!/bin/sh\nexit 42\n");
    fs::permissions(tmp / "plain", fs::perms::owner_all);
    struct Case {
        bool has_app, has_plain;
        int status;
    } cases[] = {{true, false, 0}, {false, true, 42}, {true, true, 0}, {false, false, 1}};
    for (const Case& c : cases) {
        fs::remove(app);
        fs::remove(plain);
        if (c.has_app) fs::copy_file(stand_in, app);
        if (c.has_plain) fs::copy_file(tmp / "plain", plain);
        EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}}), c.status)
            << c.has_app << c.has_plain << "\n" << output;
    }
    // The missing program is reported with the folder searched.
    EXPECT_NE(output.find("The game program wasn't found in " + bin.string() +
                          ". Put quorvex_app (or quorvex) there."),
              std::string::npos)
        << output;
}

// Installed as a package, the launcher is started through a link from another folder; it
// looks for the game beside its real self, and says that folder when the game is missing.
TEST_F(Play, ThroughALinkTheGameIsLookedForBesideTheLauncherItself) {
    fs::path home = tmp / "home";
    NEEDS_ROM_SET(home);
    fs::create_directories(tmp / "games");
    launcher = tmp / "games" / "quorvex-launcher";
    fs::create_symlink("../bin/quorvex-launcher", launcher);
    fs::copy_file(kBin / "quorvex_app", tmp / "games" / "quorvex_app");  // must not be taken
    write_bytes(tmp / "games" / "quorvex", "#!/bin/sh\nexit 9\n");
    fs::permissions(tmp / "games" / "quorvex", fs::perms::owner_all);

    EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}, {"QUORVEX_STAND_IN_EXIT", "7"}}), 7) << output;
    fs::remove(bin / "quorvex_app");
    EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}}), 1) << output;
    EXPECT_NE(output.find("wasn't found in " + bin.string() + "."), std::string::npos) << output;
}

// The Debian package's folder belongs to dpkg; the administrator's game program goes to the
// matching /usr/local folder, under whatever root the package was unpacked into.
TEST(LocalGameFolder, OnlyThePackagedFolderHasOne) {
    const struct {
        const char* base;
        const char* local;
    } cases[] = {
        {"/usr/lib/quorvex/", "/usr/local/lib/quorvex"},
        {"/usr/lib/quorvex", "/usr/local/lib/quorvex"},
        {"/tmp/root/usr/lib/quorvex/", "/tmp/root/usr/local/lib/quorvex"},
        {"/opt/quorvex/bin/", ""},
        {"/usr/lib/quorvex2/", ""},
        {"/usr/lib/quorvex/bin/", ""},
        {"/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zephr::local_game_folder(c.base), fs::path(c.local)) << c.base;
        const zephr::GameProgramNames names = zephr::game_program_names(c.base);
        EXPECT_EQ(names.local_preferred.empty(), *c.local == '\0') << c.base;
    }
    EXPECT_EQ(zephr::game_program_missing_text("/usr/lib/quorvex/"),
              "The game program wasn't found in /usr/lib/quorvex or /usr/local/lib/quorvex. "
              "Put quorvex_app (or quorvex) in /usr/local/lib/quorvex.");
    EXPECT_EQ(zephr::game_program_missing_text("/opt/q/bin/"),
              "The game program wasn't found in /opt/q/bin. Put quorvex_app (or quorvex) there.");
}

// Where the game program is looked for by a launcher in the packaged folder: its own folder
// under either name first, then the local folder.
TEST_F(Play, APackagedLauncherAlsoFindsTheGameInTheLocalFolder) {
    fs::path home = tmp / "home";
    NEEDS_ROM_SET(home);
    const fs::path own = tmp / "usr/lib/quorvex", local = tmp / "usr/local/lib/quorvex";
    fs::create_directories(own);
    fs::create_directories(local);
    fs::copy_file(bin / "quorvex-launcher", own / "quorvex-launcher");
    launcher = own / "quorvex-launcher";
    auto exiting = [](const fs::path& path, int status) {
        write_bytes(path, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        fs::permissions(path, fs::perms::owner_all);
    };
    const struct {
        const char* own_names;    // which of quorvex_app (a), quorvex (q) are in the own folder
        const char* local_names;  // and in the local folder
        int status;               // the exit status of the one started, 1 when none is
    } cases[] = {
        {"", "a", 21},  {"", "q", 22}, {"", "aq", 21}, {"q", "a", 12},
        {"a", "aq", 11}, {"", "", 1},
    };
    for (const auto& c : cases) {
        for (const fs::path& folder : {own, local}) {
            fs::remove(folder / "quorvex_app");
            fs::remove(folder / "quorvex");
        }
        for (const char* n = c.own_names; *n; ++n)
            exiting(own / (*n == 'a' ? "quorvex_app" : "quorvex"), *n == 'a' ? 11 : 12);
        for (const char* n = c.local_names; *n; ++n)
            exiting(local / (*n == 'a' ? "quorvex_app" : "quorvex"), *n == 'a' ? 21 : 22);
        EXPECT_EQ(play({{"QUORVEX_HOME", home.string()}}), c.status)
            << c.own_names << "/" << c.local_names << "\n" << output;
    }
    EXPECT_NE(output.find("wasn't found in " + own.string() + " or " + local.string() +
                          ". Put quorvex_app (or quorvex) in " + local.string() + "."),
              std::string::npos)
        << output;
}

TEST_F(Play, GameLogHoldsBothStreamsAndIsEmptiedAtEachStart) {
    fs::path home = tmp / "home";
    NEEDS_ROM_SET(home, "[video]\nfullscreen=1\n[audio]\nmuted=1\n");
    std::string settings =
        "# mine\n[features]\npreset=enhanced\nwidescreen=0\n\n[keyboard1]\nup=W\n"
        "[gamepad2]\nlp=x\n[unknown]\nkept = yes\n";
    write_bytes(home / "settings.ini", settings);

    ASSERT_EQ(play({{"QUORVEX_HOME", home.string()}}), 0) << output;
    std::string log = read_bytes(home / "logs" / "game.log");
    EXPECT_NE(log.find("fullscreen=on mute=on"), std::string::npos) << log;           // stdout
    EXPECT_NE(log.find("settings: features.preset=enhanced"), std::string::npos) << log;  // stderr
    EXPECT_NE(log.find("settings: keyboard1.up=W"), std::string::npos) << log;
    EXPECT_NE(log.find("settings: gamepad2.lp=x"), std::string::npos) << log;
    EXPECT_EQ(log.find("kept"), std::string::npos) << log;

    ASSERT_EQ(play({{"QUORVEX_HOME", home.string()}}), 0) << output;
    log = read_bytes(home / "logs" / "game.log");
    EXPECT_EQ(count(log, "quorvex_app stand-in:"), 1u) << log;
    EXPECT_NE(log.find(", run 2"), std::string::npos) << log;
    // The game's own line changed; every other line of settings.ini is as it was.
    EXPECT_EQ(read_bytes(home / "settings.ini"), settings + "\n[stand_in]\nruns=2\n");
}

TEST_F(Play, AbsoluteQuorvexHomeHoldsEverything) {
    fs::path home = tmp / "absolute home";
    NEEDS_ROM_SET(home);
    ASSERT_EQ(play({{"QUORVEX_HOME", home.string()}}, tmp), 0) << output;
    EXPECT_TRUE(fs::exists(home / "launcher.ini"));
    EXPECT_TRUE(fs::exists(home / "settings.ini"));
    EXPECT_TRUE(fs::exists(home / "saves" / "eeprom.bin"));
    EXPECT_TRUE(fs::exists(home / "logs" / "game.log"));
    EXPECT_TRUE(fs::is_empty(xdg));
}

// A relative QUORVEX_HOME names a folder under the launcher's working folder; the game, which
// runs inside the data folder, must find its files there too.
TEST_F(Play, RelativeQuorvexHomeIsTakenFromTheWorkingFolder) {
    fs::path work = tmp / "work";
    fs::path home = work / "rel" / "home";
    NEEDS_ROM_SET(home);
    ASSERT_EQ(play({{"QUORVEX_HOME", "rel/home"}}, work), 0) << output;
    std::string log = read_bytes(home / "logs" / "game.log");
    EXPECT_NE(log.find("quorvex_app stand-in:"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(home / "saves" / "eeprom.bin")) << log;
    EXPECT_TRUE(fs::exists(home / "settings.ini")) << log;
    EXPECT_FALSE(fs::exists(home / "rel")) << log;
    EXPECT_TRUE(fs::is_empty(xdg));
}
