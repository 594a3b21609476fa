#include "core/integration/ProcessRunner.h"
#include "core/capture/FileIO.h"
#include "core/capture/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harkwell::ProcessRunner {
namespace {

using SteadyClock = std::chrono::steady_clock;

class SpawnSetup {
public:
    SpawnSetup() {
        okay_ = posix_spawn_file_actions_init(&actions_) == 0;
        if (okay_ && posix_spawnattr_init(&attributes_) != 0) {
            posix_spawn_file_actions_destroy(&actions_);
            okay_ = false;
        }
    }
    ~SpawnSetup() {
        if (okay_) {
            posix_spawnattr_destroy(&attributes_);
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Input from `inputFD` and output to `outputFD`, each the null device when
    // -1; errors to the null device. Our pipes are close-on-exec, so nothing
    // else of ours reaches the child.
    bool prepare(int inputFD, int outputFD) {
        if (!okay_) return false;
        if (!redirect(inputFD, STDIN_FILENO, O_RDONLY) || !redirect(outputFD, STDOUT_FILENO, O_WRONLY) ||
            !redirect(-1, STDERR_FILENO, O_WRONLY))
            return false;

        // Own process group, so a time-out reaches whatever the child started;
        // default dispositions for the signals we rely on, even if our caller
        // ignores them (ignored signals survive exec).
        sigset_t mask;
        sigemptyset(&mask);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGPIPE);
        if (posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                       POSIX_SPAWN_SETSIGDEF) != 0)
            return false;
        if (posix_spawnattr_setpgroup(&attributes_, 0) != 0) return false;
        if (posix_spawnattr_setsigmask(&attributes_, &mask) != 0) return false;
        if (posix_spawnattr_setsigdefault(&attributes_, &defaults) != 0) return false;
        return true;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    bool redirect(int fd, int target, int nullMode) {
        if (fd >= 0) return posix_spawn_file_actions_adddup2(&actions_, fd, target) == 0;
        return posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", nullMode, 0) == 0;
    }

    bool okay_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

void sleepBriefly(SteadyClock::duration duration) {
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
    if (nanos <= 0) return;
    timespec request{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

// Whether the child has exited by `deadline`, without reaping it: while its
// zombie exists its process-group id cannot be reused, so the group may still
// be signalled safely.
bool waitForExit(pid_t pid, SteadyClock::time_point deadline) {
    auto step = std::chrono::milliseconds(1);
    for (;;) {
        siginfo_t info{};
        int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc == 0 && info.si_pid == pid) return true;
        if (rc != 0 && errno != EINTR) return true;  // not ours to wait for (already reaped)
        auto now = SteadyClock::now();
        if (now >= deadline) return false;
        sleepBriefly(std::min<SteadyClock::duration>(step, deadline - now));
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
}

// Blocking reap; the status, or nothing when the child was reaped elsewhere.
std::optional<int> reap(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t rc = waitpid(pid, &status, 0);
        if (rc == pid) return status;
        if (rc < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

void terminateGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    waitForExit(pid, SteadyClock::now() + std::chrono::seconds(1));
    // Also sweeps members that outlived the leader or ignore SIGTERM.
    kill(-pid, SIGKILL);
    reap(pid);
}

SteadyClock::time_point deadlineAfter(double& timeoutSeconds) {
    if (!(timeoutSeconds > 0)) timeoutSeconds = 0;  // NaN and negatives too
    timeoutSeconds = std::min(timeoutSeconds, 1e9);
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(timeoutSeconds));
}

// Starts the program at `path` with standard input and output as
// SpawnSetup::prepare takes them. Returns 0 or the error that stopped it.
int spawn(const std::string& path, const std::vector<std::string>& arguments, int inputFD, int outputFD,
          pid_t& pid) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup;
    if (!setup.prepare(inputFD, outputFD)) return EINVAL;
    return posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
}

int32_t statusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return status;
}

int pollTimeout(SteadyClock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

std::optional<Result> run(const std::string& path, const std::vector<std::string>& arguments,
                          double timeoutSeconds, size_t maxOutputBytes) {
    const auto deadline = deadlineAfter(timeoutSeconds);

    int pipeFDs[2];
    if (pipe2(pipeFDs, O_CLOEXEC) != 0) return std::nullopt;

    pid_t pid = -1;
    int spawnError = spawn(path, arguments, -1, pipeFDs[1], pid);
    close(pipeFDs[1]);
    if (spawnError != 0) {
        close(pipeFDs[0]);
        return std::nullopt;
    }

    std::string kept;
    char buffer[16384];
    bool finished = false;  // end of output reached
    for (;;) {
        int wait = pollTimeout(deadline);
        if (wait == 0) break;
        pollfd entry{pipeFDs[0], POLLIN, 0};
        int ready = poll(&entry, 1, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        ssize_t count = read(pipeFDs[0], buffer, sizeof buffer);
        if (count > 0) {
            // Past the limit the bytes are read (so the child never blocks on
            // a full pipe) but not kept.
            size_t room = maxOutputBytes > kept.size() ? maxOutputBytes - kept.size() : 0;
            kept.append(buffer, std::min(room, static_cast<size_t>(count)));
        } else if (count == 0) {
            finished = true;
            break;
        } else if (errno != EINTR && errno != EAGAIN) {
            finished = true;  // a broken pipe reads as its end
            break;
        }
    }
    close(pipeFDs[0]);

    // The wait for the exit shares the time-out: a child that closes its
    // output and then hangs is treated like one that never finishes.
    if (!finished || !waitForExit(pid, deadline)) {
        terminateGroup(pid);
        return std::nullopt;
    }
    auto status = reap(pid);
    if (!status) return std::nullopt;

    Result result;
    result.status = statusCode(*status);
    result.output = repairUtf8(kept);
    return result;
}

FeedResult feed(const std::string& path, const std::vector<std::string>& arguments, std::string_view input,
                double timeoutSeconds) {
    const double limit = timeoutSeconds;
    const auto deadline = deadlineAfter(timeoutSeconds);
    FeedResult result;
    // A program that cannot start is described by the reason alone ("No such
    // file or directory"); the other steps are named.
    auto failed = [&](std::string_view step, int error) {
        result.error = step.empty() ? errnoText(error) : std::string(step) + ": " + errnoText(error);
        return result;
    };

    int pipeFDs[2];
    if (pipe2(pipeFDs, O_CLOEXEC) != 0) return failed("pipe", errno);
    // The whole input goes in before the program starts; a write that would
    // block (input larger than the pipe) fails instead of hanging here.
    const int flags = fcntl(pipeFDs[1], F_GETFL);
    if (flags >= 0) fcntl(pipeFDs[1], F_SETFL, flags | O_NONBLOCK);
    if (int error = writeAll(pipeFDs[1], input)) {
        close(pipeFDs[0]);
        close(pipeFDs[1]);
        return failed("write", error);
    }
    close(pipeFDs[1]);

    pid_t pid = -1;
    int spawnError = spawn(path, arguments, pipeFDs[0], -1, pid);
    close(pipeFDs[0]);
    if (spawnError != 0) return failed("", spawnError);

    if (!waitForExit(pid, deadline)) {
        terminateGroup(pid);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", limit);
        result.error = std::string("it did not finish within ") + seconds + " s";
        return result;
    }
    auto status = reap(pid);
    if (!status) return failed("wait", ECHILD);
    result.status = statusCode(*status);
    return result;
}

}  // namespace harkwell::ProcessRunner
