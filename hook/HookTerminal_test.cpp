// The terminal a real hook process records: under a pseudo-terminal the event
// carries "pts/N"; in a session without a terminal (and no terminal among the
// ancestors it looks at) it carries none.

#include <gtest/gtest.h>

#include <pty.h>

#include "hook/HookRunner_test.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

// Feeds `payload` to a pipe that becomes the child's standard input.
int payloadPipe(const std::string& payload) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // Small payloads fit in the pipe's buffer, so this cannot block.
    (void)!::write(fds[1], payload.data(), payload.size());
    ::close(fds[1]);
    return fds[0];
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST(HookTerminal, EventCarriesThePseudoTerminalItRunsUnder) {
    TempFolder folder;
    HarkwellPaths paths(folder / "data");
    int input = payloadPipe(postToolUse("on-a-pty"));
    ASSERT_GE(input, 0);
    std::string home = paths.home;
    const char* argv[] = {hookBinary(), "claude-code", "--home", home.c_str(), nullptr};

    int master = -1;
    pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input, 0);  // the payload on standard input; outputs stay on the terminal
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(input);
    std::string device = std::string(::ptsname(master)).substr(5);  // without "/dev/"

    // Whatever the hook writes to standard output or error shows up here.
    std::string written;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<size_t>(n));
    int status = waitFor(child);
    ::close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(written, "");
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sessionID, "on-a-pty");
    EXPECT_EQ(events[0].tty, device);
    EXPECT_TRUE(device.starts_with("pts/")) << device;
}

TEST(HookTerminal, NoTerminalInItsSessionMeansNoDevice) {
    TempFolder folder;
    HarkwellPaths paths(folder / "data");
    int input = payloadPipe(postToolUse("no-terminal"));
    ASSERT_GE(input, 0);
    std::string home = paths.home;
    const char* argv[] = {hookBinary(), "claude-code", "--home", home.c_str(), nullptr};

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new session has no controlling terminal. Six more generations in
        // it put this test process (which may well have a terminal) beyond the
        // six ancestors the hook looks at.
        if (::setsid() < 0) ::_exit(126);
        for (int generation = 0; generation < 6; ++generation) {
            pid_t next = ::fork();
            if (next < 0) ::_exit(125);
            if (next > 0) {
                int status = waitFor(next);
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
            }
        }
        ::dup2(input, 0);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(input);
    int status = waitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sessionID, "no-terminal");
    EXPECT_EQ(events[0].tty, std::nullopt);
}

}  // namespace
}  // namespace harkwell
