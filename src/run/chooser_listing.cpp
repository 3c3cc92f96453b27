// SPDX-License-Identifier: MIT
// The chooser's listing and order, apart from its window.
#include "run/chooser_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace zephr {
namespace fs = std::filesystem;
namespace {

// Reads a folder's visible entries through FolderReader, in one go or in batches on a detached
// thread. In the threaded form both sides share a Job: the reader hands over a chunk, calls wake
// and blocks until take has counted that chunk or drop ends the listing. After the last chunk it
// sorts pointers to the entries and hands over that order. The Job owns the chunks, so the
// pointers ChooserListing keeps are good only while it holds job_.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string s) {
    for (char& c : s) c = ascii_lower(c);
    return s;
}

// Byte-wise comparison of the lower-cased names; a prefix comes first.
int compare_folded(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        const auto ca = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto cb = static_cast<unsigned char>(ascii_lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool accepts_file(const char* name, const std::vector<std::string>& patterns) {
    // The last dot decides: "a.tar.gz" is tested as "gz".
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot[1] == '\0') return false;
    // Compared without building the lower-cased extension: this runs for every entry.
    for (const std::string& pattern : patterns) {
        // Only the name's side is lowered here, so the patterns must already be lower case, as
        // chooser_patterns gives them.
        size_t i = 0;
        while (dot[1 + i] != '\0' && i < pattern.size() && ascii_lower(dot[1 + i]) == pattern[i]) ++i;
        // Both must end together: "zip" accepts neither ".zi" nor ".zipx".
        if (i == pattern.size() && dot[1 + i] == '\0') return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> chooser_patterns(const char* filter_pattern) {
    const std::string text = ascii_lower(filter_pattern ? filter_pattern : "*");
    std::vector<std::string> patterns;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        // For "zip;7z" the first round takes 3 characters from 0, the second everything from 4. An
        // empty part is kept but matches no file, since accepts_file wants a character after the
        // dot.
        patterns.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return patterns;
}

fs::path chooser_folder_path(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    // "/roms/" has an empty filename, so its parent "/roms" is taken; "/" equals its own root path
    // and stays.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

bool chooser_has_parent(const fs::path& folder) {
    // The parent_path of a root is the root itself, so the comparison is what rules it out.
    return folder.has_parent_path() && folder.parent_path() != folder;
}

namespace {

// Reads a folder's entries with the kind the folder records for each.
class FolderReader {
public:
    FolderReader(const fs::path& folder, const std::vector<std::string>& patterns)
        : patterns_(patterns),
          every_file_(std::find(patterns.begin(), patterns.end(), "*") != patterns.end()) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // On success the DIR owns fd and closedir closes it; when fdopendir fails, fd must be
        // closed here. Either failure leaves dir_ null, and next then gives nothing.
        if (fd >= 0 && !(dir_ = ::fdopendir(fd))) ::close(fd);
    }
    ~FolderReader() {
        if (dir_) ::closedir(dir_);
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry to show into `entry`; false at the end or on a failure.
    bool next(ChooserEntry& entry) {
        if (!dir_) return false;
        while (const dirent* e = ::readdir(dir_)) {
            if (e->d_name[0] == '.' || e->d_name[0] == '\0') continue;
            bool is_dir = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
                struct stat st {};  // follows the link
                // A link whose target is missing fails here and counts as a file, so it still has
                // to pass the filter.
                is_dir = ::fstatat(::dirfd(dir_), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (!is_dir && !every_file_ && !accepts_file(e->d_name, patterns_)) continue;
            // Both fields are set anew, so the caller may pass an entry it has just moved from.
            entry.name.assign(e->d_name);
            entry.is_dir = is_dir;
            return true;
        }
        return false;
    }

private:
    // Held by reference: the caller's patterns must outlive the reader.
    const std::vector<std::string>& patterns_;
    const bool every_file_;
    DIR* dir_ = nullptr;
};

}  // namespace

std::vector<ChooserEntry> list_chooser_entries(const fs::path& folder,
                                               const std::vector<std::string>& patterns) {
    std::vector<ChooserEntry> entries;
    FolderReader reader(folder, patterns);
    ChooserEntry entry;
    while (reader.next(entry)) entries.push_back(std::move(entry));
    return entries;
}

bool chooser_before(const ChooserEntry& a, const ChooserEntry& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    const int order = compare_folded(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;  // same letters: a fixed order
}

void sort_chooser_entries(std::vector<ChooserEntry>& entries) {
    std::sort(entries.begin(), entries.end(), chooser_before);
}

// What the reader and the interface share. Chunks are written only before they are handed
// over; after that both sides only read them.
struct ChooserListing::Job {
    // These three are set before the thread starts and not changed afterwards, so they are read
    // without the lock.
    fs::path folder;
    std::vector<std::string> patterns;
    std::function<void()> wake;

    std::mutex mutex;
    std::condition_variable taken_cv;
    bool dropped = false;
    // Each chunk has its own allocation, so its address holds while this vector grows; take gives
    // out such addresses.
    std::vector<std::unique_ptr<std::vector<ChooserEntry>>> chunks;  // handed over, in order
    size_t taken = 0;                                                 // chunks taken
    std::vector<const ChooserEntry*> order;
    bool finished = false;  // every chunk and the order handed over

    // Hands `chunk` over and waits until it is taken; false when the listing was dropped.
    bool hand_over(std::unique_ptr<std::vector<ChooserEntry>> chunk) {
        std::unique_lock<std::mutex> lock(mutex);
        if (dropped) return false;
        chunks.push_back(std::move(chunk));
        // Released before wake, so the interface can take the chunk at once. A drop may also slip
        // in here, so wake can still be called for a listing already let go.
        lock.unlock();
        wake();
        lock.lock();
        // The condition is tested before sleeping, so a take or drop that came while the lock was
        // free is not missed.
        taken_cv.wait(lock, [&] { return dropped || taken == chunks.size(); });
        return !dropped;
    }

    void read() {
        FolderReader reader(folder, patterns);
        auto chunk = std::make_unique<std::vector<ChooserEntry>>();
        chunk->reserve(kBatch);
        ChooserEntry entry;
        while (reader.next(entry)) {
            chunk->push_back(std::move(entry));
            // Every chunk but the last must hold exactly kBatch entries, because indexes are split
            // by division: 4101 is chunk 2, offset 5.
            if (chunk->size() < kBatch) continue;
            if (!hand_over(std::move(chunk))) return;
            chunk = std::make_unique<std::vector<ChooserEntry>>();
            chunk->reserve(kBatch);
        }
        if (!chunk->empty() && !hand_over(std::move(chunk))) return;
        // Every chunk is taken and no longer changes: they are read here without the lock.
        std::vector<const ChooserEntry*> sorted;
        for (const auto& c : chunks)
            for (const ChooserEntry& e : *c) sorted.push_back(&e);
        // Sorting pointers leaves the entries where they are, so addresses the interface already
        // holds stay valid.
        std::sort(sorted.begin(), sorted.end(),
                  [](const ChooserEntry* a, const ChooserEntry* b) { return chooser_before(*a, *b); });
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (dropped) return;
            // Set under the same lock as finished, since take reads the order as soon as it sees
            // that flag.
            order = std::move(sorted);
            finished = true;
        }
        wake();
    }
};

void ChooserListing::start(const fs::path& folder, const std::vector<std::string>& patterns,
                           std::function<void()> wake) {
    drop();
    auto job = std::make_shared<Job>();
    job->folder = folder;
    job->patterns = patterns;
    job->wake = std::move(wake);
    try {
        // The thread holds its own reference to the Job, so drop need not wait for it and the last
        // side to let go frees it.
        std::thread([job] {
            try {
                job->read();
            } catch (const std::exception&) {
                // Out of memory: what was handed over stays, unsorted; the rest is not listed.
                {
                    std::lock_guard<std::mutex> lock(job->mutex);
                    // With order left empty, take ends the listing and the entries keep the order
                    // they arrived in.
                    job->finished = true;
                }
                job->wake();
            }
        }).detach();
    } catch (const std::system_error&) {
        return;  // no thread: an empty listing
    }
    job_ = std::move(job);
    done_ = false;
}

void ChooserListing::drop() {
    if (job_) {
        std::lock_guard<std::mutex> lock(job_->mutex);
        job_->dropped = true;
        // Wakes a reader blocked in hand_over, which would otherwise wait for a take that never
        // comes.
        job_->taken_cv.notify_all();
    }
    // The lock is released by now; this may free the Job and its mutex.
    job_.reset();
    chunks_.clear();
    order_.clear();
    size_ = 0;
    done_ = true;
}

bool ChooserListing::take(bool& order) {
    order = false;
    if (!job_ || done_) return false;
    std::lock_guard<std::mutex> lock(job_->mutex);
    if (job_->taken < job_->chunks.size()) {
        const std::vector<ChooserEntry>* chunk = job_->chunks[job_->taken++].get();
        chunks_.push_back(chunk);
        size_ += chunk->size();
        job_->taken_cv.notify_all();
        return true;
    }
    // Reached only when every chunk handed over is taken, so the order never arrives ahead of its
    // entries.
    if (!job_->finished) return false;
    order_.swap(job_->order);
    done_ = true;
    // Stays false when no order was handed over, as the indexes then have not changed.
    order = !order_.empty();
    return true;
}

int ChooserListing::index_of(const ChooserEntry* entry) const {
    if (order_.empty()) {
        for (size_t c = 0; c < chunks_.size(); ++c) {
            const auto& chunk = *chunks_[c];
            // Before the order is in, the address range gives the place: offset 3 in chunk 1 is
            // 2048 + 3 = 2051.
            if (!chunk.empty() && entry >= chunk.data() && entry < chunk.data() + chunk.size())
                return static_cast<int>(c * kBatch + static_cast<size_t>(entry - chunk.data()));
        }
        return -1;
    }
    const auto at = std::find(order_.begin(), order_.end(), entry);
    return at == order_.end() ? -1 : static_cast<int>(at - order_.begin());
}

void chooser_label(const ChooserEntry& entry, char* out, size_t size) {
    static constexpr char kPlaceholder[] = "\xEF\xBF\xBD";
    if (size == 0) return;
    size_t n = 0;
    auto put = [&](const char* bytes, size_t count) {
        // With size 4 and n 0, three bytes fit and a fourth is refused.
        if (n + count >= size) return false;  // leaves room for the terminator
        std::memcpy(out + n, bytes, count);
        n += count;
        return true;
    };
    for (char c : entry.name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (!(control ? put(kPlaceholder, sizeof kPlaceholder - 1) : put(&c, 1))) break;
    }
    // Left out when the name has already filled the buffer.
    if (entry.is_dir) put("/", 1);
    out[n] = '\0';
}

}  // namespace zephr
