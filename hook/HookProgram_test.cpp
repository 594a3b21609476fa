// The hook program as the agents run it: command line, payloads, and every way
// a run can fail. Each failure must end with status 0, no output, at most one
// log line and nothing spooled.

#include <gtest/gtest.h>

#include <sys/file.h>

#include <functional>

#include "core/capture/SpoolSignal.h"
#include "hook/HookRunner_test.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

// Each test gets a fresh temporary folder; the data folder is the path "data" inside it, and a
// test expects it to stay absent unless a run or the test itself creates it.
class HookProgram : public ::testing::Test {
protected:
    TempFolder folder;
    HarkwellPaths paths{folder / "data"};

    // Takes the list by value and appends "--home" and the test's data folder, so the hook never
    // writes into the real user's default folder.
    std::vector<std::string> args(std::vector<std::string> front) const {
        front.push_back("--home");
        front.push_back(paths.home);
        return front;
    }
    // True if either the active spool file exists or any pending segment file is left in the spool
    // folder; together these cover every place an event could have gone.
    bool spoolHasAnything() const {
        return exists(paths.activeSpoolFile()) || !SpoolFileName::pendingFiles(paths.spoolDirectory()).empty();
    }
};

// The contract every run must meet, whether it succeeded or failed: exit status 0 and nothing at
// all on standard output or standard error.
void expectQuietExit(const HookRun& run) {
    EXPECT_TRUE(run.exitedWithZero()) << "wait status " << run.waitStatus;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST_F(HookProgram, SpoolsOneEventSignalsOnceAndLogsNothing) {
    // The listener is set up before the run so that it can count the one signal the hook sends
    // after spooling.
    SpoolSignalListener listener(paths);
    // The two dates bracket the run, so observedAt must fall between them.
    Date before = currentDate();
    auto run = runHook(args({"claude-code"}), withInput(postToolUse("abc-123")));
    Date after = currentDate();
    expectQuietExit(run);

    int64_t invalid = 0;
    auto events = drainSpool(paths, &invalid);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(invalid, 0);
    const AgentEvent& e = events[0];
    EXPECT_EQ(e.provider, Provider::claudeCode);
    EXPECT_EQ(e.channel, EventChannel::hook);
    EXPECT_EQ(e.origin, EventOrigin::live);
    EXPECT_EQ(e.eventType, "PostToolUse");
    EXPECT_EQ(e.category, EventCategory::activity);
    EXPECT_EQ(e.sessionID, "abc-123");
    // The working folder and the tool name come from the postToolUse payload fixture. The adapter
    // version matches the "--version" output below.
    EXPECT_EQ(e.cwd, "/home/dev/project");
    EXPECT_EQ(e.detail.toolName, "Bash");
    EXPECT_EQ(e.adapterVersion, "0.1.0");
    EXPECT_GE(e.observedAt, before);
    EXPECT_LE(e.observedAt, after);
    EXPECT_EQ(listener.drain(), 1u);
    // A successful run does not even create the log file.
    EXPECT_FALSE(exists(paths.helperLogFile()));
}

TEST_F(HookProgram, EveryRunGetsItsOwnIdentifier) {
    // Three identical Stop payloads: only the identifier may differ. Stop maps to turnCompleted,
    // and the "codex" source maps to codexCLI.
    for (int i = 0; i < 3; ++i) expectQuietExit(runHook(args({"codex"}), withInput(R"({"hook_event_name":"Stop"})")));
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].id, events[1].id);
    EXPECT_NE(events[1].id, events[2].id);
    EXPECT_EQ(events[0].category, EventCategory::turnCompleted);
    EXPECT_EQ(events[0].provider, Provider::codexCLI);
}

TEST_F(HookProgram, MissingOrUnknownSourceIsLoggedWithoutReadingInput) {
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"claude"}, {"Claude-Code"}, {"codex-hook"}, {"--test"}, {"", "claude-code"},
    };
    for (const auto& commandLine : commandLines) {
        // Each command line gets its own home, so every run's log must hold exactly one line.
        TempFolder home;
        HarkwellPaths here(home / "data");
        auto full = commandLine;
        full.insert(full.end(), {"--home", here.home});
        // withOpenInput leaves standard input open and reports what was left unread, which proves
        // the hook rejected the source before reading anything.
        auto run = runHook(full, withOpenInput(postToolUse()));
        expectQuietExit(run);
        EXPECT_EQ(run.unread, postToolUse()) << "standard input was read";
        EXPECT_EQ(logMessages(here),
                  std::vector<std::string>{"helper: unknown or missing source argument; event ignored"});
        // Rejection happens before the spool folder is made.
        EXPECT_FALSE(exists(here.spoolDirectory()));
    }
}

TEST_F(HookProgram, VersionWinsWhereverItStands) {
    const std::vector<std::vector<std::string>> commandLines = {
        {"--version"},
        {"claude-code", "--version"},
        {"--test", "codex", "--version", "--home", paths.home},
        {"nonsense", "--version"},
    };
    for (const auto& commandLine : commandLines) {
        auto run = runHook(commandLine, withOpenInput(postToolUse()));
        EXPECT_TRUE(run.exitedWithZero());
        EXPECT_EQ(run.out, "harkwell-hook 0.1.0\n");
        EXPECT_EQ(run.err, "");
        // The version is printed without reading standard input.
        EXPECT_EQ(run.unread, postToolUse());
    }
    EXPECT_FALSE(exists(paths.home));
}

TEST_F(HookProgram, ExtraArgumentsAndTestOption) {
    // Words after the source are ignored, and the event is still spooled.
    expectQuietExit(runHook(args({"claude-code", "extra", "arguments"}), withInput(postToolUse("s1"))));
    // Options may come before the source word; "--test" marks the event's origin as test instead
    // of live.
    expectQuietExit(runHook({"--test", "--home", paths.home, "codex"}, withInput(R"({"hook_event_name":"Interrupt"})")));
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].provider, Provider::claudeCode);
    EXPECT_EQ(events[0].sessionID, "s1");
    EXPECT_EQ(events[0].origin, EventOrigin::live);
    EXPECT_EQ(events[1].provider, Provider::codexCLI);
    // Events come back in the order they were spooled, so index 1 is the codex run. Interrupt maps
    // to turnInterrupted.
    EXPECT_EQ(events[1].category, EventCategory::turnInterrupted);
    EXPECT_EQ(events[1].origin, EventOrigin::test);
}

TEST_F(HookProgram, HomeOptionPlacesTheDataFolder) {
    // A trailing "--home" is ignored: the default folder under $HOME is used.
    TempFolder user;
    auto options = withInput(postToolUse("default-home"));
    // The environment is replaced so that HOME points at a temporary folder and the default data
    // folder lands inside it.
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + user.path()};
    expectQuietExit(runHook({"claude-code", "--home"}, options));
    // The default data folder is .local/share/Harkwell under $HOME.
    auto atDefault = drainSpool(HarkwellPaths(user / ".local/share/Harkwell"));
    ASSERT_EQ(atDefault.size(), 1u);
    EXPECT_EQ(atDefault[0].sessionID, "default-home");

    // A relative folder is taken from the working directory, unchanged.
    options.input = postToolUse("relative-home");
    // The run starts in the temporary folder, so "rel/data" resolves inside it.
    options.workingDirectory = user.path();
    expectQuietExit(runHook({"claude-code", "--home", "rel/data"}, options));
    auto atRelative = drainSpool(HarkwellPaths(user / "rel/data"));
    ASSERT_EQ(atRelative.size(), 1u);
    EXPECT_EQ(atRelative[0].sessionID, "relative-home");
}

TEST_F(HookProgram, CodexNotifyTakesItsPayloadFromTheLastArgument) {
    const std::string notify = R"({"type":"agent-turn-complete","thread-id":"t-1","turn-id":"turn-9","cwd":"/p"})";
    // The payload is the last argument, so "ignored" is skipped. The "{}" on standard input must
    // stay unread.
    auto run = runHook(args({"codex-notify", "ignored", notify}), withOpenInput("{}"));
    expectQuietExit(run);
    EXPECT_EQ(run.unread, "{}");
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].channel, EventChannel::notify);
    EXPECT_EQ(events[0].provider, Provider::codexCLI);
    EXPECT_EQ(events[0].category, EventCategory::turnCompleted);
    EXPECT_EQ(events[0].sessionID, "t-1");
    EXPECT_EQ(events[0].turnID, "turn-9");

    // Alone, the source word leaves an empty payload (and standard input unread).
    run = runHook({"codex-notify", "--home", paths.home}, withOpenInput(notify));
    expectQuietExit(run);
    EXPECT_EQ(run.unread, notify);
    EXPECT_EQ(logMessages(paths), std::vector<std::string>{"helper: codex-notify normalization failed: empty-payload"});
    EXPECT_FALSE(spoolHasAnything());
}

TEST_F(HookProgram, RejectedPayloadsLeaveOneLineAndNothingElse) {
    struct Case {
        std::string source;
        std::string input;
        std::string message;
    };
    // The limit is 1048576 bytes. The first case is one byte over; the second is far over, to
    // check that the whole input is still consumed.
    const Case cases[] = {
        {"claude-code", std::string(1048577, ' '),
         "helper: claude-code payload exceeded 1048576 bytes; event dropped"},
        {"codex", postToolUseOfSize(3 * 1048576 + 17), "helper: codex payload exceeded 1048576 bytes; event dropped"},
        {"claude-code", "", "helper: claude-code normalization failed: empty-payload"},
        {"codex", "not json", "helper: codex normalization failed: invalid-json"},
        {"claude-code", "{\"hook_event_name\":", "helper: claude-code normalization failed: invalid-json"},
        {"claude-code", "[1,2]", "helper: claude-code normalization failed: not-an-object"},
        {"codex", "\"a string\"", "helper: codex normalization failed: not-an-object"},
        {"codex", "42", "helper: codex normalization failed: not-an-object"},
    };
    for (const auto& c : cases) {
        TempFolder home;
        HarkwellPaths here(home / "data");
        // The spool folder is made first, so the missing active file shows that the hook chose not
        // to write, not that a folder was absent.
        HarkwellPaths::ensureDirectory(here.spoolDirectory());
        SpoolSignalListener listener(here);
        auto run = runHook({c.source, "--home", here.home}, withInput(c.input));
        expectQuietExit(run);
        // Too much input is still read to its end: the agent's write never fails.
        EXPECT_EQ(run.inputAccepted, c.input.size()) << c.message;
        EXPECT_EQ(logMessages(here), std::vector<std::string>{c.message});
        EXPECT_FALSE(exists(here.activeSpoolFile())) << c.message;
        EXPECT_EQ(listener.drain(), 0u) << c.message;
    }
}

TEST_F(HookProgram, PayloadOfExactlyTheLimitIsSpooled) {
    // Together with the 1048577-byte case above, this pins the limit as inclusive: exactly 1048576
    // bytes is still spooled.
    auto payload = postToolUseOfSize(1048576);
    ASSERT_EQ(payload.size(), 1048576u);
    expectQuietExit(runHook(args({"claude-code"}), withInput(payload)));
    auto events = drainSpool(paths);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail.toolName, "Bash");
    EXPECT_FALSE(exists(paths.helperLogFile()));
}

TEST_F(HookProgram, LockHeldElsewhereTimesOutOnceAfterHalfASecond) {
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    SpoolSignalListener listener(paths);
    // The test takes the spool lock itself with an exclusive flock and holds it for the whole run.
    int fd = ::open(paths.spoolLockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto run = runHook(args({"claude-code"}), withInput(postToolUse()));
    ::flock(fd, LOCK_UN);
    ::close(fd);

    expectQuietExit(run);
    // The hook waits about half a second before giving up; 0.45 leaves room for timer slack.
    EXPECT_GE(run.seconds, 0.45);
    EXPECT_EQ(logMessages(paths), std::vector<std::string>{"helper: claude-code spool write failed: lock-timeout"});
    EXPECT_FALSE(exists(paths.activeSpoolFile()));
    EXPECT_EQ(listener.drain(), 0u);
}

TEST_F(HookProgram, InputThatNeverEndsIsCutOffByTheWatchdog) {
    // An agent may start the hook with SIGALRM blocked (a child inherits its
    // parent's signal mask); the watchdog must fire all the same.
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "SIGALRM blocked" : "default signal mask");
        // The JSON is cut off and the input is never closed, so only the watchdog can end the run.
        auto options = withOpenInput(R"({"hook_event_name":)");
        if (blocked) options.blockedSignals = {SIGALRM};
        auto run = runHook(args({"claude-code"}), options);
        // killed means the harness had to stop the hook itself; it must instead end by its own
        // watchdog.
        EXPECT_FALSE(run.killed) << "still running after " << run.seconds << " s";
        expectQuietExit(run);
        // The watchdog fires near 3 seconds. The upper bound only catches a hang, not a precise
        // time.
        EXPECT_GE(run.seconds, 2.5);
        EXPECT_LE(run.seconds, 10.0);
        EXPECT_FALSE(exists(paths.helperLogFile()));
        // A watchdog cut-off drops the event silently: no log line and no spool folder.
        EXPECT_FALSE(exists(paths.spoolDirectory()));
    }
}

TEST_F(HookProgram, SpoolFailuresAreLoggedByKind) {
    // The active file is a folder: the append's open fails.
    HarkwellPaths::ensureDirectory(paths.activeSpoolFile());
    expectQuietExit(runHook(args({"claude-code"}), withInput(postToolUse())));
    // The message carries the open call's errno number after "errno".
    EXPECT_EQ(logMessages(paths),
              std::vector<std::string>{"helper: claude-code spool write failed: io-open-spool-errno21"});

    // The spool folder cannot be made: not a spool error, but still one line.
    TempFolder other;
    HarkwellPaths blocked(other / "data");
    HarkwellPaths::ensureDirectory(blocked.home);
    // A regular file takes the spool folder's path, so making the folder throws. The catch-all
    // handler logs the exception's type name.
    writeFile(blocked.spoolDirectory(), "in the way");
    expectQuietExit(runHook({"codex", "--home", blocked.home}, withInput(R"({"hook_event_name":"Stop"})")));
    EXPECT_EQ(logMessages(blocked), std::vector<std::string>{"helper: codex unexpected error: harkwell::FileSystemError"});
}

TEST_F(HookProgram, AFileSizeLimitIsALoggedWriteFailureNotASignal) {
    // A spool file already past the limit: the append's write cannot succeed.
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    std::string lines;
    while (lines.size() <= 1024) lines += EventCoding::encodeLine(sampleEvent());
    writeFile(paths.activeSpoolFile(), lines);
    SpoolSignalListener listener(paths);

    auto run = runHook(args({"claude-code"}), withFileSizeLimit(withInput(postToolUse()), 1));
    // Going past a file size limit normally raises SIGXFSZ, which would kill the process. The hook
    // must instead see the write fail with EFBIG.
    EXPECT_FALSE(WIFSIGNALED(run.waitStatus)) << "ended by signal " << WTERMSIG(run.waitStatus);
    expectQuietExit(run);
    EXPECT_EQ(logMessages(paths),
              std::vector<std::string>{"helper: claude-code spool write failed: io-write-errno" + std::to_string(EFBIG)});
    // The file is byte-for-byte unchanged, so no partial line was appended.
    EXPECT_EQ(readFile(paths.activeSpoolFile()), lines);
    EXPECT_EQ(listener.drain(), 0u);
}

TEST_F(HookProgram, ALooseDataFolderIsClosedBeforeTheEventIsSpooled) {
    // The mode is widened after mkdir because the umask could narrow a mode that mkdir is given.
    ASSERT_EQ(::mkdir(paths.home.c_str(), 0700), 0);
    ::chmod(paths.home.c_str(), 0777);
    expectQuietExit(runHook(args({"claude-code"}), withInput(postToolUse())));
    // The hook narrows the loose folder back to 0700 and still spools the event without logging.
    EXPECT_EQ(modeOf(paths.home), 0700u);
    EXPECT_EQ(modeOf(paths.spoolDirectory()), 0700u);
    EXPECT_EQ(drainSpool(paths).size(), 1u);
    EXPECT_FALSE(exists(paths.helperLogFile()));
}

// What another user could plant in or around the spool: the event is
// dropped, the hook says why in its log, and nothing is written through it.
TEST_F(HookProgram, SpoolThatIsNotPrivateAndOursIsRefusedAndSaysWhy) {
    struct Case {
        const char* name;
        // Only root can hand a folder to another user, so that case is skipped for other users.
        bool needsRoot;  // only root can give a folder to another user
        std::function<void(const HarkwellPaths&, const std::string& elsewhere)> plant;
        std::function<std::string(const HarkwellPaths&)> message;
    };
    const Case cases[] = {
        {"spool folder is a link", false,
         [](const HarkwellPaths& p, const std::string& elsewhere) {
             ASSERT_EQ(::symlink(elsewhere.c_str(), p.spoolDirectory().c_str()), 0);
         },
         [](const HarkwellPaths& p) {
             return p.spoolDirectory() + " is a symbolic link; Harkwell does not follow links in its data folder";
         }},
        {"spool file is a link", false,
         [](const HarkwellPaths& p, const std::string& elsewhere) {
             HarkwellPaths::ensureDirectory(p.spoolDirectory());
             ASSERT_EQ(::symlink((elsewhere + "/victim").c_str(), p.activeSpoolFile().c_str()), 0);
         },
         [](const HarkwellPaths& p) {
             return p.activeSpoolFile() + " is a symbolic link; Harkwell does not follow links in its data folder";
         }},
        {"spool folder of another user", true,
         [](const HarkwellPaths& p, const std::string&) {
             HarkwellPaths::ensureDirectory(p.spoolDirectory());
             ASSERT_EQ(::chown(p.spoolDirectory().c_str(), 4242, 4242), 0);
         },
         [](const HarkwellPaths& p) {
             return p.spoolDirectory() + " belongs to another user (uid 4242); Harkwell uses only files and folders of its own";
         }},
    };
    // Each case plants its trap in a fresh home. The "elsewhere" folder holds what a link would
    // lead to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;
        TempFolder home;
        HarkwellPaths here(home / "data");
        HarkwellPaths::ensureDirectory(here.home);
        const std::string elsewhere = home / "elsewhere";
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
        writeFile(elsewhere + "/victim", "keep\n");
        c.plant(here, elsewhere);

        expectQuietExit(runHook({"claude-code", "--home", here.home}, withInput(postToolUse())));
        EXPECT_EQ(logMessages(here), std::vector<std::string>{"helper: claude-code spool write failed: " + c.message(here)});
        // The file behind the link is untouched, and none of the spool's own files were created
        // beside it.
        EXPECT_EQ(readFile(elsewhere + "/victim"), "keep\n");
        EXPECT_FALSE(exists(elsewhere + "/events.jsonl"));
        EXPECT_FALSE(exists(elsewhere + "/spool.lock"));
    }
}

TEST_F(HookProgram, UnwritableLogStillEndsQuietly) {
    HarkwellPaths::ensureDirectory(paths.home);
    // A regular file takes the logs folder's path, so any log write fails.
    writeFile(paths.logsDirectory(), "not a folder");
    expectQuietExit(runHook(args({"claude-code"}), withInput("not json")));
    // An unknown source with no input at all must also exit quietly, even though its log line
    // cannot be written.
    expectQuietExit(runHook(args({"nonsense"})));
    EXPECT_FALSE(spoolHasAnything());
}

}  // namespace
}  // namespace harkwell
