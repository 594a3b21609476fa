#include "core/integration/ProcessRunner.h"
#include "core/capture/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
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

    // Output to the pipe, input and errors to the null device. The pipe's own
    // descriptors are close-on-exec, so nothing else of ours reaches the child.
    bool prepare(int outputFD) {
        if (!okay_) return false;
        if (posix_spawn_file_actions_adddup2(&actions_, outputFD, STDOUT_FILENO) != 0) return false;
        if (posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
            return false;
        if (posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0)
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

int pollTimeout(SteadyClock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

std::optional<Result> run(const std::string& path, const std::vector<std::string>& arguments,
                          double timeoutSeconds, size_t maxOutputBytes) {
    if (!(timeoutSeconds > 0)) timeoutSeconds = 0;  // NaN and negatives too
    timeoutSeconds = std::min(timeoutSeconds, 1e9);
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(timeoutSeconds));

    int pipeFDs[2];
    if (pipe2(pipeFDs, O_CLOEXEC) != 0) return std::nullopt;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawnError = EINVAL;
    {
        SpawnSetup setup;
        if (setup.prepare(pipeFDs[1])) {
            spawnError = posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), argv.data(),
                                     environ);
        }
    }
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
    if (WIFEXITED(*status)) {
        result.status = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.status = WTERMSIG(*status);
    } else {
        result.status = *status;
    }
    result.output = repairUtf8(kept);
    return result;
}

}  // namespace harkwell::ProcessRunner
