#include "core/capture/SpoolWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/capture/EventCoding.h"
#include "core/capture/FileIO.h"
#include "core/capture/Uuid.h"

namespace harkwell {

// ---- SpoolError

SpoolError::SpoolError(Kind kind, std::string operation, int errnoValue, int64_t bytes)
    : kind_(kind), operation_(std::move(operation)), errno_(errnoValue), bytes_(bytes) {
    switch (kind) {
        case Kind::io: code_ = "io-" + operation_ + "-errno" + std::to_string(errno_); break;
        case Kind::lineTooLarge: code_ = "line-too-large(" + std::to_string(bytes_) + ")"; break;
        case Kind::lockTimeout: code_ = "lock-timeout"; break;
    }
}

SpoolError SpoolError::io(std::string operation, int errnoValue) {
    return {Kind::io, std::move(operation), errnoValue, 0};
}
SpoolError SpoolError::lineTooLarge(int64_t bytes) { return {Kind::lineTooLarge, "", 0, bytes}; }
SpoolError SpoolError::lockTimeout() { return {Kind::lockTimeout, "", 0, 0}; }

// ---- Files of the spool and the logs

namespace {

// Opens (creating it 0600 when missing) a spool, lock or log file, which must
// be a regular file of this user: a link planted in its place is not
// followed, and a pipe does not hold the opener. Throws SpoolError
// io(`operation`) or UnsafePathError.
int openOwnFile(const std::string& path, int access, const char* operation) {
    int fd = ::open(path.c_str(), access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP) throw UnsafePathError::symbolicLink(path);
        throw SpoolError::io(operation, errno);
    }
    try {
        requireOwnRegularFile(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

}  // namespace

// ---- SpoolLock

SpoolLock::SpoolLock(const HarkwellPaths& paths, double timeoutSeconds) {
    paths.ensurePrivateSubfolder(paths.spoolDirectory());
    std::string lockPath = paths.spoolLockFile();
    int fd = openOwnFile(lockPath, O_RDWR, "open-lock");

    // A monotonic deadline: a wall-clock jump must not stretch or cut the wait.
    using Clock = std::chrono::steady_clock;
    double bounded = std::clamp(timeoutSeconds, 0.0, 86400.0);
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(bounded));
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            throw SpoolError::io("flock", error);
        }
        if (Clock::now() >= deadline) {
            ::close(fd);
            throw SpoolError::lockTimeout();
        }
        struct timespec pause {0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    fd_ = fd;
}

SpoolLock::~SpoolLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

// ---- SpoolFileName

namespace SpoolFileName {

std::string_view rawValue(Prefix value) {
    switch (value) {
        case Prefix::overflow: return "overflow";
        case Prefix::ingest: return "ingest";
    }
    return "";
}

SegmentTime segmentTimeNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

SegmentTime nextSegmentTime(const std::vector<Entry>& present) {
    SegmentTime now = segmentTimeNow();
    if (present.empty()) return now;
    const int64_t newest = present.back().micros;
    if (newest < now.time_since_epoch().count()) return now;
    // A name far in the future (not one of ours) cannot push the count past its end.
    if (newest == std::numeric_limits<int64_t>::max()) return SegmentTime(std::chrono::microseconds(newest));
    return SegmentTime(std::chrono::microseconds(newest + 1));
}

std::string make(Prefix prefix, SegmentTime created) {
    int64_t micros = created.time_since_epoch().count();

    uint32_t random = 0;
    fillRandom(&random, sizeof random);

    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s-%lld-%ld-%x.jsonl", std::string(rawValue(prefix)).c_str(),
                  static_cast<long long>(micros), static_cast<long>(::getpid()), random);
    return buffer;
}

namespace {

// A decimal signed 64-bit integer with an optional leading "+" or "-"; nothing else.
std::optional<int64_t> parseInt64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate negatively so INT64_MIN fits.
    int64_t value = 0;
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (value < (min + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<Entry> parseName(const std::string& folder, std::string_view name) {
    constexpr std::string_view suffix = ".jsonl";
    if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return std::nullopt;

    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= name.size()) {
        size_t dash = name.find('-', start);
        size_t end = dash == std::string_view::npos ? name.size() : dash;
        if (end > start) pieces.push_back(name.substr(start, end - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (pieces.size() < 3) return std::nullopt;
    auto prefix = enumFromRaw<Prefix>(pieces[0]);
    if (!prefix) return std::nullopt;
    auto micros = parseInt64(pieces[1]);
    if (!micros) return std::nullopt;
    return Entry{folder + "/" + std::string(name), *prefix, *micros};
}

}  // namespace

std::vector<Entry> pendingFiles(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (struct dirent* item = ::readdir(dir)) {
        if (auto entry = parseName(folder, item->d_name)) entries.push_back(std::move(*entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.micros != b.micros) return a.micros < b.micros;
        if (a.prefix != b.prefix) return a.prefix == Prefix::overflow;
        return a.url < b.url;  // same folder, so this is the name's byte order
    });
    return entries;
}

}  // namespace SpoolFileName

// ---- SpoolWriter

namespace {

// Whether the active file holds a line without its line feed at the end: what
// a writer killed in the middle of its write leaves behind.
bool endsWithPartialLine(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool partial = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        ssize_t n;
        do {
            n = ::pread(fd, &last, 1, st.st_size - 1);
        } while (n < 0 && errno == EINTR);
        partial = n == 1 && last != '\n';
    }
    ::close(fd);
    return partial;
}

}  // namespace

void SpoolWriter::append(const AgentEvent& event) const {
    std::string line = EventCoding::encodeLine(event);
    if (static_cast<int64_t>(line.size()) > configuration.maxLineBytes) {
        throw SpoolError::lineTooLarge(static_cast<int64_t>(line.size()));
    }

    SpoolLock lock(paths, configuration.lockTimeout);
    std::string active = paths.activeSpoolFile();
    // Under the lock nobody else writes, so a missing final line feed means a
    // writer died mid-line. Ending that fragment first keeps this event readable;
    // the fragment alone is counted invalid by the reader.
    bool separate = endsWithPartialLine(active);
    bool rotated = rotateIfNeeded(static_cast<int64_t>(line.size()) + (separate ? 1 : 0));
    if (separate && !rotated) line.insert(line.begin(), '\n');
    appendBytes(line, active);
}

bool SpoolWriter::rotateIfNeeded(int64_t adding) const {
    std::string active = paths.activeSpoolFile();
    struct stat st {};
    if (::lstat(active.c_str(), &st) != 0) return false;
    if (static_cast<int64_t>(st.st_size) + adding <= configuration.maxActiveFileBytes) return false;

    // One listing names the new segment and finds what to prune: under the
    // lock no other segment is made, and the new one lists last.
    std::string folder = paths.spoolDirectory();
    std::vector<SpoolFileName::Entry> present = SpoolFileName::pendingFiles(folder);
    const SpoolFileName::SegmentTime created = SpoolFileName::nextSegmentTime(present);
    std::string segment = folder + "/" + SpoolFileName::make(SpoolFileName::Prefix::overflow, created);
    if (::rename(active.c_str(), segment.c_str()) != 0) throw SpoolError::io("rotate", errno);

    std::vector<SpoolFileName::Entry> overflow;
    for (auto& entry : present) {
        if (entry.prefix == SpoolFileName::Prefix::overflow) overflow.push_back(std::move(entry));
    }
    overflow.push_back({segment, SpoolFileName::Prefix::overflow, created.time_since_epoch().count()});
    int64_t keep = std::max<int64_t>(configuration.maxOverflowFiles, 0);
    int64_t excess = static_cast<int64_t>(overflow.size()) - keep;
    for (int64_t i = 0; i < excess; ++i) ::unlink(overflow[static_cast<size_t>(i)].url.c_str());
    return true;
}

void SpoolWriter::appendBytes(std::string_view bytes, const std::string& path) {
    int fd = openOwnFile(path, O_WRONLY | O_APPEND, "open-spool");
    int error = writeAll(fd, bytes);
    ::close(fd);
    if (error != 0) throw SpoolError::io("write", error);
}

}  // namespace harkwell
