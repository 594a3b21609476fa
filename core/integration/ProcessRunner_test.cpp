#include "core/integration/ProcessRunner.h"
#include "core/capture/Utf8.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/FileIO.h"
#include "core/capture/TempFolder_test.h"
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

std::optional<ProcessRunner::Result> shell(const std::string& script, double timeout = 30,
                                           size_t limit = 65536) {
    return ProcessRunner::run("/bin/sh", {"-c", script}, timeout, limit);
}

// No child of this process is left unreaped.
bool noChildrenLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// The process is gone or a zombie that is no longer ours to reap.
bool processEnded(pid_t pid) {
    std::string text;
    // Gone, or reaped between the open and the read (ESRCH).
    try {
        text = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const FileSystemError&) {
        return true;
    }
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

pid_t readPid(const fs::path& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}


TEST(ProcessRunner, PassesOutputAndExitStatusThrough) {
    struct Case {
        const char* script;
        int32_t status;
        const char* output;
    };
    const Case cases[] = {
        {"printf 'tool 1.2.3\\n'", 0, "tool 1.2.3\n"},
        {"printf partial; exit 2", 2, "partial"},
        {"exit 255", 255, ""},
        {"printf 'a\\377b\\300\\200c\\342\\202'", 0, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
        {"printf 'caf\\303\\251'", 0, "caf\xC3\xA9"},
        {"kill -9 $$", SIGKILL, ""},
    };
    for (const auto& c : cases) {
        auto result = shell(c.script);
        ASSERT_TRUE(result) << c.script;
        EXPECT_EQ(result->status, c.status) << c.script;
        EXPECT_EQ(result->output, c.output) << c.script;
    }
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    auto result = ProcessRunner::run("/bin/echo", {"--version", "a b", "$HOME", "*"}, 30, 1024);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->output, "--version a b $HOME *\n");
}

TEST(ProcessRunner, ProgramsThatCannotStartGiveNothing) {
    harkwell::testing::TempFolder folder;
    const fs::path notExecutable = fs::path(folder.path()) / "plain";
    std::ofstream(notExecutable) << "#!/bin/sh\necho hi\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_FALSE(ProcessRunner::run((fs::path(folder.path()) / "missing").string(), {}, 30, 1024));
    EXPECT_FALSE(ProcessRunner::run(folder.path(), {}, 30, 1024));
    if (geteuid() != 0) {
        EXPECT_FALSE(ProcessRunner::run(notExecutable.string(), {}, 30, 1024));
    }
    // No search of PATH: a bare name is a path relative to nothing we chose.
    EXPECT_FALSE(ProcessRunner::run("definitely-not-a-harkwell-program", {}, 30, 1024));
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunner, StandardInputAndErrorAreTheNullDevice) {
    auto result = shell("cat; echo status=$?; echo noise >&2; readlink /proc/self/fd/0 /proc/self/fd/2");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, "status=0\n/dev/null\n/dev/null\n");
}

TEST(ProcessRunner, KeepsOnlyTheFirstBytesUpToTheLimit) {
    auto result = shell("yes 0123456789abcdef | head -c 100000");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 0);
    ASSERT_EQ(result->output.size(), 65536u);
    EXPECT_EQ(result->output.substr(0, 17), "0123456789abcdef\n");

    // Far more than a pipe holds: the child must be able to write it all and exit 0.
    // Were the rest not read, head would die of SIGPIPE (status 13) instead of exiting 0.
    auto big = ProcessRunner::run("/usr/bin/head", {"-c", "20000000", "/dev/zero"}, 60, 10);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 0);
    EXPECT_EQ(big->output, std::string(10, '\0'));

    // A multi-byte character cut by the limit becomes one replacement character.
    auto cut = ProcessRunner::run("/bin/sh", {"-c", "printf 'ab\\303\\251'"}, 30, 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->output, "ab\xEF\xBF\xBD");
}

TEST(ProcessRunner, TimeOutTerminatesTheWholeGroupAndReaps) {
    harkwell::testing::TempFolder folder;
    const auto pidFile = fs::path(folder.path()) / "grandchild.pid";
    auto started = steady_clock::now();
    // The child starts a grandchild that also holds the pipe, then hangs.
    auto result = shell("sleep 300 & echo $! > '" + pidFile.string() + "'; wait", 1);
    auto elapsed = steady_clock::now() - started;
    EXPECT_FALSE(result);
    EXPECT_LT(elapsed, std::chrono::seconds(60));
    pid_t grandchild = readPid(pidFile);
    ASSERT_GT(grandchild, 0);
    for (int i = 0; i < 500 && !processEnded(grandchild); ++i) usleep(10'000);
    EXPECT_TRUE(processEnded(grandchild)) << "the grandchild outlived the time-out";
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunner, ChildThatIgnoresTerminateIsKilled) {
    harkwell::testing::TempFolder folder;
    const auto pidFile = fs::path(folder.path()) / "stubborn.pid";
    // SIGTERM ignored by the shell and (inherited through exec) by sleep.
    auto result = shell("trap '' TERM; sleep 300 & echo $! > '" + pidFile.string() + "'; wait; wait", 1);
    EXPECT_FALSE(result);
    pid_t stubborn = readPid(pidFile);
    ASSERT_GT(stubborn, 0);
    for (int i = 0; i < 500 && !processEnded(stubborn); ++i) usleep(10'000);
    EXPECT_TRUE(processEnded(stubborn));
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunner, ChildThatClosesItsOutputAndHangsTimesOut) {
    auto result = shell("exec >&-; sleep 300", 1);
    EXPECT_FALSE(result);
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunner, ChildDoesNotInheritIgnoredTerminateOrPipeSignals) {
    struct sigaction ignore {}, previousTerm{}, previousPipe{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &previousTerm);
    sigaction(SIGPIPE, &ignore, &previousPipe);
    auto result = ProcessRunner::run("/bin/grep", {"SigIgn", "/proc/self/status"}, 30, 1024);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    ASSERT_TRUE(result);
    auto tab = result->output.find('\t');
    ASSERT_NE(tab, std::string::npos) << result->output;
    unsigned long long ignored = std::stoull(result->output.substr(tab + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGTERM - 1)), 0u);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
}

// Our pipe ends are close-on-exec: a child sees exactly one pipe (its own
// output), never the read end of its own run or the ends of runs going on
// at the same time in other threads.
TEST(ProcessRunner, ChildrenInheritNoPipesOfConcurrentRuns) {
    // Pipes this test process itself passes on (say, from the test driver) are not ours.
    size_t inherited = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        int fd = std::atoi(entry.path().filename().c_str());
        std::error_code error;
        auto target = fs::read_symlink(entry.path(), error).string();
        if (fd > 2 && target.starts_with("pipe:") && !(fcntl(fd, F_GETFD) & FD_CLOEXEC)) ++inherited;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> background;
    for (int i = 0; i < 3; ++i) {
        background.emplace_back([&] {
            while (!stop) ProcessRunner::run("/bin/sleep", {"0.05"}, 30, 1024);
        });
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> probes;
    for (int t = 0; t < 3; ++t) {
        probes.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                auto result = ProcessRunner::run("/bin/ls", {"-l", "/proc/self/fd"}, 30, 65536);
                if (!result) {
                    ++failures;
                    continue;
                }
                size_t pipes = 0;
                for (size_t at = result->output.find("pipe:"); at != std::string::npos;
                     at = result->output.find("pipe:", at + 1)) {
                    ++pipes;
                }
                if (pipes != 1 + inherited) {
                    ++failures;
                    ADD_FAILURE() << result->output;
                }
            }
        });
    }
    for (auto& probe : probes) probe.join();
    stop = true;
    for (auto& thread : background) thread.join();
    EXPECT_EQ(failures, 0);
}

TEST(ProcessRunner, DecodingReplacesEachInvalidSequence) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\xAF", r + r},                  // overlong form: every byte
        {"\xE2\x82", r},                      // truncated: one for the prefix
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"a\xFF" "b", "a" + r + "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(repairUtf8(c.in), c.out);
}

// The test payload reaches the program as its whole standard input, which
// ends there; output and errors go nowhere; any exit status counts as a run.
TEST(ProcessRunnerFeed, HandsTheInputOverAndReportsTheExit) {
    harkwell::testing::TempFolder folder;
    const fs::path copy = fs::path(folder.path()) / "stdin";
    const std::string payload = "{\"hook_event_name\":\"SessionStart\"}";
    auto result = ProcessRunner::feed(
        "/bin/sh",
        {"-c",
         "cat > \"$0\"; fds=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$fds\" > \"$0.fds\"; "
         "echo noise; echo noise >&2; exit 3",
         copy.string()},
        payload, 30);
    ASSERT_TRUE(result.status) << result.error;
    EXPECT_EQ(*result.status, 3);
    EXPECT_TRUE(result.error.empty());
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), payload);
    std::ifstream fds(copy.string() + ".fds");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(fds)), {}), "/dev/null\n/dev/null\n");
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunnerFeed, ProgramsThatCannotStartSayWhy) {
    harkwell::testing::TempFolder folder;
    auto missing = ProcessRunner::feed((fs::path(folder.path()) / "missing").string(), {}, "{}", 30);
    EXPECT_FALSE(missing.status);
    EXPECT_EQ(missing.error, "No such file or directory");
    auto folderItself = ProcessRunner::feed(folder.path(), {}, "{}", 30);
    EXPECT_FALSE(folderItself.status);
    EXPECT_EQ(folderItself.error, "Permission denied");
    EXPECT_TRUE(noChildrenLeft());
}

// A hook program that never ends must not hold its caller: past the
// time-out its whole group is ended and it counts as not having run.
TEST(ProcessRunnerFeed, ProgramThatNeverEndsIsEndedAtTheTimeOut) {
    harkwell::testing::TempFolder folder;
    const auto pidFile = fs::path(folder.path()) / "child.pid";
    auto started = steady_clock::now();
    auto result = ProcessRunner::feed(
        "/bin/sh", {"-c", "trap '' TERM; sleep 300 & echo $! > '" + pidFile.string() + "'; wait; wait"}, "{}", 0.5);
    EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_FALSE(result.status);
    EXPECT_EQ(result.error, "it did not finish within 0.5 s");
    pid_t grandchild = readPid(pidFile);
    ASSERT_GT(grandchild, 0);
    for (int i = 0; i < 500 && !processEnded(grandchild); ++i) usleep(10'000);
    EXPECT_TRUE(processEnded(grandchild));
    EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessRunnerFeed, InputLargerThanAPipeFailsInsteadOfHanging) {
    auto result = ProcessRunner::feed("/bin/cat", {}, std::string(4 << 20, 'x'), 30);
    EXPECT_FALSE(result.status);
    EXPECT_EQ(result.error.rfind("write: ", 0), 0u) << result.error;
    EXPECT_TRUE(noChildrenLeft());
}

}  // namespace
}  // namespace harkwell
