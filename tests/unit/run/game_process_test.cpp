// SPDX-License-Identifier: MIT
// Starting and watching the game program, and running a program to read its output.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "base/child_process.h"
#include "run/game_process.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::GameProcess;

namespace {

// Polls until the run has ended; false after ten seconds.
bool wait_until_ended(const GameProcess& game) {
    // A thousand naps of 10 ms make the ten seconds. The state is read once more after the loop,
    // so a run that ends during the last nap still counts as ended.
    for (int i = 0; i < 1000 && game.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !game.running();
}

// The script travels as a single argument after -c, so only the shell started here interprets its
// quotes, semicolons and redirections.
bool start_shell(GameProcess& game, const std::string& script, const fs::path& folder,
                 std::string& error, const fs::path& log = {}) {
    return game.start("/bin/sh", {"-c", script}, folder, error, log);
}

}  // namespace

// An exit status fits in 0 to 255, so -1 cannot be mistaken for one. In the signal cases $$ is the
// shell's own process id: the started program itself dies, not a child of it.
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
        // A successful start must not write to the error text; the marker would show it.
        std::string error = "untouched";
        ASSERT_TRUE(start_shell(game, c.script, tmp.path, error)) << error;
        EXPECT_EQ(error, "untouched");
        ASSERT_TRUE(wait_until_ended(game));
        EXPECT_EQ(game.exit_code(), c.code) << c.script;
    }
}

// A wait that fails (here: for a process that is no child of ours) is no exit status of 0.
TEST(GameProcess, AWaitThatFailsIsNoCleanExit) {
    // A process can wait only for its own children, so waiting for the parent fails at once with
    // ECHILD and no status is delivered.
    EXPECT_EQ(zephr::wait_for_exit(getppid()), -1);
}

TEST(GameProcess, RunsInTheWorkingFolderWithBothStreamsInTheEmptiedLog) {
    TempFolder tmp;
    fs::path log = tmp.path / "logs" / "game.log";
    fs::create_directories(log.parent_path());
    // The old content is far longer than what the run writes, so a log that was opened without
    // being emptied would keep a visible tail.
    std::ofstream(log) << std::string(10000, 'o') << "\nold run\n";

    GameProcess game;
    std::string error;
    // The lines alternate between the two streams. They keep their order only if both streams
    // share one open file; two separate opens would each write from their own offset and overwrite
    // one another.
    ASSERT_TRUE(start_shell(game, "echo out; echo err >&2; echo out2; pwd", tmp.path / "logs",
                            error, log))
        << error;
    ASSERT_TRUE(wait_until_ended(game));
    EXPECT_EQ(read_bytes(log), "out\nerr\nout2\n" + (tmp.path / "logs").string() + "\n");

    // A relative log file is opened inside the working folder.
    ASSERT_TRUE(start_shell(game, "echo second", tmp.path / "logs", error, "game.log"));
    ASSERT_TRUE(wait_until_ended(game));
    // The relative name reached the same file as the full path before, and the first run's text is
    // gone, so each start empties the log.
    EXPECT_EQ(read_bytes(log), "second\n");
}

// The sleep keeps the first run alive while the second start is tried. The final code is 7, not 1,
// so the refused script has not taken the place of the run.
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

// On Linux 2 is ENOENT and 13 is EACCES. A missing program, working folder or log folder all give
// 2, so the message alone does not tell which one was absent; executing a folder gives 13.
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
    // A finished run leaves the code 9 behind, so a failed start that reset the code would show in
    // the loop.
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

// While a run is going, exit_code() still answers for the one before it. A caller has to see
// running() turn false before taking the code as that of the latest start.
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
        // The object goes out of scope while the script sleeps. The temporary folder is declared
        // outside this block because the script still writes into it afterwards.
        GameProcess game;
        std::string error;
        ASSERT_TRUE(start_shell(game, "sleep 0.3; echo done > finished", tmp.path, error));
    }
    fs::path finished = tmp.path / "finished";
    // Waits up to five seconds for the content, not just for the file: the shell creates the file
    // before echo writes to it.
    for (int i = 0; i < 500 && read_bytes(finished) != "done\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_bytes(finished), "done\n");
}

TEST(GameProcess, EndOfARunWakesTheEventQueue) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    // Clears whatever is already queued, so the user event seen below must come from this run.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    TempFolder tmp;
    GameProcess game;
    std::string error;
    ASSERT_TRUE(start_shell(game, "exit 4", tmp.path, error));
    SDL_Event event;
    bool woken = false;
    // Events of other types are skipped. The ten seconds apply to each wait, and a timeout ends
    // the loop with woken still false.
    while (!woken && SDL_WaitEventTimeout(&event, 10000))
        woken = event.type == SDL_EVENT_USER;
    EXPECT_TRUE(woken);
    EXPECT_FALSE(game.running());  // the state is published before the wake-up
    EXPECT_EQ(game.exit_code(), 4);
    SDL_Quit();
}

// ---------------------------------------------------------------------------- output

namespace {

// Generous bounds for the tests that are about something else.
constexpr zephr::OutputLimits kRoomy = {20000, size_t{1} << 20};

// Runs the query on a thread of its own and waits for it until `deadline`; no value when it
// has not returned by then (the thread is left behind, so a hang fails here, not by timeout).
std::optional<std::string> read_within(std::chrono::milliseconds deadline, const fs::path& program,
                                       const std::vector<std::string>& args,
                                       zephr::OutputLimits limits) {
    // The promise is shared with the thread, which may finish after this function has given up.
    // The lambda copies the program, arguments and limits too, so nothing it uses lives on this
    // stack.
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> done = result->get_future();
    std::thread([=] { result->set_value(zephr::run_and_read_output(program, args, limits)); }).detach();
    if (done.wait_for(deadline) != std::future_status::ready) return std::nullopt;
    return done.get();
}

// Whether the process has ended (reaped, or a zombie its new parent has not reaped yet),
// waiting up to two seconds.
bool gone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        // Signal 0 delivers nothing and only checks that the process exists. Any failure other
        // than ESRCH, such as a lack of permission, does not mean it has ended.
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        const std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
        // The line reads like "812 (sleep) Z 1", with the state two characters after the closing
        // parenthesis. The name may itself contain parentheses, so the last one is searched for.
        const size_t paren = stat.rfind(')');
        if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(RunAndReadOutput, PassesArgumentsVerbatimWithoutAShell) {
    TempFolder tmp;
    fs::path folder = tmp.path / "it's a $HOME \"dir\" `x`";
    fs::create_directories(folder);
    fs::path program = folder / "print args $(touch pwned)";
    // Each argument is printed in brackets on its own line, so an empty one still shows as "[]".
    // The line for stderr is absent from the expected text: only standard output is read.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                              "echo 'to stderr' >&2\n";
    // Without the execute permission the script could not be started as a program.
    fs::permissions(program, fs::perms::owner_all);

    std::vector<std::string> args = {"--list-features", "", "a b", "it's", "$(touch pwned)",
                                     "; touch pwned", "\"q\""};
    std::string expected;
    for (const std::string& a : args) expected += "[" + a + "]\n";
    EXPECT_EQ(zephr::run_and_read_output(program, args, kRoomy), expected);
    // Had a shell expanded the folder, the program name or an argument, touch would have left this
    // file in the working folder.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(RunAndReadOutput, ReadsLongOutputWhole) {
    std::string out = zephr::run_and_read_output("/bin/sh", {"-c", "seq 1 100000"}, kRoomy);
    // Digits and line breaks add up to 9*2 + 90*3 + 900*4 + 9000*5 + 90000*6 + 7 = 588895. That is
    // more than a Linux pipe holds by default, so the output must be read while the program is
    // still writing.
    EXPECT_EQ(out.size(), 588895u);
    EXPECT_EQ(out.substr(out.size() - 7), "100000\n");
}

// Neither a non-zero status nor a signal discards the output. An empty result is therefore
// ambiguous: the program may not have started, or may have run and written nothing.
TEST(RunAndReadOutput, FailuresGiveWhatWasWrittenOrNothing) {
    EXPECT_EQ(zephr::run_and_read_output("/no/such/program", {"--list-features"}, kRoomy), "");
    EXPECT_EQ(zephr::run_and_read_output("/bin/sh", {"-c", "echo partial; kill -KILL $$"}, kRoomy),
              "partial\n");
    EXPECT_EQ(zephr::run_and_read_output("/bin/sh", {"-c", "echo listed; exit 3"}, kRoomy), "listed\n");
    EXPECT_EQ(zephr::run_and_read_output("/bin/sh", {"-c", "exit 3"}, kRoomy), "");
}

TEST(RunAndReadOutput, OutputUpToTheCapIsKeptAndMoreGivesNothing) {
    // The time limit of 20 seconds is longer than the 10 seconds allowed below, so the scripts
    // that do not end by themselves must be stopped by the size cap. The cap is inclusive: 100000
    // bytes are kept, while 100001 give nothing instead of a shortened text.
    const zephr::OutputLimits limits = {20000, 100000};
    struct Case {
        const char* script;
        size_t size;
    } cases[] = {
        {"head -c 100000 /dev/zero", 100000},
        {"head -c 100001 /dev/zero", 0},
        {"yes", 0},                                // never stops writing
        {"head -c 200000 /dev/zero; sleep 30", 0},  // over the cap, then stays
    };
    for (const Case& c : cases) {
        std::optional<std::string> out = read_within(std::chrono::seconds(10), "/bin/sh", {"-c", c.script}, limits);
        ASSERT_TRUE(out.has_value()) << c.script << " was not ended";
        EXPECT_EQ(out->size(), c.size) << c.script;
    }
}

// A program that ends gives what it wrote at once, though something it started still holds
// its output; that is its own and is left running.
TEST(RunAndReadOutput, AProgramThatEndsGivesItsOutputThoughItsChildHoldsIt) {
    TempFolder tmp;
    const std::string pid_file = (tmp.path / "pid").string();
    // At 60 seconds the time limit lies beyond the 30 second deadline, so the result has to come
    // from the end of the shell itself.
    const zephr::OutputLimits limits = {60000, size_t{1} << 20};
    std::optional<std::string> out = read_within(
        std::chrono::seconds(30), "/bin/sh", {"-c", "sleep 30 & echo $! > '" + pid_file + "'; echo listed"}, limits);
    ASSERT_TRUE(out.has_value()) << "waited for the child";
    EXPECT_EQ(*out, "listed\n");
    // The sleep is left running by design, so the test ends it here.
    if (fs::exists(pid_file)) kill(std::stoi(read_bytes(pid_file)), SIGKILL);
}

TEST(RunAndReadOutput, ProgramsThatOutstayTheTimeLimitAreEndedWithWhatTheyStarted) {
    TempFolder tmp;
    const std::string pid_file = (tmp.path / "pid").string();
    // The limit is 300 ms. The bound of three seconds below leaves room for a slow machine but is
    // far below the 30 seconds the scripts would sleep.
    const zephr::OutputLimits limits = {300, size_t{1} << 20};
    const char* scripts[] = {
        "sleep 30",                                  // says nothing
        "echo listed; sleep 30",                     // says something, then stays
        "echo listed; exec >&-; sleep 30",           // closes its output but does not end
        "(exec >&-; sleep 30) & echo $! > PID; sleep 30",  // ends nothing; a child without the pipe
    };
    for (std::string script : scripts) {
        // Only the last script writes this file. Removing it first ties the check at the end of
        // the loop to the script that has just run.
        fs::remove(pid_file);
        if (size_t at = script.find("PID"); at != std::string::npos) script.replace(at, 3, "'" + pid_file + "'");
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::string> out = read_within(std::chrono::seconds(10), "/bin/sh", {"-c", script}, limits);
        ASSERT_TRUE(out.has_value()) << script << " was not ended";
        // Unlike a program that ends or is killed by its own doing, one stopped by the time limit
        // gives nothing, even if "listed" was already written.
        EXPECT_EQ(*out, "") << script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << script;
        if (fs::exists(pid_file)) {
            // This child has closed its output, so closing the pipe would not end it; it has to be
            // ended along with the shell.
            const pid_t child = std::stoi(read_bytes(pid_file));
            EXPECT_TRUE(gone(child)) << script << ": its child " << child << " still runs";
        }
    }
}
