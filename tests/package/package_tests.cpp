// SPDX-License-Identifier: MIT
// The launcher as a user gets it: unpacked from the .tar.gz that `make package` writes, copied
// to a folder of its own, and run with the build and the per-user dependency cache out of reach;
// and the Debian package unpacked into a root of its own, with what a desktop reads from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;

class PackagedLauncher : public harness::LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // Copied once more, so nothing about where it was made or unpacked can matter.
        fs::copy(fs::path(QUORVEX_PACKAGE_DIR) / "unpacked", dir / "game",
                 fs::copy_options::recursive);
        program = dir / "game" / "bin" / "quorvex-launcher";
        fs::create_directories(dir / "empty-cache");
        fs::create_directories(dir / "empty-home");
    }

    // A launcher with its own data folder, and a cache folder and a home that hold nothing.
    harness::Outcome run_at(const fs::path& launcher, std::vector<std::string> args,
                            const fs::path& data) {
        harness::Launch l;
        l.program = launcher;
        l.args = std::move(args);
        l.env = {{"QUORVEX_HOME", data.string()},
                 {"SDL_VIDEO_DRIVER", "x11"},
                 {"XDG_CACHE_HOME", (dir / "empty-cache").string()},
                 {"HOME", (dir / "empty-home").string()}};
        l.unset_env = {"LD_LIBRARY_PATH"};
        l.working_dir = dir;
        return harness::run(l);
    }
    harness::Outcome run_packaged(std::vector<std::string> args) {
        return run_at(program, std::move(args), home());
    }

    harness::Outcome run_tool(const char* tool, std::vector<std::string> args) {
        harness::Launch l;
        l.program = tool;
        l.args = std::move(args);
        l.unset_env = {"LD_LIBRARY_PATH"};
        return harness::run(l);
    }

    fs::path program;
};

TEST_F(PackagedLauncher, LoadsNothingFromTheBuildOrTheDependencyCache) {
    const std::string cache = fs::path(QUORVEX_DEPS_DIR).parent_path().string();
    const std::string build = fs::path(QUORVEX_BIN_DIR).parent_path().string();

    auto ldd = run_tool("/usr/bin/ldd", {program.string()});
    ASSERT_EQ(ldd.status, 0) << ldd.output;
    EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << ldd.output;
    EXPECT_EQ(ldd.output.find(cache), std::string::npos) << ldd.output;
    EXPECT_EQ(ldd.output.find(build), std::string::npos) << ldd.output;

    // No run path at all, or one relative to the launcher's own folder.
    auto dynamic = run_tool("/usr/bin/readelf", {"-d", program.string()});
    ASSERT_EQ(dynamic.status, 0) << dynamic.output;
    size_t at = 0;
    while ((at = dynamic.output.find("path: [", at)) != std::string::npos) {
        at += 7;
        EXPECT_EQ(dynamic.output.compare(at, 7, "$ORIGIN"), 0) << dynamic.output;
    }
}

TEST_F(PackagedLauncher, ChecksTheReferenceSet) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "set"));
    auto check = run_packaged({"--check", (dir / "set" / "quorvex.zip").string()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "Quorvex (USA 950321)\n");
}

// Same pages, same pixels as the launcher in the build: the fonts and SDL travel inside it.
TEST_F(PackagedLauncher, DrawsEveryPageAsTheBuildDoes) {
    // The game program beside both: without it the Game page names each one's own folder.
    fs::copy_file(harness::bin_dir() / "quorvex_app", program.parent_path() / "quorvex_app");
    auto packaged = run_packaged({"--screenshot", (dir / "packaged").string()});
    ASSERT_EQ(packaged.status, 0) << packaged.output;
    // The build's launcher copied to a folder as deep, so both look around them alike.
    const fs::path built_copy = launcher_copy(dir / "build-copy" / "bin");
    fs::copy_file(harness::bin_dir() / "quorvex_app", built_copy.parent_path() / "quorvex_app");
    auto built = run_at(built_copy, {"--screenshot", (dir / "built").string()}, dir / "home-built");
    ASSERT_EQ(built.status, 0) << built.output;
    for (int page = 0; fs::exists(dir / ("built" + std::to_string(page) + ".png")); ++page) {
        const auto expected = harness::load_png(dir / ("built" + std::to_string(page) + ".png"));
        const auto got = harness::load_png(dir / ("packaged" + std::to_string(page) + ".png"));
        ASSERT_FALSE(expected.empty()) << page;
        ASSERT_FALSE(got.empty()) << "page " << page << " missing from the packaged run";
        EXPECT_EQ(got.width, expected.width) << page;
        EXPECT_EQ(got.height, expected.height) << page;
        EXPECT_TRUE(got.rgba == expected.rgba) << "page " << page << " differs";
    }
    EXPECT_TRUE(fs::exists(dir / "packaged0.png"));
}

// ---------------------------------------------------------------- the Debian package

// The .deb unpacked as dpkg would install it (make_packages.sh), copied into the test's own
// root so a test may add the game program to it.
class InstalledDebianPackage : public harness::LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        fs::copy(fs::path(QUORVEX_PACKAGE_DIR) / "root", root(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::path root() const { return dir / "root"; }
    fs::path doc() const { return root() / "usr/share/doc/quorvex-launcher"; }

    harness::Outcome tool(const char* program, std::vector<std::string> args,
                          std::map<std::string, std::string> env = {}) {
        harness::Launch l;
        l.program = program;
        l.args = std::move(args);
        l.env = std::move(env);
        return harness::run(l);
    }
};

TEST_F(InstalledDebianPackage, PutsTheLauncherInItsOwnFolderWithALinkInGames) {
    const fs::path link = root() / "usr/games/quorvex-launcher";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../lib/quorvex/quorvex-launcher");
    EXPECT_TRUE(fs::is_regular_file(link));  // the link leads to the launcher
    EXPECT_EQ(fs::status(root() / "usr/lib/quorvex/quorvex-launcher").permissions() & fs::perms::others_exec,
              fs::perms::others_exec);
    EXPECT_FALSE(fs::exists(root() / "usr/bin"));
}

// Started through the link, as a desktop or a shell does, the launcher looks for the game in
// its real folder, /usr/lib/quorvex, and in /usr/local/lib/quorvex, where an administrator
// puts it so that removing the package leaves nothing behind; it names both when neither has it.
TEST_F(InstalledDebianPackage, StartedThroughTheLinkFindsTheGameProgramInTheLocalFolder) {
    ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "set"));
    fs::create_directories(home());
    std::ofstream(home() / "launcher.ini") << "[game]\nrom=" << (dir / "set" / "quorvex.zip").string() << "\n";
    const fs::path link = root() / "usr/games/quorvex-launcher";
    const fs::path folder = fs::canonical(root() / "usr/lib/quorvex");
    const fs::path local = folder.parent_path().parent_path() / "local/lib/quorvex";

    harness::Launch l = launch_of({"--play"}, {}, link);
    l.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER"};  // the message goes to stderr
    auto missing = harness::run(l);
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("The game program wasn't found in " + folder.string() + " or " +
                                  local.string() + ". Put quorvex_app (or quorvex) in " +
                                  local.string() + "."),
              std::string::npos)
        << missing.output;

    fs::create_directories(local);
    fs::copy_file(harness::bin_dir() / "quorvex_app", local / "quorvex_app");
    l.env["QUORVEX_STAND_IN_EXIT"] = "5";
    auto played = harness::run(l);
    EXPECT_EQ(played.status, 5) << played.output;
    EXPECT_NE(read_file(home() / "logs" / "game.log").find("quorvex_app stand-in"), std::string::npos);
}

// The files a desktop reads pass the tools that judge them, and name one another rightly.
TEST_F(InstalledDebianPackage, DesktopEntryIconsMetainfoAndManualPagePassTheirTools) {
    const fs::path entry = root() / "usr/share/applications/org.quorvex.launcher.desktop";
    auto validated = tool("/usr/bin/desktop-file-validate", {entry.string()});
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_EQ(validated.output, "");
    const std::string text = read_file(entry);
    // A desktop need not have /usr/games on its PATH: the entry names the launcher whole.
    for (const char* line : {"\nExec=/usr/games/quorvex-launcher\n", "\nIcon=org.quorvex.launcher\n",
                             "\nStartupWMClass=org.quorvex.launcher\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const auto icon = harness::load_png(root() / ("usr/share/icons/hicolor/" + side + "x" + side +
                                                      "/apps/org.quorvex.launcher.png"));
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
    EXPECT_TRUE(fs::is_regular_file(root() / "usr/share/icons/hicolor/scalable/apps/org.quorvex.launcher.svg"));

    if (fs::exists("/usr/bin/appstreamcli")) {
        auto metainfo = tool("/usr/bin/appstreamcli",
                             {"validate", "--no-net", (root() / "usr/share/metainfo/org.quorvex.launcher.metainfo.xml").string()});
        EXPECT_EQ(metainfo.status, 0) << metainfo.output;
    }

    // The manual page renders and names every option that --help names.
    auto man = tool("/usr/bin/man", {"-l", (root() / "usr/share/man/man6/quorvex-launcher.6.gz").string()},
                    {{"LC_ALL", "C"}, {"MANWIDTH", "80"}});
    ASSERT_EQ(man.status, 0) << man.output;
    auto help = tool((root() / "usr/games/quorvex-launcher").c_str(), {"--help"});
    ASSERT_EQ(help.status, 0);
    std::istringstream lines(help.output);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        ++options;
        EXPECT_NE(man.output.find(option), std::string::npos) << option << " is not in the manual page";
    }
    EXPECT_GE(options, 7);
}

TEST_F(InstalledDebianPackage, CarriesTheLicencesOfItselfAndOfWhatItHolds) {
    const std::string copyright = read_file(doc() / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    for (const char* part : {"Files: *\nCopyright: 2026 Quorvex launcher developers\nLicense: Expat\n",
                             "\nLicense: Expat\n Permission is hereby granted",
                             "\nLicense: Zlib\n This software is provided 'as-is'",
                             "\nLicense: OFL-1.1\n", "SIL OPEN FONT LICENSE Version 1.1"})
        EXPECT_NE(copyright.find(part), std::string::npos) << part;

    const std::string notices = read_file(doc() / "THIRD-PARTY-NOTICES");
    for (const char* part : {"Upstream-Name: imgui\n", "Upstream-Name: SDL\n", "Upstream-Name: fonts-inter\n",
                             "Upstream-Name: zlib\n", "SIL OPEN FONT LICENSE Version 1.1",
                             "TERMINATION\nThis license becomes null and void"})
        EXPECT_NE(notices.find(part), std::string::npos) << part;
    EXPECT_TRUE(fs::is_regular_file(doc() / "changelog.gz"));

    // The archive, the one-folder form, carries the project's licence and the same notices.
    const fs::path unpacked = fs::path(QUORVEX_PACKAGE_DIR) / "unpacked/share/doc/quorvex-launcher";
    EXPECT_EQ(read_file(unpacked / "LICENSE"), read_file(fs::path(QUORVEX_SOURCE_DIR) / "LICENSE"));
    EXPECT_EQ(read_file(unpacked / "THIRD-PARTY-NOTICES"), notices);
}

// lintian, when the machine has it (the set-up installs it): no error and no warning, and no
// hardening tag even among the pedantic and informational ones.
TEST(DebianPackageLint, LintianFindsNoErrorWarningOrHardeningTag) {
    if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "no lintian";
    fs::path deb;
    for (const auto& e : fs::directory_iterator(QUORVEX_PACKAGE_DIR))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty());
    harness::Launch l;
    l.program = "/usr/bin/lintian";
    l.args = {"--pedantic", "--display-info", "--fail-on", "error,warning", deb.string()};
    l.timeout_seconds = 170;
    auto lint = harness::run(l);
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(lint.output.find("E: "), std::string::npos) << lint.output;
    EXPECT_EQ(lint.output.find("W: "), std::string::npos) << lint.output;
    EXPECT_EQ(lint.output.find("hardening-"), std::string::npos) << lint.output;
}

// ---------------------------------------------------------------- the packages' bytes

std::string whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run_output(const char* program, std::vector<std::string> args) {
    harness::Launch l;
    l.program = program;
    l.args = std::move(args);
    l.env = {{"TZ", "UTC"}, {"LC_ALL", "C"}};
    auto r = harness::run(l);
    EXPECT_EQ(r.status, 0) << program << "\n" << r.output;
    return r.output;
}

fs::path package_in(const fs::path& folder, const std::string& suffix) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().ends_with(suffix)) return e.path();
    ADD_FAILURE() << "no *" << suffix << " in " << folder;
    return {};
}

// One entry of a `tar -tv` listing: "drwxr-xr-x 0/0 0 2026-01-02 03:04 ./usr/".
struct Entry {
    std::string mode, owner, date, name;
};

std::vector<Entry> listing(const std::string& text) {
    std::vector<Entry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Entry e;
        std::string size, day, minute;
        words >> e.mode >> e.owner >> size >> day >> minute >> e.name;
        e.date = day + " " + minute;
        if (!e.name.empty()) entries.push_back(e);
    }
    return entries;
}

std::string epoch_date() {
    const long epoch = std::stol(whole_file(fs::path(QUORVEX_BIN_DIR).parent_path() /
                                                    "packaging" / "source-date-epoch"));
    const time_t t = epoch;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::gmtime(&t));
    return text;
}

// Both packages were made under umask 077 and again by another user under umask 022
// (make_packages.sh): the same bytes, and modes, owners, order and times that depend on
// neither.
TEST(PackageBytes, ModesOwnersOrderAndTimesDependOnNoUmaskOrUser) {
    const fs::path out = QUORVEX_PACKAGE_DIR;
    const std::string when = epoch_date();
    const struct {
        const char* suffix;
        const char* lister;
        std::vector<std::string> args;
        const char* owner;
        std::vector<std::string> programs;
    } packages[] = {
        {"-Linux.tar.gz", "/usr/bin/tar", {"--numeric-owner", "-tvzf"}, "0/0",
         {"quorvex-launcher-0.1-Linux/bin/quorvex-launcher"}},
        {".deb", "/usr/bin/dpkg-deb", {"-c"}, "root/root", {"./usr/lib/quorvex/quorvex-launcher"}},
    };
    for (const auto& p : packages) {
        SCOPED_TRACE(p.suffix);
        const fs::path made = package_in(out, p.suffix);
        const fs::path other = package_in(out / "other", p.suffix);
        EXPECT_TRUE(whole_file(made) == whole_file(other))
            << made << " and " << other << " differ";

        std::vector<std::string> args = p.args;
        args.push_back(made.string());
        const std::vector<Entry> entries = listing(run_output(p.lister, args));
        ASSERT_GT(entries.size(), 20u);
        std::map<std::string, std::string> last_child;  // folder -> name of its last entry
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(e.owner, p.owner);
            EXPECT_EQ(e.date, when);
            const bool program = std::find(p.programs.begin(), p.programs.end(), e.name) != p.programs.end();
            if (e.mode[0] == 'd') EXPECT_EQ(e.mode, "drwxr-xr-x");
            else if (e.mode[0] == 'l') EXPECT_EQ(e.mode, "lrwxrwxrwx");
            else EXPECT_EQ(e.mode, program ? "-rwxr-xr-x" : "-rw-r--r--");
            // Sorted by name within each folder.
            std::string name = e.name;
            if (name.size() > 1 && name.back() == '/') name.pop_back();
            const size_t slash = name.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : name.substr(0, slash);
            const std::string child = name.substr(slash + 1);
            auto [at, first] = last_child.try_emplace(parent, child);
            if (!first) {
                EXPECT_LT(at->second, child) << "out of order in " << parent;
                at->second = child;
            }
        }
    }
}

// Installed-Size counts what the files hold, not the blocks some file system gave them.
TEST(PackageBytes, InstalledSizeIsTheFilesSizes) {
    const fs::path deb = package_in(QUORVEX_PACKAGE_DIR, ".deb");
    const double stated = std::stod(run_output("/usr/bin/dpkg-deb", {"-f", deb.string(), "Installed-Size"}));
    uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QUORVEX_PACKAGE_DIR) / "root"))
        if (e.is_regular_file() && !e.is_symlink()) bytes += e.file_size();
    const double kib = static_cast<double>(bytes) / 1024.0;
    EXPECT_NEAR(stated, kib, kib * 0.05) << stated << " KiB stated for " << kib << " KiB of files";
}

}  // namespace
