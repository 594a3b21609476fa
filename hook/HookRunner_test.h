#pragma once
// Runs the built harkwell-hook as a child process, the way an agent does:
// arguments, a payload on standard input, outputs captured, exit status and
// duration measured. Also reads back what a run left in a data folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/capture/EventCoding.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolDrainer.h"
#include "core/capture/SpoolTestSupport_test.h"
#include "core/capture/SpoolWriter.h"
#include "core/capture/TempFolder_test.h"

namespace harkwell::testing {

inline const char* hookBinary() { return HARKWELL_BINARY_DIR "/hook/harkwell-hook"; }

struct HookOptions {
    std::string input;
    // Keep standard input open after writing `input` until the hook has exited.
    bool inputStaysOpen = false;
    // The child's whole environment. HOME points nowhere by default, so a run
    // without "--home" can never touch the real data folder.
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=/nonexistent/harkwell-test-home"};
    std::string workingDirectory;  // empty: this process's
    // Signals blocked in the child from its start, as a parent's mask is inherited.
    std::vector<int> blockedSignals;
    // A hook still running this long is killed, so a broken watchdog fails the
    // test instead of hanging it.
    double killAfterSeconds = 20;
    // Runs the hook through this command (for example chroot DIR); the hook's
    // own path then follows, as `hookPath` or else the built binary's.
    std::vector<std::string> launcher;
    std::string hookPath;
};

inline HookOptions withInput(std::string input) {
    HookOptions options;
    options.input = std::move(input);
    return options;
}
// Runs the hook under a file-size limit of `blocks` 512-byte blocks, set in
// the child before the hook is started (as `ulimit -f` in the agent's shell).
inline HookOptions withFileSizeLimit(HookOptions options, int blocks) {
    options.launcher = {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\""};
    return options;
}
inline HookOptions withOpenInput(std::string input) {
    HookOptions options = withInput(std::move(input));
    options.inputStaysOpen = true;
    return options;
}

struct HookRun {
    int waitStatus = -1;
    std::string out;
    std::string err;
    double seconds = 0;
    size_t inputAccepted = 0;  // bytes of `input` the pipe took before the hook went away
    std::string unread;        // with inputStaysOpen: what the hook left in the pipe
    bool killed = false;       // still running after killAfterSeconds

    bool exitedWithZero() const { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }
};

inline HookRun runHook(const std::vector<std::string>& arguments, const HookOptions& options = {}) {
    ::signal(SIGPIPE, SIG_IGN);  // a hook that stops reading must not kill the test
    HookRun run;
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    std::vector<std::string> argv = options.launcher;
    argv.push_back(options.hookPath.empty() ? hookBinary() : options.hookPath);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers, envPointers;
    for (auto& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    auto environment = options.environment;
    for (auto& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : options.blockedSignals) sigaddset(&mask, signal);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // An agent starts the hook with the default disposition of SIGXFSZ: an
    // ignored one here would be inherited and hide what the hook does itself.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, argv.front().c_str(), &actions, &attributes, argvPointers.data(),
                                envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    if (!options.inputStaysOpen) ::close(in[0]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv.front();
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }

    std::thread writer([&] {
        size_t done = 0;
        while (done < options.input.size()) {
            ssize_t n = ::write(in[1], options.input.data() + done, options.input.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        run.inputAccepted = done;
        if (!options.inputStaysOpen) ::close(in[1]);
    });

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    auto deadline = started + std::chrono::duration<double>(options.killAfterSeconds);
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !run.killed) {
            ::kill(pid, SIGKILL);
            run.killed = true;
        }
        int ready = ::poll(fds, 2, run.killed ? -1 : static_cast<int>(std::max<int64_t>(left.count(), 1)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    while (::waitpid(pid, &run.waitStatus, 0) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    writer.join();
    if (options.inputStaysOpen) {
        ::fcntl(in[0], F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(in[0], buffer, sizeof buffer)) > 0) run.unread.append(buffer, static_cast<size_t>(n));
        ::close(in[0]);
        ::close(in[1]);
    }
    return run;
}

// The messages of the helper log, without their time stamps; every stamp must parse.
inline std::vector<std::string> logMessages(const HarkwellPaths& paths) {
    std::vector<std::string> messages;
    std::string text = readFile(paths.helperLogFile());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t space = line.find(' ');
        EXPECT_NE(space, std::string::npos) << line;
        if (space == std::string::npos) continue;
        EXPECT_TRUE(EventCoding::parseTimestamp(line.substr(0, space))) << line;
        messages.push_back(line.substr(space + 1));
    }
    return messages;
}

// Every event waiting in the spool (claimed, read and removed), oldest segment first.
inline std::vector<AgentEvent> drainSpool(const HarkwellPaths& paths, int64_t* invalidLines = nullptr) {
    SpoolDrainer drainer(paths, 2.0);
    std::vector<AgentEvent> events;
    for (const auto& segment : drainer.claimPendingFiles()) {
        auto result = drainer.readEvents(segment);
        events.insert(events.end(), result.events.begin(), result.events.end());
        if (invalidLines) *invalidLines += result.invalidLineCount;
        drainer.remove(segment);
    }
    return events;
}

// A Claude Code PostToolUse payload; `padding` bytes of tool output make it larger.
inline std::string postToolUse(const std::string& session = "session-1", size_t padding = 0) {
    return R"({"session_id":")" + session +
           R"(","cwd":"/home/dev/project","hook_event_name":"PostToolUse","tool_name":"Bash",)"
           R"("tool_input":{"command":"ls"},"tool_response":{"stdout":")" +
           std::string(padding, 'x') + R"("}})";
}

// The same payload padded to exactly `bytes` bytes.
inline std::string postToolUseOfSize(size_t bytes) {
    size_t base = postToolUse().size();
    return postToolUse("session-1", bytes - base);
}

}  // namespace harkwell::testing
