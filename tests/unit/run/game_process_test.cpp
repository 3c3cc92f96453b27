// Starting and watching the game program, and running a program to read its output.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "run/game_process.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::GameProcess;

namespace {

// Polls until the run has ended; false after ten seconds.
bool wait_until_ended(const GameProcess& game) {
    for (int i = 0; i < 1000 && game.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !game.running();
}

bool start_shell(GameProcess& game, const std::string& script, const fs::path& folder,
                 std::string& error, const fs::path& log = {}) {
    return game.start("/bin/sh", {"-c", script}, folder, error, log);
}

}  // namespace

TEST(GameProcess, ExitCodeIsTheStatusOrMinusOneAfterASignal) {
    struct Case {
        const char* script;
        int32_t code;
    } cases[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255},
        {"kill -KILL $$", -1}, {"kill -TERM $$", -1}, {"kill -SEGV $$", -1},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        GameProcess game;
        std::string error = "untouched";
        ASSERT_TRUE(start_shell(game, c.script, tmp.path, error)) << error;
        EXPECT_EQ(error, "untouched");
        ASSERT_TRUE(wait_until_ended(game));
        EXPECT_EQ(game.exit_code(), c.code) << c.script;
    }
}

TEST(GameProcess, RunsInTheWorkingFolderWithBothStreamsInTheEmptiedLog) {
    TempFolder tmp;
    fs::path log = tmp.path / "logs" / "game.log";
    fs::create_directories(log.parent_path());
    std::ofstream(log) << std::string(10000, 'o') << "\nold run\n";

    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "echo out; echo err >&2; echo out2; pwd", tmp.path / "logs",
                            error, log))
        << error;
    ASSERT_TRUE(wait_until_ended(game));
    EXPECT_EQ(read_bytes(log), "out\nerr\nout2\n" + (tmp.path / "logs").string() + "\n");

    // A relative log file is opened inside the working folder.
    ASSERT_TRUE(start_shell(game, "echo second", tmp.path / "logs", error, "game.log"));
    ASSERT_TRUE(wait_until_ended(game));
    EXPECT_EQ(read_bytes(log), "second\n");
}

TEST(GameProcess, StartWhileRunningIsRefusedAndLeavesTheRunAlone) {
    TempFolder tmp;
    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "sleep 0.4; exit 7", tmp.path, error));
    EXPECT_TRUE(game.running());
    error = "old text";
    EXPECT_FALSE(start_shell(game, "exit 1", tmp.path, error));
    EXPECT_EQ(error, "The game is already running.");
    EXPECT_TRUE(game.running());
    ASSERT_TRUE(wait_until_ended(game));
    EXPECT_EQ(game.exit_code(), 7);
}

TEST(GameProcess, FailedSpawnsReportTheErrorNumberAndChangeNothing) {
    TempFolder tmp;
    struct Case {
        fs::path program;
        fs::path folder;
        fs::path log;
        const char* error;
    } cases[] = {
        {tmp.path / "no_such_game", tmp.path, {}, "The game could not be started (2)."},
        {"/bin/sh", tmp.path / "no_such_folder", {}, "The game could not be started (2)."},
        {"/bin/sh", tmp.path, tmp.path / "no_logs" / "game.log",
         "The game could not be started (2)."},
        {tmp.path, tmp.path, {}, "The game could not be started (13)."},  // a folder
    };
    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "exit 9", tmp.path, error));
    ASSERT_TRUE(wait_until_ended(game));
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(game.start(c.program, {"-c", "exit 0"}, c.folder, error, c.log));
        EXPECT_EQ(error, c.error) << c.program << " in " << c.folder;
        EXPECT_FALSE(game.running());
        EXPECT_EQ(game.exit_code(), 9);
    }
}

TEST(GameProcess, NextStartKeepsTheOldCodeUntilTheNewRunEnds) {
    TempFolder tmp;
    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "exit 3", tmp.path, error));
    ASSERT_TRUE(wait_until_ended(game));
    ASSERT_TRUE(start_shell(game, "sleep 0.3; exit 5", tmp.path, error));
    EXPECT_TRUE(game.running());
    EXPECT_EQ(game.exit_code(), 3);
    ASSERT_TRUE(wait_until_ended(game));
    EXPECT_EQ(game.exit_code(), 5);
}

TEST(GameProcess, DestroyingItLeavesTheGameRunning) {
    TempFolder tmp;
    {
        GameProcess game;
        std::string error;
        ASSERT_TRUE(start_shell(game, "sleep 0.3; echo done > finished", tmp.path, error));
    }
    fs::path finished = tmp.path / "finished";
    for (int i = 0; i < 500 && read_bytes(finished) != "done\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_bytes(finished), "done\n");
}

TEST(GameProcess, EndOfARunWakesTheEventQueue) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    TempFolder tmp;
    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "exit 4", tmp.path, error));
    SDL_Event event;
    bool woken = false;
    while (!woken && SDL_WaitEventTimeout(&event, 10000))
        woken = event.type == SDL_EVENT_USER;
    EXPECT_TRUE(woken);
    EXPECT_FALSE(game.running());  // the state is published before the wake-up
    EXPECT_EQ(game.exit_code(), 4);
    SDL_Quit();
}

// ---------------------------------------------------------------------------- output

TEST(RunAndReadOutput, PassesArgumentsVerbatimWithoutAShell) {
    TempFolder tmp;
    fs::path folder = tmp.path / "it's a $HOME \"dir\" `x`";
    fs::create_directories(folder);
    fs::path program = folder / "print args $(touch pwned)";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                              "echo 'to stderr' >&2\n";
    fs::permissions(program, fs::perms::owner_all);

    std::vector<std::string> args = {"--list-features", "", "a b", "it's", "$(touch pwned)",
                                     "; touch pwned", "\"q\""};
    std::string expected;
    for (const std::string& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(zephr::run_and_read_output(program, args), expected);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(RunAndReadOutput, ReadsLongOutputWhole) {
    std::string out = zephr::run_and_read_output("/bin/sh", {"-c", "seq 1 100000"});
    EXPECT_EQ(out.size(), 588895u);
    EXPECT_EQ(out.substr(out.size() - 7), "100000\n");
}

TEST(RunAndReadOutput, FailuresGiveWhatWasWrittenOrNothing) {
    EXPECT_EQ(zephr::run_and_read_output("/no/such/program", {"--list-features"}), "");
    EXPECT_EQ(zephr::run_and_read_output("/bin/sh", {"-c", "echo partial; kill -KILL $$"}),
              "partial\n");
    EXPECT_EQ(zephr::run_and_read_output("/bin/sh", {"-c", "exit 3"}), "");
}
