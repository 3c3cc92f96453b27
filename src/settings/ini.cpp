// SPDX-License-Identifier: MIT
// The settings file class.
//   [SECTION] Lines and reading
//   [SECTION] Saving in place
//   [SECTION] Saving through a temporary file
//   [SECTION] Ini
#include "settings/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <ctime>

#include "base/regular_file.h"
#include "base/text_lines.h"

namespace zephr {
namespace {

// [SECTION] Lines and reading

std::string_view trim(std::string_view s) {
    constexpr std::string_view space = " \t\r";
    size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// True for "[name]" after trimming; `name` receives the trimmed text between the brackets.
bool parse_header(std::string_view line, std::string_view& name) {
    std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = trim(t.substr(1, t.size() - 2));
    return true;
}

// True for "key = value" lines that are not comments; both parts come back trimmed.
bool parse_key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == '#' || t.front() == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// errno as a fragment for a message in lower case ("permission denied").
std::string describe_in_lower_case(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

enum class Read { whole, missing, not_whole };

// The whole of a regular file of at most `limit` bytes into `out`. Anything else is not read
// and `reason` says why; a missing file is no fault. `read` receives the status of the file
// that was read, taken from its descriptor once the read is over (all zero when none was
// opened): a file renamed over it meanwhile is not taken for the one read.
Read read_regular_file(const std::filesystem::path& path, size_t limit, std::string& out,
                       std::string& reason, struct stat& read) {
    read = {};
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Read::missing;
        reason = describe_in_lower_case(errno);
        return Read::not_whole;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it's a folder" : "it's not a regular file";
        return Read::not_whole;
    }
    errno = 0;
    int fd = open_regular_file(path.c_str(), &st);
    if (fd < 0) {
        reason = errno != 0 ? describe_in_lower_case(errno) : "it's not a regular file";
        return Read::not_whole;
    }
    const std::string too_large = "it's larger than " + std::to_string(limit >> 20) + " MiB";
    if (static_cast<uint64_t>(st.st_size) > limit) {
        reason = too_large;
    } else if (const int error = read_all(fd, limit, out)) {
        reason = error == EFBIG ? too_large : describe_in_lower_case(error);  // EFBIG: it grew
    }
    if (::fstat(fd, &read) != 0) read = st;
    ::close(fd);
    if (reason.empty()) return Read::whole;
    out.clear();
    return Read::not_whole;
}

// Where a save must write: the final target of a chain of symbolic links, so the links stay.
// A loop (or a chain too long to follow) ends on a link, which save() then refuses.
std::filesystem::path write_target(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

// Creates a fresh file beside `target` (mode 0666 less the umask); -1 when none can be made.
int create_temporary(const std::filesystem::path& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        name = (folder / ("." + target.filename().string() + ".tmp-" +
                          std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                          std::to_string(tick % 100000)))
                   .string();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes all of `data` at `offset`, again after an interrupted write; 0 or the errno.
int write_all_at(int fd, std::string_view data, off_t offset) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// [SECTION] Saving in place

// What a save did, for Ini::save to keep.
struct SaveOutcome {
    int error = 0;               // 0, or the errno of the refusal or failure
    bool damaged = false;        // in place, and the old text could not be put back
    std::string old_text_copy;   // where the old text was put then; empty when nowhere
    struct stat written {};      // the saved file, from its own descriptor
};

// The part of `content` beyond the old end, written there and synced before any old byte is
// overwritten: a full disk, a size limit or a quota stops this write, which leaves the old
// bytes. (A reservation with fallocate would pass a size limit and then fail part-way through
// the old bytes.) 0 or the errno.
int take_room(int fd, off_t old_size, std::string_view content) {
    if (static_cast<off_t>(content.size()) <= old_size) return 0;
    int error = write_all_at(fd, content.substr(static_cast<size_t>(old_size)), old_size);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    return error;
}

// The old bytes overwritten with the start of `content` (the rest is already in place), the
// file cut to its new length and synced. 0 or the errno.
int overwrite(int fd, off_t old_size, std::string_view content) {
    const size_t head = std::min(content.size(), static_cast<size_t>(old_size));
    int error = write_all_at(fd, content.substr(0, head), 0);
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    return error;
}

// The file back to `old`: its bytes (when some were overwritten) and its length, synced.
bool put_back(int fd, std::string_view old, bool overwritten) {
    if (overwritten && write_all_at(fd, old, 0) != 0) return false;
    return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

// A copy of `old` in a new file "NAME.bak-…" beside `target`, else beside `path` (the data
// folder, when `target` is where a link led); its path, or empty when neither could be made.
// Readable by its owner only: the text may be private.
std::string keep_copy(std::string_view old, const std::filesystem::path& target,
                      const std::filesystem::path& path) {
    for (const std::filesystem::path& beside : {target, path}) {
        const std::filesystem::path folder = beside.has_parent_path() ? beside.parent_path() : ".";
        const std::string name = (folder / (beside.filename().string() + ".bak-" +
                                            std::to_string(getpid()) + "-" +
                                            std::to_string(::time(nullptr))))
                                     .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        const bool kept = write_all(fd, old) && ::fsync(fd) == 0;
        if (::close(fd) == 0 && kept) return name;
        ::unlink(name.c_str());
    }
    return {};
}

// Rewrites the existing regular file itself: its inode, owner, mode and other links stay what
// they were. Its old text is read first and kept; the room for the new content is taken next,
// and any failure from then on puts the old text back. A kill part-way still leaves a file
// that is neither old nor new: in place cannot be atomic.
void write_in_place(const std::filesystem::path& target, const std::filesystem::path& path,
                    const std::string& content, bool copy_when_damaged, SaveOutcome& out) {
    int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return;
    }
    struct stat st {};
    std::string old;
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if (static_cast<uint64_t>(st.st_size) > Ini::kMaxFileSize) error = EFBIG;
    else error = read_all(fd, Ini::kMaxFileSize, old);
    if (error == 0) {
        const off_t old_size = static_cast<off_t>(old.size());
        bool overwritten = false;
        error = take_room(fd, old_size, content);
        if (error == 0) {
            overwritten = true;
            error = overwrite(fd, old_size, content);
        }
        if (error != 0 && !put_back(fd, old, overwritten)) {
            out.damaged = true;
            if (copy_when_damaged) out.old_text_copy = keep_copy(old, target, path);
        }
    }
    if (error == 0 && ::fstat(fd, &out.written) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    out.error = error;
}

// [SECTION] Saving through a temporary file

// Writes `content` to a temporary file beside `target` and renames it over `target`. With
// `old` (the file being replaced) the new file takes its owner, group and mode first; when the
// owner cannot be given, nothing is replaced (`owner_kept` false). 0 or the errno; `written`
// is the new file as it was renamed.
int replace(const std::filesystem::path& target, const std::string& content,
            const struct stat* old, bool& owner_kept, struct stat& written) {
    owner_kept = true;
    std::string temporary;
    int fd = create_temporary(target, temporary);
    if (fd < 0) return errno;
    if (old) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            owner_kept = false;
            return error;
        }
        ::fchmod(fd, old->st_mode & 07777);
    }
    int error = write_all(fd, content) ? 0 : (errno != 0 ? errno : EIO);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0 && ::fstat(fd, &written) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable; the new content is already complete either way.
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Where save() puts the file's content, and how it went.
SaveOutcome save_content(const std::filesystem::path& path, const std::string& content,
                         bool copy_when_damaged) {
    namespace fs = std::filesystem;
    SaveOutcome out;
    fs::path target = write_target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    bool owner_kept = true;
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        out.error = errno == ENOENT ? replace(target, content, nullptr, owner_kept, out.written) : errno;
        return out;
    }
    if (S_ISLNK(old.st_mode)) out.error = ELOOP;  // the chain of links never ended
    else if (S_ISDIR(old.st_mode)) out.error = EISDIR;
    else if (!S_ISREG(old.st_mode)) out.error = EINVAL;  // a FIFO, a device
    else if (::access(target.c_str(), W_OK) != 0) out.error = errno;
    if (out.error != 0) return out;
    fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (old.st_nlink > 1 || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        write_in_place(target, path, content, copy_when_damaged, out);
        return out;
    }
    out.error = replace(target, content, &old, owner_kept, out.written);
    if (!owner_kept) write_in_place(target, path, content, copy_when_damaged, out);
    return out;
}

// Whether `name` is one of the temporary files that saves of a file make: `prefix`, then
// digits and dashes only.
bool temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    return name.substr(prefix.size()).find_first_not_of("0123456789-") == std::string_view::npos;
}

}  // namespace

// [SECTION] Ini

Ini::Ini(std::filesystem::path file) : path(std::move(file)) {}

void Ini::load() {
    lines.clear();
    byte_order_mark = false;
    unread_reason.clear();
    std::string data;
    struct stat read {};
    const Read result = read_regular_file(path, kMaxFileSize, data, unread_reason, read);
    if (result == Read::whole) load_text(data);
    else reindex();
    const Stamp before = stamp;
    stamp = read.st_ino != 0 ? stamp_of(read) : stamp_of(path);
    const long long now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const long long age_ns = now_ns - stamp.modified_ns;
    // A writer that truncates and then writes may be caught in between: an empty read of the
    // file that held text is not taken as its content until it holds text again, or has stayed
    // empty for a minute (then somebody emptied it on purpose).
    const bool same_file = stamp.device == before.device && stamp.inode == before.inode;
    emptied = result == Read::whole && data.empty() && same_file && (before.size > 0 || emptied) &&
              age_ns < 60 * 1000000000LL;
    stamp_unsettled = stamp.inode != 0 && age_ns > -1000000000LL && age_ns < 1000000000LL;
}

void Ini::load_text(std::string_view text) {
    lines.clear();
    const std::string_view unmarked = without_byte_order_mark(text);
    byte_order_mark = unmarked.size() != text.size();
    text = unmarked;
    size_t start = 0;
    for (std::string_view line; next_line(text, start, line);) lines.emplace_back(line);
    reindex();
}

std::string Ini::text() const {
    std::string out;
    if (byte_order_mark) out = kByteOrderMark;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// Writing in place would leave a truncated file behind a full disk or a crash, so the new
// content normally goes to a temporary file that is synced and then renamed over the old one.
// A rename makes a new file, though: where that would not be the same file to its user (other
// hard links, an owner the writer cannot give it, a folder the writer may not change) the
// file is written in place, and a file the writer may not write is left alone.
bool Ini::save() {
    if (!unread_reason.empty()) return false;  // its content is not known whole
    const std::string name = path.filename().string();
    if (emptied) {
        save_error = name + " was emptied by another program, which may still be writing it";
        return false;
    }
    const std::string content = text();
    if (content.size() > kMaxFileSize) {
        // Written, it would be refused at the next start and the keys in it with it.
        save_error = name + " would be larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
        return false;
    }
    // A copy of the old text is made once: later failures would copy a damaged file.
    const SaveOutcome out = save_content(path, content, !save_damaged);
    if (out.damaged && !save_damaged) old_text_copy = out.old_text_copy;
    save_damaged = save_damaged || out.damaged;
    if (out.error != 0) {
        save_error = std::strerror(out.error);
        return false;
    }
    save_error.clear();
    save_damaged = false;
    old_text_copy.clear();
    stamp = stamp_of(out.written);
    stamp_unsettled = false;  // its content is the one just written
    emptied = false;
    return true;
}

bool Ini::changed_on_disk() const { return stamp_unsettled || emptied || stamp_of(path) != stamp; }

Ini::Stamp Ini::stamp_of(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return stamp_of(st);
}

Ini::Stamp Ini::stamp_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void remove_stale_temporaries(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // The folder of the name itself, not where a link leads: a folder elsewhere may hold
    // another program's or another user's files of a like name.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    const time_t a_minute_ago = ::time(nullptr) - 60;
    const uid_t me = ::geteuid();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A data folder with a huge number of entries is not walked to its end.
    for (int seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        if (!temporary_name(it->path().filename().string(), prefix)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            st.st_nlink == 1 && st.st_mtime < a_minute_ago)
            ::unlink(it->path().c_str());
    }
}

void Ini::reindex() {
    sections_.clear();
    ++generation_;
    SectionPlaces* places = nullptr;  // of the current section; made at its first line
    for (size_t i = 0; i < lines.size(); ++i) {
        ++lines_parsed_;
        std::string_view name, k, v;
        if (parse_header(lines[i], name)) {
            places = &sections_.try_emplace(std::string(name)).first->second;
            places->last_header = i;
            continue;
        }
        if (!places) places = &sections_.try_emplace(std::string()).first->second;
        // Blank lines that end a section stay before the next header, as in a file written by
        // hand; new keys go above them.
        if (!trim(lines[i]).empty()) places->after_last_line = i + 1;
        if (parse_key_line(lines[i], k, v)) places->first_line_of_key.try_emplace(std::string(k), i);
    }
}

size_t Ini::first_line(const SectionPlaces& places, std::string_view key) {
    auto found = places.first_line_of_key.find(key);
    return found == places.first_line_of_key.end() ? kNone : found->second;
}

const Ini::SectionPlaces* Ini::places_of(std::string_view section) const {
    auto found = sections_.find(section);
    return found == sections_.end() ? nullptr : &found->second;
}

std::string Ini::get(std::string_view section, std::string_view key) const {
    const SectionPlaces* places = places_of(section);
    const size_t line = places ? first_line(*places, key) : kNone;
    if (line == kNone) return {};
    ++lines_parsed_;
    std::string_view k, v;
    parse_key_line(lines[line], k, v);
    return std::string(v);
}

void Ini::each_key(const KeyVisitor& visit) const {
    std::string_view current;
    for (const std::string& line : lines) {
        std::string_view name, k, v;
        if (parse_header(line, name)) {
            current = name;
        } else if (parse_key_line(line, k, v)) {
            visit(current, k, v);
        }
    }
}

void Ini::set(std::string_view section, std::string_view key, std::string_view value) {
    const KeyValue one{key, std::string(value)};
    set(section, std::span<const KeyValue>(&one, 1));
}

void Ini::set(std::string_view section, std::span<const KeyValue> values) {
    size_t done = 0;
    while (done < values.size()) done += set_until_header(section, values.subspan(done));
}

// One set() after another would replace the first line of a key in the section, else add the
// line after the section's last line that is not blank (after its last header when it has only headers, after a
// new header at the end when it has none), so the new lines of a run of sets stand together
// in order there. They are gathered and inserted at once; the keys are found again afterwards.
size_t Ini::set_until_header(std::string_view section, std::span<const KeyValue> values) {
    auto section_found = sections_.find(section);
    SectionPlaces* places = section_found == sections_.end() ? nullptr : &section_found->second;
    // A header made here must name the section again, or each later key starts a new one.
    std::string header = "[" + std::string(section) + "]";
    std::string_view header_name;
    const bool header_reads_back = parse_header(header, header_name) && header_name == section;

    std::vector<std::string> added;
    StringMap<size_t> added_of_key;  // the first added line of each key, by its position in added
    size_t applied = 0;
    bool made_header = false;
    for (const KeyValue& kv : values) {
        std::string line = std::string(kv.key) + "=" + kv.value;
        ++applied;
        ++lines_parsed_;
        std::string_view name, k, v;
        made_header = parse_header(line, name);
        const size_t existing = places ? first_line(*places, kv.key) : kNone;
        if (existing != kNone) {
            lines[existing] = std::move(line);
        } else if (auto pending = added_of_key.find(kv.key); pending != added_of_key.end()) {
            added[pending->second] = std::move(line);
        } else {
            if (!made_header && parse_key_line(line, k, v))
                added_of_key.try_emplace(std::string(k), added.size());
            added.push_back(std::move(line));
        }
        if (made_header || (!places && !header_reads_back)) break;
    }

    if (!added.empty()) {
        size_t at;
        if (places && places->after_last_line != kNone) {
            at = places->after_last_line;
        } else if (places && places->last_header != kNone) {
            at = places->last_header + 1;
        } else {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back(std::move(header));
            at = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    }
    if (!added.empty() || made_header) reindex();
    else ++generation_;
    return applied;
}

std::string_view without_byte_order_mark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

bool value_survives_save(std::string_view section, std::string_view key, std::string_view value) {
    Ini probe{std::filesystem::path()};
    probe.set(section, key, value);
    probe.load_text(probe.text());
    return probe.get(section, key) == value;
}

}  // namespace zephr
