// SPDX-License-Identifier: MIT
#include "desktop/steam.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/child_process.h"
#include "base/regular_file.h"
#include "desktop/desktop_entries.h"
#include "desktop/desktop_entry.h"

namespace zephr {
namespace fs = std::filesystem;

bool program_in_path(const char* name) {
    const char* env = std::getenv("PATH");
    const std::string_view search = env ? env : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string_view::npos) end = search.size();
        if (end > start) {
            if (any_file_at(fs::path(search.substr(start, end - start)) / name)) return true;
        }
        start = end + 1;
    }
    return false;
}

bool steam_available() {
    static const bool found = program_in_path("steam") || program_in_path("steamos-add-to-steam");
    return found;
}

int run_and_wait(const std::vector<std::string>& args, int time_limit_ms) {
    if (args.empty()) return -1;
    // Everything the child needs exists before the fork: between fork and exec it may only
    // call what is safe in a copy of a process with other threads.
    const std::vector<char*> argv = exec_argv(args);

    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (time_limit_ms < 0) return wait_for_exit(pid);

    // Polled rather than blocked on, so the limit holds whatever the command does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(time_limit_ms);
    int status = -1;
    if (reap_by(pid, deadline, &status)) return status;
    // Past the limit: likely the Steam client itself, which is the user's to quit. It is
    // reaped whenever it ends, so it never lingers as a zombie.
    std::thread([pid] { wait_for_exit(pid); }).detach();
    return -1;
}

bool create_steam_marker(const fs::path& path) {
    // The folder is everyone's: never follow a link planted there, never block on a FIFO,
    // and empty the file only when it is this user's own regular file.
    const int fd = open_for_writing(path.c_str(), kWriteCreate | kWriteOwnOnly | kWriteEmptied, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int steam_time_limit_ms() {
    constexpr int kLimit = 15000;
    const char* env = std::getenv("QUORVEX_STEAM_TIME_LIMIT_MS");
    if (!env || !*env) return kLimit;
    int value = 0;
    for (const char* p = env; *p; ++p) {
        if (*p < '0' || *p > '9' || value >= kLimit) return kLimit;
        value = value * 10 + (*p - '0');
    }
    return value > 0 && value < kLimit ? value : kLimit;
}

bool add_shortcut_to_steam(const fs::path& entry, const SteamOptions& options) {
    if (program_in_path("steamos-add-to-steam"))
        return run_and_wait({"steamos-add-to-steam", entry.native()}, options.time_limit_ms) == 0;
    create_steam_marker(options.marker);  // what comes of it is Steam's concern
    return run_and_wait({"steam", steam_link(entry.native())}, options.time_limit_ms) == 0;
}

bool add_to_steam(std::string& message, const SteamOptions& options) {
    const DesktopEntries entries = install_desktop_entries(message);
    if (!entries.ok) return false;
    if (add_shortcut_to_steam(entries.game_entry, options) &&
        add_shortcut_to_steam(entries.launcher_entry, options)) {
        message = "Added \"Quorvex\" and \"Quorvex Launcher\" to Steam (Library, Non-Steam). "
                  "If you move this file, add them again.";
        return true;
    }
    message = "Steam didn't take the shortcuts. Is Steam running? You can add " +
              last_path_component(entries.launcher) +
              " with Steam's \"Add a Non-Steam Game\" instead (launch option --play to skip the launcher).";
    return false;
}

}  // namespace zephr
