#pragma once
// The spool: the only channel from the hook program to the app. Hook programs
// append one event line each to spool/events.jsonl under an advisory lock on
// spool/spool.lock; a file that grows too large is moved aside as an overflow
// segment, and the app's drainer claims the active file as an ingest segment.
// A segment is never written again once it has its name, so reading segments
// needs no lock.

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell {

class SpoolError : public std::exception {
public:
    enum class Kind { io, lineTooLarge, lockTimeout };

    // A system call failed. Operations: "open-lock", "flock", "rotate",
    // "open-spool", "write", "claim".
    static SpoolError io(std::string operation, int errnoValue);
    static SpoolError lineTooLarge(int64_t bytes);
    static SpoolError lockTimeout();

    Kind kind() const { return kind_; }
    const std::string& operation() const { return operation_; }
    int errnoValue() const { return errno_; }
    int64_t bytes() const { return bytes_; }
    // "io-open-lock-errno13", "line-too-large(20000)", "lock-timeout".
    const std::string& diagnosticCode() const { return code_; }
    const char* what() const noexcept override { return code_.c_str(); }

    bool operator==(const SpoolError& other) const {
        return kind_ == other.kind_ && operation_ == other.operation_ && errno_ == other.errno_ &&
               bytes_ == other.bytes_;
    }

private:
    SpoolError(Kind kind, std::string operation, int errnoValue, int64_t bytes);
    Kind kind_;
    std::string operation_;
    int errno_;
    int64_t bytes_;
    std::string code_;
};

// The longest line the hook program writes, line feed included; the reader
// takes no longer one.
inline constexpr int64_t hookMaxLineBytes = 16384;

// The hook program ends itself this many seconds after it starts, so a line
// is in the spool less than this long after the time it carries was read off
// the clock. Of two lines, the later appended therefore carries a time at
// most this much earlier than the other's, unless the clock was set back.
inline constexpr int hookRunSeconds = 3;

struct SpoolConfiguration {
    int64_t maxActiveFileBytes;  // the hook program: 2,097,152
    int64_t maxOverflowFiles;    // 8
    double lockTimeout;          // seconds; 0.5
    int64_t maxLineBytes;        // line feed included; 16,384

    bool operator==(const SpoolConfiguration&) const = default;
};

// The spool lock, shared by writers and the drainer: ensures the data and
// spool folders are private and ours (FileSystemError and UnsafePathError pass
// through), opens spool/spool.lock (0600, a regular file of ours, never
// through a link) and tries an
// exclusive non-blocking flock every 2 ms until `timeoutSeconds` have passed
// (at least one attempt). Throws SpoolError io("open-lock"), io("flock") or
// lockTimeout. The destructor unlocks and closes. The lock file is never deleted.
class SpoolLock {
public:
    SpoolLock(const HarkwellPaths& paths, double timeoutSeconds);
    ~SpoolLock();
    SpoolLock(const SpoolLock&) = delete;
    SpoolLock& operator=(const SpoolLock&) = delete;

private:
    int fd_ = -1;
};

// Segment names: "<prefix>-<micros>-<pid>-<random hex>.jsonl".
namespace SpoolFileName {

enum class Prefix { overflow, ingest };
std::string_view rawValue(Prefix value);  // "overflow", "ingest"

struct Entry {
    std::string url;  // the segment's path in the folder
    Prefix prefix;
    int64_t micros;   // the timestamp from the name

    bool operator==(const Entry&) const = default;
};

// A segment's creation time, to the microsecond: segments made within one
// millisecond must still sort in the order they were made.
using SegmentTime = std::chrono::sys_time<std::chrono::microseconds>;
SegmentTime segmentTimeNow();
// The creation time for a new segment beside `present` (pendingFiles of its
// folder, listed with the spool lock held): now, or just after the newest
// segment there when the clock has been set back since that one was made, so
// segments list in the order they were made whatever the clock did between them.
SegmentTime nextSegmentTime(const std::vector<Entry>& present);

// A new segment name for the creation time, this process and a random number.
// (A Date converts: its milliseconds become whole thousands of microseconds.)
std::string make(Prefix prefix, SegmentTime created);
// The segments in `folder` (not recursive), oldest first: by micros, then
// overflow before ingest, then by name. A folder that cannot be listed gives none.
std::vector<Entry> pendingFiles(const std::string& folder);

}  // namespace SpoolFileName

template <> struct EnumCases<SpoolFileName::Prefix> {
    static constexpr auto values = std::to_array<SpoolFileName::Prefix>(
        {SpoolFileName::Prefix::overflow, SpoolFileName::Prefix::ingest});
};

struct SpoolWriter {
    HarkwellPaths paths;
    SpoolConfiguration configuration;

    SpoolWriter(HarkwellPaths paths, SpoolConfiguration configuration)
        : paths(std::move(paths)), configuration(configuration) {}

    // Appends the event as one line to the active file under the lock, rotating
    // first when needed. Returns only when the whole line is in the file. A
    // partial line left by a killed writer is closed with a line feed first, so
    // it cannot swallow this event. Throws SpoolError (or FileSystemError when
    // the spool folder cannot be created). Never retries.
    void append(const AgentEvent& event) const;

    // Called with the lock held: when the active file exists and size + adding
    // exceeds maxActiveFileBytes, renames it to an overflow segment and deletes
    // the oldest overflow segments beyond maxOverflowFiles. Returns whether it
    // rotated. Throws SpoolError io("rotate").
    bool rotateIfNeeded(int64_t adding) const;

    // Appends `bytes` to the file at `path` (created 0600 when missing; O_APPEND,
    // close-on-exec). Throws SpoolError io("open-spool") or io("write"); a write
    // that makes no progress is an error. Empty data still creates the file.
    // Only a regular file of this user is written, never through a link:
    // anything else throws UnsafePathError.
    static void appendBytes(std::string_view bytes, const std::string& path);
};

}  // namespace harkwell
