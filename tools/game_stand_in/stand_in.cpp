// SPDX-License-Identifier: MIT
// quorvex_app, the stand-in: a test and demo double for the game program, not the game. It
// answers the launcher's feature query and, when "played", reports what it was given, touches
// the save file and settings.ini the way the game would, and ends as the environment asks.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "settings/ini.h"

namespace {

// Plays one of two roles, chosen in main: it prints a feature list, or it goes through the motions
// of one run of the game. A run checks that the ROM path opens, then loads, reports, changes and
// saves the settings file, updates the save file, and last calls end_as_asked, which does not
// return. Environment variables pick the failures, delays and extra edits a test wants. Both files
// are written before the wait begins, so a test that holds the run there can already look at them.
const char kUsage[] =
    "quorvex_app - stand-in for the game program (a test double; it plays nothing)\n"
    "\n"
    "  quorvex_app --list-features\n"
    "  quorvex_app --rom PATH --eeprom PATH --settings PATH [--fullscreen] [--mute]\n"
    "\n"
    "Play mode prints its arguments and the features and binding sections of the settings\n"
    "file, counts its runs in the save file and in settings.ini (section stand_in, key runs),\n"
    "keeping every other line, and exits with status 0. A ROM path that cannot be opened ends\n"
    "it with status 2, a wrong command line with status 64.\n"
    "\n"
    "--list-features prints a list of the kind the game prints (one feature per line: id,\n"
    "group, flags, title, description and optional choices, separated by tabs) and exits\n"
    "with status 0.\n"
    "\n"
    "Environment, read by --list-features:\n"
    "  QUORVEX_STAND_IN_LIST_FILE=PATH  print the bytes of this file instead of the built-in\n"
    "                                   list (nothing when it cannot be read)\n"
    "  QUORVEX_STAND_IN_LIST=empty      print nothing\n"
    "  QUORVEX_STAND_IN_LIST=fail       print nothing and exit with status 1\n"
    "  QUORVEX_STAND_IN_LIST=hang       print the list, then never end (output kept open)\n"
    "\n"
    "Environment, read in play mode:\n"
    "  QUORVEX_STAND_IN_SET=S.K=V;...   also set key K of section S to V in settings.ini\n"
    "  QUORVEX_STAND_IN_WAIT_MS=N       wait N milliseconds before ending\n"
    "  QUORVEX_STAND_IN_WAIT_FILE=PATH  then wait until PATH exists (at most two minutes)\n"
    "  QUORVEX_STAND_IN_EXIT=N          exit with status N\n"
    "  QUORVEX_STAND_IN_SIGNAL=KILL|TERM end by that signal instead of exiting\n";

// id, group, flags (2 enhanced, 4 exclusive, 8 locked), title, description[, choices].
const char kFeatures[] =
    "# quorvex_app stand-in feature list\n"
    "widescreen\tDisplay\t2\tWidescreen stages\tDraws the stages edge to edge on wide screens.\n"
    "scanlines\tDisplay\t0\tScanlines\tImitates the lines of an arcade monitor.\tOff|Light|Strong\n"
    "no_flicker\tDisplay\t2\tNo sprite flicker\tShows every sprite in every frame.\n"
    "smooth_scale\tDisplay\t0\tSmooth scaling\tBlends pixels when the picture is enlarged.\n"
    "input_delay\tGameplay\t2\tLess input delay\tReads the controls one frame later in the frame.\n"
    "bug_fixes\tGameplay\t18\tFix known bugs\tMends the throw and timer bugs of the arcade version.\n"
    "boss_select\tGameplay\t8\tPlay as the bosses\tUnlocked by finishing arcade mode.\n"
    "difficulty\tGameplay\t0\tDifficulty\t\tNormal|Hard|Hardest\n"
    "hitboxes\tTraining\t4\tShow hitboxes\tDraws the boxes that hit and get hit.\n"
    "frame_data\tTraining\t6\tShow frame data\tPrints start-up and recovery of every move.\n"
    "input_view\tTraining\t4\tShow inputs\tLists the last inputs of both players.\n"
    "dummy_block\tTraining\t2\tDummy blocks\tThe training dummy blocks after the first hit.\tNever|After first hit|Always\n"
    "fast_menus\tExtras\t6\tFaster menus\tShorter waits between screens.\tOff|Short|None\n"
    "arranged_music\tExtras\t4\tArranged music\tPlays the home version's soundtrack.\n"
    "version\t1\tstand-in\n";

// Sections that report_settings prints; keys of other sections are skipped in silence, and that
// includes the run count kept in stand_in.
const char* const kSections[] = {"features", "keyboard1", "keyboard2", "gamepad1", "gamepad2"};

// A file that cannot be opened reads as an empty string. Both callers build on that: the save file
// then starts from zeros, and the list file prints nothing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void report_settings(const zephr::Ini& settings) {
    settings.each_key([](std::string_view section, std::string_view key, std::string_view value) {
        for (const char* wanted : kSections)
            if (section == wanted)
                std::fprintf(stderr, "settings: %s.%.*s=%.*s\n", wanted, int(key.size()),
                             key.data(), int(value.size()), value.data());
    });
}

// QUORVEX_STAND_IN_SET, "section.key=value" entries separated by ";", as the game's own key
// menu changes the bindings while it plays.
void set_as_asked(zephr::Ini& settings) {
    const char* asked = std::getenv("QUORVEX_STAND_IN_SET");
    std::string_view rest = asked ? asked : "";
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        // An entry shorter than the rest was ended by a ';', which is stepped over; otherwise it
        // was the last one and the empty view ends the loop.
        rest = entry.size() < rest.size() ? rest.substr(entry.size() + 1) : std::string_view{};
        // The first dot and the first '=' split the entry, so a value may hold more of either.
        // With "keyboard1.up=87" dot is 9 and eq is 12, which gives section keyboard1, key up (two
        // characters from 10) and value 87. An entry such as "a=b.c", whose dot comes after the
        // '=', is passed over without a message.
        const size_t dot = entry.find('.'), eq = entry.find('=');
        if (dot == std::string_view::npos || eq == std::string_view::npos || eq < dot) continue;
        settings.set(entry.substr(0, dot), entry.substr(dot + 1, eq - dot - 1), entry.substr(eq + 1));
        std::printf("settings.ini: set %.*s\n", int(entry.size()), entry.data());
    }
}

// Counts runs in [stand_in] runs=N, changing only that line (or adding it), as the game
// changes its own settings.
void count_run_in_settings(zephr::Ini& settings) {
    const int runs = std::atoi(settings.get("stand_in", "runs").c_str()) + 1;
    settings.set("stand_in", "runs", std::to_string(runs));
    set_as_asked(settings);
    settings.save();
    std::printf("settings.ini: stand_in.runs=%d\n", runs);
}

// The save file: 128 bytes whose first one counts the runs.
void count_run_in_save(const std::string& path) {
    std::string data = read_file(path);
    // Brings the data to 128 bytes whatever was read: a missing or short file is filled up with
    // zeros, a longer one is cut.
    data.resize(128, '\0');
    // The count is one unsigned byte, so run 255 is followed by 0.
    data[0] = static_cast<char>(static_cast<unsigned char>(data[0]) + 1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    std::printf("save file: %s, run %d%s\n", path.c_str(), static_cast<unsigned char>(data[0]),
                out ? "" : " (could not write)");
}

// Works in a fixed order: flush, timed wait, wait for the file, signal, exit status. The file is
// looked for every 50 ms, 2400 times at most, which makes the 120 seconds promised in the usage
// text. With both a signal and a status asked for, KILL or TERM wins.
[[noreturn]] void end_as_asked() {
    // Death by a signal drops what stdio still buffers, and a test may want to read the output
    // during the wait.
    std::fflush(nullptr);
    if (const char* ms = std::getenv("QUORVEX_STAND_IN_WAIT_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
    // Bounded, so that a test that never releases it leaves nothing running for long.
    if (const char* file = std::getenv("QUORVEX_STAND_IN_WAIT_FILE"))
        for (int i = 0; i < 2400 && access(file, F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (const char* sig = std::getenv("QUORVEX_STAND_IN_SIGNAL")) {
        if (std::strcmp(sig, "KILL") == 0) std::raise(SIGKILL);
        if (std::strcmp(sig, "TERM") == 0) {
            // A process can inherit an ignored SIGTERM from its parent, and raise() would then
            // have no effect. SIGKILL cannot be ignored and needs no such step.
            std::signal(SIGTERM, SIG_DFL);
            std::raise(SIGTERM);
        }
    }
    // Reached as well when the signal name is neither KILL nor TERM. The parent sees the low eight
    // bits of the status, so 256 arrives as 0.
    const char* code = std::getenv("QUORVEX_STAND_IN_EXIT");
    std::exit(code ? std::atoi(code) : 0);
}

// The order of the checks matters: "fail" leaves before anything reaches stdout, "empty" skips the
// list even when a list file is named, and "hang" differs from a normal listing only after the
// list is out.
int list_features() {
    const char* mode = std::getenv("QUORVEX_STAND_IN_LIST");
    const std::string how = mode ? mode : "";
    if (how == "fail") {
        std::fputs("quorvex_app: cannot list the features\n", stderr);
        return 1;
    }
    if (how != "empty") {
        if (const char* file = std::getenv("QUORVEX_STAND_IN_LIST_FILE")) {
            const std::string list = read_file(file);
            std::fwrite(list.data(), 1, list.size(), stdout);
        } else {
            std::fputs(kFeatures, stdout);
        }
    }
    // Needed for "hang", which does not get to the flush at exit: its reader receives the list but
    // no end of file.
    std::fflush(stdout);
    if (how == "hang")
        for (;;) pause();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // keeps both streams in order in a shared log
    if (argc == 2 && std::strcmp(argv[1], "--list-features") == 0) return list_features();

    std::string rom, eeprom, settings;
    bool fullscreen = false, mute = false, have_rom = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last falls through to the unknown-argument
        // branch. Otherwise the next argument is taken as the value, even if it starts with
        // dashes.
        bool has_value = i + 1 < argc;
        if (a == "--rom" && has_value) {
            rom = argv[++i];
            have_rom = true;
        } else if (a == "--eeprom" && has_value) {
            eeprom = argv[++i];
        } else if (a == "--settings" && has_value) {
            settings = argv[++i];
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--mute") {
            mute = true;
        } else {
            std::fprintf(stderr, "quorvex_app: unknown argument \"%s\"\n\n%s", a.c_str(), kUsage);
            return 64;
        }
    }
    // Asks whether --rom was given, not whether its value is empty: an empty path passes here and
    // ends with status 2 below.
    if (!have_rom) {
        std::fputs(kUsage, stderr);
        return 64;
    }

    std::printf("quorvex_app stand-in: rom=\"%s\" eeprom=\"%s\" settings=\"%s\" fullscreen=%s "
                "mute=%s\n",
                rom.c_str(), eeprom.c_str(), settings.c_str(), fullscreen ? "on" : "off",
                mute ? "on" : "off");
    FILE* probe = rom.empty() ? nullptr : std::fopen(rom.c_str(), "r");
    if (!probe) {
        std::fprintf(stderr, "quorvex_app: no ROM set at \"%s\"\n", rom.c_str());
        return 2;
    }
    std::fclose(probe);

    if (!settings.empty()) {
        zephr::Ini ini(settings);
        ini.load();
        // Comes before the counting, so the log shows the settings as they were passed in, without
        // this run's changes.
        report_settings(ini);
        count_run_in_settings(ini);
    }
    if (!eeprom.empty()) count_run_in_save(eeprom);
    end_as_asked();
}
