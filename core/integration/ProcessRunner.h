#pragma once
// Runs a short-lived child program and collects its standard output, giving up
// after a time-out. Used for the agents' "--version" probes, where a hanging or
// chatty executable must never stall detection, and for feeding the hook
// program a test payload.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell {

namespace ProcessRunner {

struct Result {
    // The exit code for a normal exit; the signal number when a signal ended the child.
    int32_t status = 0;
    // Standard output cut to the byte limit, invalid UTF-8 replaced by U+FFFD.
    std::string output;

    bool operator==(const Result&) const = default;
};

// Runs the program at `path` (no PATH search, no shell) with `arguments`,
// inherited environment and working folder; standard input and standard error
// are the null device. Returns nothing when the program cannot be started or
// does not finish (end of output and exit) within `timeoutSeconds`. The child
// runs in its own process group; on time-out the group gets SIGTERM, then
// SIGKILL one second later, and the child is always reaped before returning.
// Output past `maxOutputBytes` is read and discarded so the child never blocks.
std::optional<Result> run(const std::string& path, const std::vector<std::string>& arguments,
                          double timeoutSeconds, size_t maxOutputBytes);

struct FeedResult {
    // The exit code (or the signal number) when the program ran and ended.
    std::optional<int32_t> status;
    // Otherwise why not: the reason it could not start ("No such file or
    // directory"), a failed step and its reason ("write: ..."), or that it did
    // not finish in time.
    std::string error;
};

// Runs the program at `path` (no PATH search, no shell) with `input` as its
// whole standard input (written before it starts, so it must fit in a pipe's
// buffer) and its output and errors going to the null device. A program still
// running after `timeoutSeconds` is ended as `run` ends one (SIGTERM to its
// group, SIGKILL a second later) and reaped; that counts as not having run.
FeedResult feed(const std::string& path, const std::vector<std::string>& arguments, std::string_view input,
                double timeoutSeconds);

}  // namespace ProcessRunner
}  // namespace harkwell
