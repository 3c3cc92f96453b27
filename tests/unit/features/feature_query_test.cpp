// SPDX-License-Identifier: MIT
// Asking the game program for its features, against the stand-in: found or not, its list, a
// list of the test's choosing, and a program that prints nothing, fails or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "features/feature_query.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::FeatureInfo;

namespace {

const fs::path kStandIn = fs::path(QUORVEX_BIN_DIR) / "quorvex_app";

struct Query {
    std::vector<FeatureInfo> features;
    std::string error;
};

// The query on a thread of its own, waited for until `deadline`; no value when it has not
// returned by then.
std::optional<Query> query_within(std::chrono::milliseconds deadline, const fs::path& program) {
    auto result = std::make_shared<std::promise<Query>>();
    std::future<Query> done = result->get_future();
    std::thread([=] {
        Query q;
        zephr::query_feature_list(program, "missing", q.features, q.error);
        result->set_value(std::move(q));
    }).detach();
    if (done.wait_for(deadline) != std::future_status::ready) return std::nullopt;
    return done.get();
}

// Sets an environment variable for the stand-in for the life of the object.
struct StandInEnv {
    const char* name;
    StandInEnv(const char* n, const std::string& value) : name(n) { setenv(name, value.c_str(), 1); }
    ~StandInEnv() { unsetenv(name); }
};

}  // namespace

TEST(QueryFeatureList, NoProgramIsAnErrorWithoutAList) {
    TempFolder tmp;
    std::vector<FeatureInfo> features = {FeatureInfo{}};
    std::string error = "old";
    zephr::query_feature_list(tmp.path / "quorvex_app", "The game program wasn't found in X.", features,
                              error);
    EXPECT_TRUE(features.empty());
    EXPECT_EQ(error, "The game program wasn't found in X.");
}

TEST(QueryFeatureList, TheStandInsOwnListInItsOrder) {
    const std::optional<Query> q = query_within(std::chrono::seconds(20), kStandIn);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->error, "");
    ASSERT_EQ(q->features.size(), 14u);
    EXPECT_EQ(q->features[0].id, "widescreen");
    EXPECT_EQ(q->features[1].choices, (std::vector<std::string>{"Off", "Light", "Strong"}));
    EXPECT_EQ(q->features[13].id, "arranged_music");
}

// A path that a shell would read as several words, a variable and a command.
TEST(QueryFeatureList, ThePathIsNeverReadByAShell) {
    TempFolder tmp;
    const fs::path folder = tmp.path / "it's a \"game\" $HOME `touch pwned` $(touch pwned)";
    fs::create_directories(folder);
    fs::copy_file(kStandIn, folder / "quorvex_app");
    const std::optional<Query> q = query_within(std::chrono::seconds(20), folder / "quorvex_app");
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->features.size(), 14u);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(QueryFeatureList, AGivenListIsParsedLineByLine) {
    TempFolder tmp;
    write_bytes(tmp.path / "list", "a\tG\t2\tA\tThe a.\r\nbad line\n=\tG\t0\tT\tD\nb\tG\t4\tB\t\tX||Y");
    StandInEnv file("QUORVEX_STAND_IN_LIST_FILE", (tmp.path / "list").string());
    const std::optional<Query> q = query_within(std::chrono::seconds(20), kStandIn);
    ASSERT_TRUE(q.has_value());
    ASSERT_EQ(q->features.size(), 2u);
    EXPECT_EQ(q->features[0].description, "The a.");
    EXPECT_EQ(q->features[1].choices, (std::vector<std::string>{"X", "", "Y"}));
}

// Nothing usable, an error, or a hang: no list and no message; the hang is ended at the
// time limit.
TEST(QueryFeatureList, NothingFailureAndHangGiveAnEmptyListWithoutAMessage) {
    for (const char* mode : {"empty", "fail", "hang"}) {
        StandInEnv how("QUORVEX_STAND_IN_LIST", mode);
        const auto start = std::chrono::steady_clock::now();
        const std::optional<Query> q = query_within(std::chrono::seconds(20), kStandIn);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(q.has_value()) << mode << ": the query did not end";
        EXPECT_TRUE(q->features.empty()) << mode;
        EXPECT_EQ(q->error, "") << mode;
        EXPECT_LT(took, std::chrono::milliseconds(zephr::kFeatureQueryLimits.time_limit_ms + 2000)) << mode;
    }
}

// The program prints its list and ends, but a child it started keeps the output open: the
// list is read once the program has ended, not lost at the time limit. The child ends when
// released or when the test's folder goes, and keeps off the test's own error output, which
// the test runner reads to its end.
TEST(QueryFeatureList, AListIsReadOnceTheProgramEndsThoughItsChildHoldsTheOutput) {
    TempFolder tmp;
    const fs::path program = tmp.path / "quorvex_app";
    const fs::path release = tmp.path / "release";
    write_bytes(program, "#!/bin/sh\n"
                         "printf 'a\\tG\\t0\\tA\\tThe a.\\n'\n"
                         "( i=0; while [ -d '" + tmp.path.string() + "' ] && [ ! -e '" + release.string() +
                         "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done ) 2>/dev/null &\n"
                         "exit 0\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::optional<Query> q = query_within(std::chrono::seconds(20), program);
    write_bytes(release, "");
    ASSERT_TRUE(q.has_value());
    ASSERT_EQ(q->features.size(), 1u);
    EXPECT_EQ(q->features[0].description, "The a.");
}
