// SPDX-License-Identifier: MIT
// The settings file class.
//   [SECTION] Lines and reading
//   [SECTION] Ini
#include "settings/ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "base/regular_file.h"
#include "base/safe_save.h"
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
        reason = error_reason(errno);
        return Read::not_whole;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it's a folder" : "it's not a regular file";
        return Read::not_whole;
    }
    errno = 0;
    int fd = open_regular_file(path.c_str(), &st);
    if (fd < 0) {
        reason = errno != 0 ? error_reason(errno) : "it's not a regular file";
        return Read::not_whole;
    }
    const std::string too_large = "it's larger than " + std::to_string(limit >> 20) + " MiB";
    if (static_cast<uint64_t>(st.st_size) > limit) {
        reason = too_large;
    } else if (const int error = read_all(fd, limit, out)) {
        reason = error == EFBIG ? too_large : error_reason(error);  // EFBIG: it grew
    }
    if (::fstat(fd, &read) != 0) read = st;
    ::close(fd);
    if (reason.empty()) return Read::whole;
    out.clear();
    return Read::not_whole;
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
    SaveOptions options;
    options.old_size_limit = kMaxFileSize;
    // A copy of the old text is made once: later failures would copy a damaged file.
    options.keep_copy_when_damaged = !save_damaged;
    const SaveResult out = save_file(path, content, options);
    if (out.damaged && !save_damaged) old_text_copy = out.old_text_copy;
    save_damaged = save_damaged || out.damaged;
    if (!out.saved()) {
        save_error = std::strerror(out.error);  // as the system says it, for the page's sentence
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
