// The launcher as a user gets it: unpacked from the .tar.gz that `make package` writes, copied
// to a folder of its own, and run with the build and the per-user dependency cache out of reach.
#include <gtest/gtest.h>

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
    auto packaged = run_packaged({"--screenshot", (dir / "packaged").string()});
    ASSERT_EQ(packaged.status, 0) << packaged.output;
    // The build's launcher copied to a folder as deep, so both look around them alike.
    auto built = run_at(launcher_copy(dir / "build-copy" / "bin"), {"--screenshot", (dir / "built").string()},
                        dir / "home-built");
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

}  // namespace
