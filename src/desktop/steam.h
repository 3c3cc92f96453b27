// SPDX-License-Identifier: MIT
// Adding the game and the launcher to the Steam library: the two desktop entries handed to
// SteamOS's steamos-add-to-steam when it is installed, else to the Steam client as a
// steam://addnonsteamgame/ link. Every command is waited for only up to a time limit and
// never killed: `steam <link>` starts the client when it is not running and returns only
// when the user quits it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zephr {

// Whether `name` exists in a folder of PATH ("/usr/bin:/bin" when PATH is unset; nothing
// when it is empty). Existence is enough; execute permission is the exec's to judge.
bool program_in_path(const char* name);

// Whether steam or steamos-add-to-steam is in PATH. Searched on the first call only: a Steam
// installed while the launcher runs shows after a restart.
bool steam_available();

// Starts args[0] (searched in PATH) with `args`, with the launcher's streams and
// environment, and waits for it. The exit status; 127 when it could not be executed; -1
// when it was ended by a signal, the fork or the wait failed, or it was still running after
// `time_limit_ms` (a negative limit waits for ever). A command past its limit is left
// running and reaped in the background.
int run_and_wait(const std::vector<std::string>& args, int time_limit_ms = -1);

// Creates `path` empty without following a symbolic link, waiting on a FIFO or emptying a
// file another user owns. Failures are the caller's to ignore.
bool create_steam_marker(const std::filesystem::path& path);

struct SteamOptions {
    int time_limit_ms = 15000;  // per command
    std::filesystem::path marker = "/tmp/addnonsteamgamefile";
};

// 15 s, or a shorter limit in milliseconds from QUORVEX_STEAM_TIME_LIMIT_MS (for tests that
// must see a command run past it without waiting that long).
int steam_time_limit_ms();

// Hands one desktop entry file to Steam; true when Steam took it.
bool add_shortcut_to_steam(const std::filesystem::path& entry, const SteamOptions& options = {});

// Writes both entries and hands them to Steam, the launcher's only after the game's was
// taken. Replaces `message` with the sentence the user reads; true on full success.
bool add_to_steam(std::string& message, const SteamOptions& options = {});

}  // namespace zephr
