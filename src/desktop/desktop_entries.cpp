// SPDX-License-Identifier: MIT
#include "desktop/desktop_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "desktop/desktop_entry.h"
#include "settings/regular_file.h"

namespace zephr {
namespace fs = std::filesystem;

std::string launcher_location() {
    const char* appimage = std::getenv("APPIMAGE");
    if (appimage && *appimage) return appimage;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.native();
}

bool write_desktop_entry(const fs::path& file, std::string_view name, std::string_view comment,
                         std::string_view exec, std::string_view icon, std::string_view window_class) {
    // O_NONBLOCK: a FIFO at that name fails at once instead of waiting for a reader.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ok = ok && write_all(fd, desktop_entry_text(name, comment, exec, icon, window_class));
    if (::close(fd) != 0) ok = false;
    return ok;
}

DesktopEntries install_desktop_entries(std::string& message) {
    DesktopEntries entries;
    // An empty HOME would put the entries under the working folder.
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        message = "No home folder.";
        return entries;
    }
    entries.launcher = launcher_location();
    if (entries.launcher.empty()) {
        message = "Can't tell where the launcher is.";
        return entries;
    }
    const fs::path data_home = fs::path(home) / ".local" / "share";
    const fs::path applications = data_home / "applications";
    const fs::path icons = data_home / "icons";
    entries.game_entry = applications / "quorvex.desktop";
    entries.launcher_entry = applications / "quorvex-launcher.desktop";
    const std::string cannot_write = "Can't write the shortcuts in " + applications.native() + ".";

    fs::path icon_source;
    if (const char* appdir = std::getenv("APPDIR")) {
        const fs::path candidate = fs::path(appdir) / "quorvex.png";
        if (any_file_at(candidate)) icon_source = candidate;
    }
    const fs::path icon = icon_source.empty() ? fs::path() : icons / "quorvex.png";

    // Everything that goes into a line is checked before anything is written: a path that
    // no entry can carry leaves no half-made shortcut behind.
    std::string launcher_exec, icon_value;
    if (!quote_exec_argument(entries.launcher, launcher_exec) ||
        !escape_entry_value(icon.native(), icon_value)) {
        message = cannot_write;
        return entries;
    }
    const std::string game_exec = launcher_exec + " --play";

    std::error_code ignored;
    fs::create_directories(applications, ignored);
    fs::create_directories(icons, ignored);
    if (!icon_source.empty()) fs::copy_file(icon_source, icon, fs::copy_options::overwrite_existing, ignored);

    // The launcher's entry names the launcher's window class, so a dock counts the window as
    // this entry's. The game's entry names none: the window it opens is the game program's.
    const bool written =
        write_desktop_entry(entries.game_entry, "Quorvex", "Play Quorvex", game_exec, icon_value) &&
        write_desktop_entry(entries.launcher_entry, "Quorvex Launcher",
                            "Game file, features and controllers for Quorvex", launcher_exec,
                            icon_value, kLauncherAppId);
    if (!written) {
        message = cannot_write;
        return entries;
    }
    entries.ok = true;
    return entries;
}

}  // namespace zephr
