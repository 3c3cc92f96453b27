// SPDX-License-Identifier: MIT
#include "desktop/desktop_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/regular_file.h"
#include "desktop/desktop_entry.h"

namespace zephr {
namespace fs = std::filesystem;

std::string launcher_location() {
    const char* appimage = std::getenv("APPIMAGE");
    if (appimage && *appimage) return appimage;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.native();
}

namespace {

// Whether `file` may be written as the user's own shortcut file: there is nothing there yet,
// or a regular file of the user's with no other name. A symbolic link, a second hard link or
// someone else's file is another file, which the launcher did not make and must not change.
bool own_file_or_none(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Writes `content` as the whole of `file`, a regular file of the user's (made when missing).
// A final symbolic link is not followed and nothing is emptied before the file is known to be
// the user's own.
bool write_own_file(const fs::path& file, std::string_view content) {
    const int fd = open_for_writing(file.c_str(), kWriteCreate | kWriteOwnOnly | kWriteOneName | kWriteEmptied, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, content);
    if (::close(fd) != 0) ok = false;
    return ok;
}

constexpr off_t kMaxIconBytes = 16 << 20;  // far above any icon

// Copies the icon; the copy's outcome is not reported (the entries then name a missing icon).
void copy_icon(const fs::path& from, const fs::path& to) {
    struct stat st {};
    const int fd = open_regular_file(from.c_str(), &st);
    if (fd < 0) return;
    std::string bytes;
    // An icon cut short by a failed read is no icon.
    if (st.st_size > kMaxIconBytes ||
        read_all(fd, static_cast<size_t>(kMaxIconBytes), bytes) != 0)
        bytes.clear();
    ::close(fd);
    if (!bytes.empty()) write_own_file(to, bytes);
}

}  // namespace

bool write_desktop_entry(const fs::path& file, std::string_view name, std::string_view comment,
                         std::string_view exec, std::string_view icon, std::string_view window_class) {
    return write_own_file(file, desktop_entry_text(name, comment, exec, icon, window_class));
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
    // no entry can carry leaves no half-made shortcut behind. The launcher's own path is
    // named as the fault where it is one; the folders are fine then.
    std::string launcher_exec, icon_value;
    if (!quote_exec_argument(entries.launcher, launcher_exec)) {
        message = valid_utf8(entries.launcher)
                      ? "Can't write the shortcuts: the launcher's own path holds a line break "
                        "or another control character. Rename its folder and try again."
                      : "Can't write the shortcuts: the launcher's own path isn't valid UTF-8. "
                        "Rename its folder and try again.";
        return entries;
    }
    std::string applications_value;
    if (!escape_entry_value(applications.native(), applications_value) ||
        !escape_entry_value(icon.native(), icon_value)) {
        message = cannot_write;
        return entries;
    }
    const std::string game_exec = launcher_exec + " --play";
    // A link or someone else's file at any of the names is refused before anything is written.
    if (!own_file_or_none(entries.game_entry) || !own_file_or_none(entries.launcher_entry) ||
        (!icon.empty() && !own_file_or_none(icon))) {
        message = cannot_write;
        return entries;
    }

    std::error_code ignored;
    fs::create_directories(applications, ignored);
    fs::create_directories(icons, ignored);
    if (!icon_source.empty()) copy_icon(icon_source, icon);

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
