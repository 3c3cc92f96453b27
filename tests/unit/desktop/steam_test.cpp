// SPDX-License-Identifier: MIT
// The desktop entries as files, and Steam's two roads through stand-ins named `steam` and
// `steamos-add-to-steam` (shell scripts written here) that record their arguments. HOME,
// PATH, APPIMAGE and APPDIR are the test's own; nothing here reaches a real Steam.
// Sections: desktop entries; commands; the marker; Steam's two roads; the background run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_entries.h"
#include "desktop/steam.h"
#include "desktop/steam_run.h"
#include "unit/deadline.h"
#include "unit/desktop/exec_reader.h"
#include "unit/test_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kGameComment = "Play Quorvex";
const std::string kLauncherComment = "Game file, features and controllers for Quorvex";
const std::string kSuccess =
    "Added \"Quorvex\" and \"Quorvex Launcher\" to Steam (Library, Non-Steam). "
    "If you move this file, add them again.";

std::string refusal(const std::string& file_name) {
    return "Steam didn't take the shortcuts. Is Steam running? You can add " + file_name +
           " with Steam's \"Add a Non-Steam Game\" instead (launch option --play to skip the launcher).";
}

std::string entry(const std::string& name, const std::string& comment, const std::string& exec,
                  const std::string& icon = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nComment=" + comment + "\nExec=" + exec +
           "\n" + (icon.empty() ? "" : "Icon=" + icon + "\n") + "Terminal=false\nCategories=Game;\n";
}
// The launcher's entry names the launcher's window class, so a dock shows its window as this
// entry rather than as a second icon.
std::string launcher_entry_text(const std::string& exec, const std::string& icon = "") {
    return entry("Quorvex Launcher", kLauncherComment, exec, icon) +
           "StartupWMClass=org.quorvex.launcher\n";
}

// The Exec= value of an entry file.
std::string exec_value(const fs::path& file) {
    const std::string text = read_bytes(file);
    const size_t at = text.find("\nExec=");
    if (at == std::string::npos) return "";
    return text.substr(at + 6, text.find('\n', at + 6) - at - 6);
}

// desktop-file-validate's verdict: empty when the file passes, its complaints otherwise.
std::string validation_errors(const fs::path& file) {
    const std::string cmd = "/usr/bin/desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return "could not run desktop-file-validate";
    std::string text;
    char chunk[512];
    while (size_t n = fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
    const int status = pclose(out);
    if (status != 0 && text.empty()) text = "desktop-file-validate failed";
    return status == 0 ? "" : text;
}

bool wait_for_file(const fs::path& file, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!fs::exists(file)) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        set("HOME", home().string());
        set("PATH", bin().string());
        unset("APPIMAGE");
        unset("APPDIR");
        fs::create_directories(home());
        fs::create_directories(bin());
        options.time_limit_ms = 10000;
        options.marker = tmp.path / "addnonsteamgamefile";
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    void remember(const char* name) {
        if (saved.count(name)) return;
        const char* old = std::getenv(name);
        saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }

    fs::path home() const { return tmp.path / "home"; }
    fs::path bin() const { return tmp.path / "bin"; }
    fs::path applications() const { return home() / ".local" / "share" / "applications"; }
    fs::path game_entry() const { return applications() / "quorvex.desktop"; }
    fs::path launcher_entry() const { return applications() / "quorvex-launcher.desktop"; }
    fs::path calls_of(const std::string& name) const { return tmp.path / (name + ".calls"); }
    fs::path release() const { return tmp.path / "release"; }
    fs::path ended() const { return tmp.path / "ended"; }

    // A stand-in in bin/ that records "argument count, then each argument" per call and runs
    // `body` (exit status, by default 0).
    void stand_in(const std::string& name, const std::string& body = "exit 0", bool executable = true) {
        write_bytes(bin() / name, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + calls_of(name).string() +
                                      "'\n" + body + "\n");
        fs::permissions(bin() / name, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    // A body that waits for the test's release (bounded, so nothing outlives a failed test
    // by much), then leaves a record that it ended by itself.
    std::string wait_for_release() const {
        return "echo $$ > '" + (tmp.path / "pid").string() + "'\ni=0\nwhile [ ! -e '" + release().string() +
               "' ] && [ $i -lt 600 ]; do /bin/sleep 0.05; i=$((i+1)); done\n: > '" + ended().string() +
               "'\nexit 0";
    }
    std::string calls(const std::string& name) const { return read_bytes(calls_of(name)); }
    long lines_of(const std::string& name) const {
        const std::string text = calls(name);
        return std::count(text.begin(), text.end(), '\n');
    }
    std::string install_message() {
        std::string message = "old";
        const zephr::DesktopEntries entries = zephr::install_desktop_entries(message);
        EXPECT_EQ(entries.ok, message == "old");
        return message;
    }

    TempFolder tmp;
    std::map<std::string, std::optional<std::string>> saved;
    zephr::SteamOptions options;
};

// ------------------------------------------------------------------------ desktop entries

TEST_F(DesktopTest, OutsideAnAppImageTheEntriesRunTheExecutableAndHaveNoIcon) {
    std::string message = "left alone";
    const zephr::DesktopEntries entries = zephr::install_desktop_entries(message);
    ASSERT_TRUE(entries.ok) << message;
    EXPECT_EQ(message, "left alone");
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(entries.launcher, exe);
    EXPECT_EQ(entries.game_entry, game_entry());
    EXPECT_EQ(entries.launcher_entry, launcher_entry());
    EXPECT_EQ(read_bytes(game_entry()), entry("Quorvex", kGameComment, "\"" + exe + "\" --play"));
    EXPECT_EQ(read_bytes(launcher_entry()), launcher_entry_text("\"" + exe + "\""));
    EXPECT_TRUE(fs::is_directory(home() / ".local" / "share" / "icons"));
    EXPECT_FALSE(fs::exists(home() / ".local" / "share" / "icons" / "quorvex.png"));
    EXPECT_EQ(validation_errors(game_entry()), "");
    EXPECT_EQ(validation_errors(launcher_entry()), "");
}

TEST_F(DesktopTest, UnderAnAppImageTheEntriesRunItAndTheIconIsCopiedOverTheOldOne) {
    const std::string appimage = (tmp.path / "My Games" / "Quorvex 1.0.AppImage").string();
    const fs::path appdir = tmp.path / "mount";
    const fs::path icon = home() / ".local" / "share" / "icons" / "quorvex.png";
    write_bytes(appdir / "quorvex.png", "new icon");
    write_bytes(icon, "an older, longer icon");
    write_bytes(game_entry(), std::string(4000, '#') + "\n");  // replaced, not appended to
    set("APPIMAGE", appimage);
    set("APPDIR", appdir.string());

    EXPECT_EQ(install_message(), "old");
    const std::string quoted = "\"" + appimage + "\"";
    EXPECT_EQ(read_bytes(game_entry()), entry("Quorvex", kGameComment, quoted + " --play", icon.string()));
    EXPECT_EQ(read_bytes(launcher_entry()), launcher_entry_text(quoted, icon.string()));
    EXPECT_EQ(read_bytes(icon), "new icon");
    EXPECT_EQ(validation_errors(game_entry()), "");

    // An image without the icon: no Icon= line.
    fs::remove(appdir / "quorvex.png");
    EXPECT_EQ(install_message(), "old");
    EXPECT_EQ(read_bytes(game_entry()), entry("Quorvex", kGameComment, quoted + " --play"));
}

TEST_F(DesktopTest, PathsWithQuotingCharactersAreEscapedValidAndReadBackWhole) {
    for (const std::string name : {"a\"b", "cost$HOME", "run`id`", "back\\slash", "100%", "%f %u",
                                   "all \"$`\\% of them\\\\", "trailing\\"}) {
        const std::string appimage = (tmp.path / "images" / name).string();
        set("APPIMAGE", appimage);
        ASSERT_EQ(install_message(), "old") << name;
        EXPECT_EQ(validation_errors(game_entry()), "") << name;
        EXPECT_EQ(validation_errors(launcher_entry()), "") << name;
        EXPECT_EQ(exec_arguments(exec_value(game_entry())), (std::vector<std::string>{appimage, "--play"}))
            << exec_value(game_entry());
        EXPECT_EQ(exec_arguments(exec_value(launcher_entry())), (std::vector<std::string>{appimage}));
    }
}

TEST_F(DesktopTest, APathWithALineBreakWritesNothing) {
    // The launcher's own path is the fault, and the message says so: the folder is fine.
    set("APPIMAGE", "/opt/q\nExec=/bin/evil");
    EXPECT_EQ(install_message(), "Can't write the shortcuts: the launcher's own path holds a line break "
                                 "or another control character. Rename its folder and try again.");
    EXPECT_FALSE(fs::exists(home() / ".local"));
    set("APPIMAGE", "/opt/Qu\xE9" "bec/Quorvex.AppImage");  // Latin-1, not UTF-8
    EXPECT_EQ(install_message(), "Can't write the shortcuts: the launcher's own path isn't valid UTF-8. "
                                 "Rename its folder and try again.");
    EXPECT_FALSE(fs::exists(home() / ".local"));

    // The same for a home folder whose name would break the icon's line.
    const fs::path odd_home = tmp.path / "odd\nIcon=x";
    set("HOME", odd_home.string());
    set("APPIMAGE", "/opt/q/Quorvex.AppImage");
    write_bytes(tmp.path / "mount" / "quorvex.png", "icon");
    set("APPDIR", (tmp.path / "mount").string());
    EXPECT_EQ(install_message(),
              "Can't write the shortcuts in " + (odd_home / ".local/share/applications").string() + ".");
    EXPECT_FALSE(fs::exists(odd_home));
}

// Only the user's own regular files are written: a link at one of the names (to another file
// of the user's), a second hard link, or a home folder whose name is not UTF-8 is refused
// before anything is written, and the other file is left as it was.
TEST_F(DesktopTest, ALinkAtAnEntryOrTheIconIsRefusedAndItsTargetKept) {
    const fs::path notes = tmp.path / "notes.txt";
    const fs::path icon = home() / ".local" / "share" / "icons" / "quorvex.png";
    const struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a symbolic link at the game entry", [&] { fs::create_symlink(notes, game_entry()); }},
        {"a symbolic link at the launcher entry", [&] { fs::create_symlink(notes, launcher_entry()); }},
        {"a dangling link at the game entry",
         [&] { fs::create_symlink(tmp.path / "not-yet", game_entry()); }},
        {"a hard link at the game entry", [&] { fs::create_hard_link(notes, game_entry()); }},
        {"a symbolic link at the icon", [&] { fs::create_symlink(notes, icon); }},
    };
    write_bytes(tmp.path / "mount" / "quorvex.png", "icon");
    set("APPDIR", (tmp.path / "mount").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home());
        fs::create_directories(applications());
        fs::create_directories(icon.parent_path());
        write_bytes(notes, "the user's notes\n");
        c.make();
        EXPECT_EQ(install_message(), "Can't write the shortcuts in " + applications().string() + ".");
        EXPECT_EQ(read_bytes(notes), "the user's notes\n");
        EXPECT_FALSE(fs::exists(tmp.path / "not-yet"));
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(game_entry())) && fs::hard_link_count(game_entry()) == 1)
            << "the game entry was written";
    }

    const fs::path latin1_home = tmp.path / "Qu\xE9" "bec";
    set("HOME", latin1_home.string());
    EXPECT_EQ(install_message(),
              "Can't write the shortcuts in " + (latin1_home / ".local/share/applications").string() + ".");
    EXPECT_FALSE(fs::exists(latin1_home));
}

// Writing one entry, as when a link appears at its name after the check before writing: the
// link is not followed, whether it leads to a file of the user's or to nothing yet.
TEST_F(DesktopTest, AnEntryWrittenAtALinkLeavesItsTargetAlone) {
    const fs::path notes = tmp.path / "notes.txt";
    const fs::path missing = tmp.path / "not-yet";
    fs::create_directories(applications());
    for (const fs::path& target : {notes, missing}) {
        SCOPED_TRACE(target.filename().string());
        fs::remove(game_entry());
        fs::remove(missing);
        write_bytes(notes, "the user's notes\n");
        fs::create_symlink(target, game_entry());
        EXPECT_FALSE(zephr::write_desktop_entry(game_entry(), "Quorvex", "Play", "/opt/q", ""));
        EXPECT_EQ(read_bytes(notes), "the user's notes\n");
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_TRUE(fs::is_symlink(game_entry()));
    }
}

TEST_F(DesktopTest, WhenTheGameEntryCannotBeWrittenTheLauncherEntryIsNotAttempted) {
    // The tests may run as root, whom a read-only folder does not stop: a folder in the
    // game entry's place fails the same way for everyone.
    fs::create_directories(game_entry());
    EXPECT_EQ(install_message(), "Can't write the shortcuts in " + applications().string() + ".");
    EXPECT_FALSE(fs::exists(launcher_entry()));

    // A FIFO there fails at once rather than waiting for a reader.
    fs::remove(game_entry());
    ASSERT_EQ(mkfifo(game_entry().c_str(), 0644), 0);
    const ChildOutcome ok = run_with_deadline([] {
        std::string message;
        return std::string(zephr::install_desktop_entries(message).ok ? "written" : "refused");
    }, 5000);
    ASSERT_TRUE(ok.finished) << "waited on a FIFO";
    EXPECT_EQ(ok.output, "refused");
    EXPECT_FALSE(fs::exists(launcher_entry()));
}

TEST_F(DesktopTest, WithoutAHomeNothingIsWritten) {
    unset("HOME");
    EXPECT_EQ(install_message(), "No home folder.");
    set("HOME", "");  // would be the working folder
    EXPECT_EQ(install_message(), "No home folder.");
}

// ------------------------------------------------------------------------ commands

TEST_F(DesktopTest, ProgramInPathLooksForExistenceInEveryNonEmptyPart) {
    stand_in("steam", "exit 0", false);  // not executable: found all the same
    EXPECT_TRUE(zephr::program_in_path("steam"));
    EXPECT_FALSE(zephr::program_in_path("steamos-add-to-steam"));
    set("PATH", "::/nonexistent:" + bin().string() + ":");
    EXPECT_TRUE(zephr::program_in_path("steam"));
    set("PATH", "");
    EXPECT_FALSE(zephr::program_in_path("steam"));
    EXPECT_FALSE(zephr::program_in_path("sh"));
    unset("PATH");  // /usr/bin and /bin only
    EXPECT_FALSE(zephr::program_in_path("steam"));
    EXPECT_TRUE(zephr::program_in_path("sh"));
}

TEST_F(DesktopTest, RunAndWaitGivesTheStatus127OrMinusOne) {
    stand_in("exits3", "exit 3");
    stand_in("killed", "kill -KILL $$");
    stand_in("plain", "exit 0", false);
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"exits3"}, 3},
        {{(bin() / "exits3").string()}, 3},
        {{"killed"}, -1},
        {{"plain"}, 127},
        {{"not-there"}, 127},
        {{}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zephr::run_and_wait(c.args), c.status) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(zephr::run_and_wait(c.args, 5000), c.status) << (c.args.empty() ? "" : c.args[0]);
    }
    stand_in("args");
    EXPECT_EQ(zephr::run_and_wait({"args", "one two", "", "$x"}), 0);
    EXPECT_EQ(calls("args"), "3\none two\n\n$x\n");
}

TEST_F(DesktopTest, ACommandPastTheLimitCountsAsRefusedAndIsLeftRunning) {
    stand_in("slow", wait_for_release());
    const auto start = Clock::now();
    EXPECT_EQ(zephr::run_and_wait({"slow"}, 300), -1);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(5));
    ASSERT_TRUE(wait_for_file(tmp.path / "pid", 5000));
    const pid_t pid = std::stoi(read_bytes(tmp.path / "pid"));
    EXPECT_FALSE(fs::exists(ended()));
    EXPECT_EQ(kill(pid, 0), 0) << "the command was ended";

    write_bytes(release(), "");
    EXPECT_TRUE(wait_for_file(ended(), 10000)) << "the command did not end by itself";
    // Reaped once it ended: no zombie stays behind.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (kill(pid, 0) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(kill(pid, 0), 0);
}

TEST_F(DesktopTest, TimeLimitComesFromTheEnvironmentOnlyWhenShorter) {
    const std::pair<const char*, int> cases[] = {
        {"1500", 1500}, {"1", 1}, {"14999", 14999}, {"15000", 15000}, {"99999999999999", 15000},
        {"0", 15000},   {"-5", 15000}, {"2s", 15000}, {" 100", 15000}, {"", 15000},
    };
    for (const auto& [value, limit] : cases) {
        set("QUORVEX_STEAM_TIME_LIMIT_MS", value);
        EXPECT_EQ(zephr::steam_time_limit_ms(), limit) << value;
    }
    unset("QUORVEX_STEAM_TIME_LIMIT_MS");
    EXPECT_EQ(zephr::steam_time_limit_ms(), 15000);
}

// ------------------------------------------------------------------------ the marker

TEST_F(DesktopTest, TheMarkerIsCreatedEmptyWithoutFollowingALinkOrWaitingOnAFifo) {
    const fs::path marker = tmp.path / "addnonsteamgamefile";
    EXPECT_TRUE(zephr::create_steam_marker(marker));
    EXPECT_TRUE(fs::is_regular_file(marker));
    EXPECT_EQ(read_bytes(marker), "");
    write_bytes(marker, "mine");
    EXPECT_TRUE(zephr::create_steam_marker(marker));
    EXPECT_EQ(read_bytes(marker), "");

    // A link planted at the name is not followed; its target keeps its bytes.
    fs::remove(marker);
    const fs::path target = tmp.path / "precious";
    write_bytes(target, "keep me");
    fs::create_symlink(target, marker);
    EXPECT_FALSE(zephr::create_steam_marker(marker));
    EXPECT_TRUE(fs::is_symlink(marker));
    EXPECT_EQ(read_bytes(target), "keep me");

    // A FIFO is not waited on.
    fs::remove(marker);
    ASSERT_EQ(mkfifo(marker.c_str(), 0644), 0);
    const ChildOutcome made = run_with_deadline(
        [&] { return std::string(zephr::create_steam_marker(marker) ? "made" : "refused"); }, 5000);
    ASSERT_TRUE(made.finished) << "waited on a FIFO";
    EXPECT_EQ(made.output, "refused");
}

// Another user's file keeps its bytes even where this user may write it: root makes the file,
// open to everyone's writes in a folder open to everyone, and the marker is asked for by the
// unprivileged user "nobody" in a child.
TEST_F(DesktopTest, TheMarkerNeverEmptiesAnotherUsersFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user's; CI runs the tests as root";
    const fs::path folder = tmp.path / "shared", marker = folder / "addnonsteamgamefile";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(tmp.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    write_bytes(marker, "theirs");
    ASSERT_EQ(chmod(marker.c_str(), 0666), 0);
    const ChildOutcome made = run_with_deadline(
        [&] {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                return std::string("no user");
            return std::string(zephr::create_steam_marker(marker) ? "made" : "refused");
        },
        5000);
    ASSERT_TRUE(made.finished);
    EXPECT_EQ(made.output, "refused");
    EXPECT_EQ(read_bytes(marker), "theirs");
}

// ------------------------------------------------------------------------ Steam's two roads

TEST_F(DesktopTest, SteamOsToolTakesEachFileEvenBesideTheClientAndNoMarkerIsMade) {
    stand_in("steamos-add-to-steam");
    stand_in("steam");
    std::string message;
    EXPECT_TRUE(zephr::add_to_steam(message, options));
    EXPECT_EQ(message, kSuccess);
    EXPECT_EQ(calls("steamos-add-to-steam"),
              "1\n" + game_entry().string() + "\n1\n" + launcher_entry().string() + "\n");
    EXPECT_EQ(calls("steam"), "");
    EXPECT_FALSE(fs::exists(options.marker));
}

TEST_F(DesktopTest, SteamClientGetsOneEncodedLinkPerFileAfterTheMarker) {
    // Records whether the marker was there when it was called.
    stand_in("steam", "[ -f '" + options.marker.string() + "' ] && echo marker >> '" +
                          calls_of("steam").string() + "'\nexit 0");
    write_bytes(options.marker, "stale");
    std::string message;
    EXPECT_TRUE(zephr::add_to_steam(message, options));
    EXPECT_EQ(message, kSuccess);
    // The folders here are made of letters, digits, "-", "." and "/" only, so the link is the
    // path with every "/" as %2F.
    auto link = [](const fs::path& p) {
        std::string s = p.string(), out = "steam://addnonsteamgame/";
        for (char c : s) {
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '.') << s;
            out += c == '/' ? std::string("%2F") : std::string(1, c);
        }
        return out;
    };
    EXPECT_EQ(calls("steam"), "1\n" + link(game_entry()) + "\nmarker\n1\n" + link(launcher_entry()) + "\nmarker\n");
    EXPECT_TRUE(link(game_entry()).ends_with("%2Fhome%2F.local%2Fshare%2Fapplications%2Fquorvex.desktop"));
    EXPECT_EQ(read_bytes(options.marker), "");
}

TEST_F(DesktopTest, ARefusalNamesTheLauncherFileAndStopsAtTheFirstFile) {
    set("APPIMAGE", "/home/u/Games/Quorvex-1.0.AppImage");
    struct Case {
        const char* what;
        std::string body;
        bool executable;
        int calls;  // how many files were offered
    } cases[] = {
        {"nonzero", "exit 1", true, 1},
        {"signal", "kill -TERM $$", true, 1},
        {"cannot execute", "exit 0", false, 0},
        {"second refused", "[ -e '" + (tmp.path / "once").string() + "' ] && exit 2\n: > '" +
                               (tmp.path / "once").string() + "'\nexit 0", true, 2},
    };
    for (const Case& c : cases) {
        fs::remove(calls_of("steam"));
        fs::remove(tmp.path / "once");
        stand_in("steam", c.body, c.executable);
        std::string message;
        EXPECT_FALSE(zephr::add_to_steam(message, options)) << c.what;
        EXPECT_EQ(message, refusal("Quorvex-1.0.AppImage")) << c.what;
        const std::string recorded = calls("steam");
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 2 * c.calls) << c.what << ": " << recorded;
    }

    // No Steam at all on the road taken: the exec fails (127).
    fs::remove(bin() / "steam");
    std::string message;
    EXPECT_FALSE(zephr::add_to_steam(message, options));
    EXPECT_EQ(message, refusal("Quorvex-1.0.AppImage"));

    // Outside an AppImage the executable's own name.
    unset("APPIMAGE");
    EXPECT_FALSE(zephr::add_to_steam(message, options));
    EXPECT_EQ(message, refusal(fs::read_symlink("/proc/self/exe").filename().string()));
}

TEST_F(DesktopTest, AnEntryThatCannotBeWrittenIsReportedAndNothingIsOffered) {
    stand_in("steam");
    unset("HOME");
    std::string message;
    EXPECT_FALSE(zephr::add_to_steam(message, options));
    EXPECT_EQ(message, "No home folder.");
    EXPECT_EQ(calls("steam"), "");
}

TEST_F(DesktopTest, AClientThatDoesNotReturnInTimeIsARefusal) {
    stand_in("steam", wait_for_release());
    options.time_limit_ms = 300;
    std::string message;
    const auto start = Clock::now();
    EXPECT_FALSE(zephr::add_to_steam(message, options));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(message, refusal(fs::read_symlink("/proc/self/exe").filename().string()));
    EXPECT_EQ(lines_of("steam"), 2);  // one file offered
    EXPECT_FALSE(fs::exists(ended()));
    write_bytes(release(), "");
    EXPECT_TRUE(wait_for_file(ended(), 10000));
}

// ------------------------------------------------------------------------ the background run

TEST_F(DesktopTest, TheBackgroundRunWorksUntilItsMessageIsTaken) {
    stand_in("steam", "/bin/sleep 0.2\nexit 0");
    zephr::SteamRun run;
    std::string message = "before";
    EXPECT_FALSE(run.working());
    EXPECT_FALSE(run.take_message(message));
    run.start(options);
    EXPECT_TRUE(run.working());
    run.start(options);  // ignored while working
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!run.take_message(message) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(message, kSuccess);
    EXPECT_FALSE(run.working());
    EXPECT_EQ(lines_of("steam"), 4);  // two files, once

    run.start(options);  // a second run after the first was taken
    while (!run.take_message(message) && Clock::now() < deadline + std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines_of("steam"), 8);
}

TEST_F(DesktopTest, ARunStillWaitingOnSteamDoesNotHoldTheLauncherAtExit) {
    stand_in("steam", wait_for_release());
    const auto start = Clock::now();
    {
        zephr::SteamRun run;
        run.start(options);  // ten seconds' limit
        ASSERT_TRUE(wait_for_file(tmp.path / "pid", 5000));
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    write_bytes(release(), "");
    EXPECT_TRUE(wait_for_file(ended(), 10000));
    // The run goes on to the launcher entry; it must reach the stand-in before PATH is
    // given back, so no other `steam` is ever started.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (lines_of("steam") < 4 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines_of("steam"), 4);
}

}  // namespace
