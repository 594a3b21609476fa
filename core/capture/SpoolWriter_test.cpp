/*
 * Tests the spool writer's path from one event to the file system: line-size and rotation limits,
 * overflow pruning, repair of a partial line, lock time-outs, segment names and their order, and
 * the refusal to write through links, into pipes or into other users' files. Results are checked
 * by reading the files back directly, or through SpoolDrainer's readEvents and claimPendingFiles,
 * which show that what a writer appended is what the app receives. A process-wide write(2)
 * override lets one test force a zero-byte write. Forked children run the cases that change
 * process limits or signal handling, and the case that needs several writers at once.
 */
#include "core/capture/SpoolWriter.h"

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <regex>
#include <set>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/capture/FileIO.h"
#include "core/capture/SpoolDrainer.h"
#include "core/capture/SpoolTestSupport_test.h"
#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using namespace harkwell::testing;

// Test seam for a write(2) that reports no progress, which no real file system
// produces on demand. While armed, every write in this process returns 0;
// otherwise calls go straight to the kernel.
static std::atomic<bool> gWritesReturnZero{false};
// Defined with C linkage in the test binary, this write is the one the code under test calls, so
// the flag reaches appendBytes; when disarmed it issues the system call directly rather than
// calling back into itself.
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    if (gWritesReturnZero.load()) return 0;
    return ::syscall(SYS_write, fd, buffer, count);
}

namespace {

// The values the header lists for the hook program: a 2,097,152-byte active file, 8 overflow
// segments, a 0.5-second lock wait and 16,384-byte lines.
SpoolConfiguration hookConfiguration() {
    return SpoolConfiguration{2097152, 8, 0.5, 16384};
}

// Keeps what follows the last slash; a path with no slash gives npos + 1, which wraps to 0, so the
// whole string is kept.
std::vector<std::string> basenames(const std::vector<SpoolFileName::Entry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.url.substr(e.url.rfind('/') + 1));
    return names;
}

}  // namespace

// An io error's code joins the operation and errno as "io-<operation>-errno<n>"; equality compares
// kind, operation, errno and byte count, so a different errno or a different operation alone makes
// two errors unequal.
TEST(SpoolError, DiagnosticCodes) {
    EXPECT_EQ(SpoolError::io("flock", 9).diagnosticCode(), "io-flock-errno9");
    EXPECT_EQ(SpoolError::io("open-lock", 13).diagnosticCode(), "io-open-lock-errno13");
    EXPECT_EQ(SpoolError::lineTooLarge(20000).diagnosticCode(), "line-too-large(20000)");
    EXPECT_EQ(SpoolError::lockTimeout().diagnosticCode(), "lock-timeout");
    EXPECT_EQ(SpoolError::io("write", 5), SpoolError::io("write", 5));
    EXPECT_FALSE(SpoolError::io("write", 5) == SpoolError::io("write", 28));
    EXPECT_FALSE(SpoolError::io("write", 5) == SpoolError::io("rotate", 5));
    EXPECT_EQ(SpoolConfiguration(hookConfiguration()), hookConfiguration());
}

// The date's milliseconds, .678 here, become the final 678000 of the microsecond stamp; a default
// Date gives a stamp of 0, and the random part is 1 to 8 lower-case hex digits with no leading
// zero.
TEST(SpoolFileName, MakeWritesMicrosPidAndRandomHex) {
    Date at = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    std::string name = SpoolFileName::make(SpoolFileName::Prefix::overflow, at);
    std::regex shape("overflow-1767323045678000-" + std::to_string(::getpid()) + "-[0-9a-f]{1,8}\\.jsonl");
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    EXPECT_TRUE(std::regex_match(SpoolFileName::make(SpoolFileName::Prefix::ingest, Date{}),
                                 std::regex("ingest-0-[0-9]+-[0-9a-f]{1,8}\\.jsonl")));
    std::string random = name.substr(name.rfind('-') + 1);
    EXPECT_NE(random[0], '0') << "no leading zeros";
}

TEST(SpoolFileName, PendingFilesParsesAndOrders) {
    TempFolder tmp;
    // Every file is empty because pendingFiles goes by name only. A stamp may carry a sign, as
    // "+7" gives 7, and may reach INT64_MAX, while one more overflows and is dropped; other
    // prefixes, capitals, a bare sign, non-digits and a ".json" ending are dropped too.
    for (const char* name : {"overflow-5-1-a.jsonl", "ingest-5-1-a.jsonl", "ingest-4-9-z.jsonl",
                             "overflow-5-1-b.jsonl", "overflow--6--1-x.jsonl", "ingest-+7-1-a.jsonl",
                             "overflow-9223372036854775807-1-a.jsonl",
                             // not segments:
                             "events.jsonl", "spool.lock", "ingest-12.jsonl", "backup-1-2-3.jsonl",
                             "ingest-x1-2-3.jsonl", "ingest-1-2-3.json", "Ingest-1-2-3.jsonl",
                             "ingest-9223372036854775808-1-a.jsonl", "ingest-1x-2-3.jsonl", "ingest-+-2-3.jsonl"}) {
        writeFile(tmp / name, "");
    }
    auto entries = SpoolFileName::pendingFiles(tmp.path());
    // Micros decide first, so stamp 4 leads; at micros 5 both overflow names come before the
    // ingest one, and the two overflow names sort by name, a before b.
    EXPECT_EQ(basenames(entries),
              (std::vector<std::string>{"ingest-4-9-z.jsonl", "overflow-5-1-a.jsonl", "overflow-5-1-b.jsonl",
                                        "ingest-5-1-a.jsonl", "overflow--6--1-x.jsonl", "ingest-+7-1-a.jsonl",
                                        "overflow-9223372036854775807-1-a.jsonl"}));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].url, tmp / "ingest-4-9-z.jsonl");
    EXPECT_EQ(entries[0].prefix, SpoolFileName::Prefix::ingest);
    EXPECT_EQ(entries[0].micros, 4);
    EXPECT_EQ(entries[5].micros, 7);
    EXPECT_EQ(entries[6].micros, INT64_MAX);
    // A folder that does not exist lists as empty instead of throwing.
    EXPECT_TRUE(SpoolFileName::pendingFiles(tmp / "missing").empty());
}

TEST(SpoolWriter, LineSizeLimitIsInclusive) {
    TempFolder tmp;
    HarkwellPaths paths(tmp / "data");
    SpoolWriter writer(paths, hookConfiguration());
    try {
        // 16,385 bytes with the line feed is one over hookMaxLineBytes; the error comes before any
        // folder or lock file is made.
        writer.append(eventWithLineSize(16385));
        ADD_FAILURE() << "no error";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error.diagnosticCode(), "line-too-large(16385)");
    }
    EXPECT_FALSE(exists(paths.spoolDirectory()));
    EXPECT_FALSE(exists(paths.spoolLockFile()));

    writer.append(eventWithLineSize(16384));
    EXPECT_EQ(fileSize(paths.activeSpoolFile()), 16384);
    // The first successful append creates the spool folder as 0700 and the active and lock files
    // as 0600; the lock file holds no bytes because it is only locked.
    EXPECT_EQ(modeOf(paths.spoolDirectory()), 0700u);
    EXPECT_EQ(modeOf(paths.activeSpoolFile()), 0600u);
    EXPECT_EQ(modeOf(paths.spoolLockFile()), 0600u);
    EXPECT_EQ(fileSize(paths.spoolLockFile()), 0);
}

TEST(SpoolWriter, RotationBoundary) {
    // The active file may reach the limit exactly; one byte more rotates first.
    const size_t line = 300;
    for (size_t room : {line, line - 1}) {
        TempFolder tmp;
        HarkwellPaths paths(tmp.path());
        HarkwellPaths::ensureDirectory(paths.spoolDirectory());
        // room - 1 x's plus a line feed leave exactly room bytes free. With room 300, the 300-byte
        // line brings the file to exactly 2,097,152 and it stays. With room 299 the total would be
        // 2,097,153, so the old contents move to an overflow segment first and the active file
        // holds only the new line.
        std::string existing = std::string(2097152 - room - 1, 'x') + "\n";
        writeFile(paths.activeSpoolFile(), existing);
        SpoolWriter(paths, hookConfiguration()).append(eventWithLineSize(line));

        auto segments = SpoolFileName::pendingFiles(paths.spoolDirectory());
        if (room == line) {
            EXPECT_TRUE(segments.empty());
            EXPECT_EQ(fileSize(paths.activeSpoolFile()), 2097152);
        } else {
            ASSERT_EQ(segments.size(), 1u);
            EXPECT_EQ(segments[0].prefix, SpoolFileName::Prefix::overflow);
            EXPECT_EQ(readFile(segments[0].url), existing);
            EXPECT_EQ(fileSize(paths.activeSpoolFile()), static_cast<int64_t>(line));
        }
    }
}

TEST(SpoolWriter, FirstAppendNeverRotatesWhateverItsSize) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    SpoolWriter writer(paths, SpoolConfiguration{10, 8, 0.5, 16384});
    // With no active file there is nothing to rotate, whatever the size being added.
    EXPECT_FALSE(writer.rotateIfNeeded(1000));  // no active file, no folder
    // The first event is written even though it is larger than the 10-byte limit.
    writer.append(sampleEvent());
    EXPECT_TRUE(SpoolFileName::pendingFiles(paths.spoolDirectory()).empty());
    // This append finds the file over the limit and rotates it first, giving one segment.
    writer.append(sampleEvent());
    EXPECT_EQ(SpoolFileName::pendingFiles(paths.spoolDirectory()).size(), 1u);
}

TEST(SpoolWriter, PruningKeepsNewestOverflowAndAllIngestSegments) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    for (int i = 1; i <= 8; ++i) writeFile(paths.spoolDirectory() + "/overflow-" + std::to_string(i) + "-1-a.jsonl", "x\n");
    writeFile(paths.spoolDirectory() + "/ingest-0-1-a.jsonl", "x\n");
    writeFile(paths.spoolDirectory() + "/ingest-3-1-a.jsonl", "x\n");
    writeFile(paths.activeSpoolFile(), "old\n");

    // Stamps 1 to 8 already fill maxOverflowFiles. The 4-byte active file plus any event exceeds
    // the 4-byte limit, so this append rotates it into a ninth overflow segment, and pruning must
    // drop one.
    SpoolWriter writer(paths, SpoolConfiguration{4, 8, 0.5, 16384});
    writer.append(sampleEvent());

    auto names = basenames(SpoolFileName::pendingFiles(paths.spoolDirectory()));
    // 10 = the 8 newest overflow segments (2 to 8 plus the rotated file) and both ingest segments,
    // which pruning leaves alone.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "ingest-0-1-a.jsonl");
    EXPECT_EQ(names[1], "overflow-2-1-a.jsonl");  // overflow-1 was the oldest
    EXPECT_EQ(names[2], "overflow-3-1-a.jsonl");  // equal stamps: overflow first
    EXPECT_EQ(names[3], "ingest-3-1-a.jsonl");
    EXPECT_EQ(names[8], "overflow-8-1-a.jsonl");
    // The rotated segment takes a current-time stamp far above 8, so it sorts last and holds the
    // old active contents.
    EXPECT_EQ(names[9].rfind("overflow-", 0), 0u);
    EXPECT_EQ(readFile(paths.spoolDirectory() + "/" + names[9]), "old\n");

    // A limit of 0 keeps no overflow segment at all.
    writer.configuration.maxOverflowFiles = 0;
    // The active file now holds one event, over the 4-byte limit, so this append rotates again,
    // and a limit of 0 removes that new overflow segment along with the rest.
    writer.append(sampleEvent());
    for (const auto& name : basenames(SpoolFileName::pendingFiles(paths.spoolDirectory()))) {
        EXPECT_EQ(name.rfind("ingest-", 0), 0u) << name;
    }
}

TEST(SpoolWriter, PartialLineFromAKilledWriterDoesNotSwallowTheNextEvent) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    AgentEvent before = sampleEvent();
    AgentEvent after = sampleEvent();
    std::string good = EventCoding::encodeLine(before);
    writeFile(paths.activeSpoolFile(), good + good.substr(0, 40));  // killed mid-line

    SpoolWriter(paths, hookConfiguration()).append(after);
    std::string data = readFile(paths.activeSpoolFile());
    // The fragment gets its own closing line feed before the new line. The drainer therefore sees
    // both whole events and counts the fragment as one invalid line instead of joining it to the
    // next event.
    EXPECT_EQ(data, good + good.substr(0, 40) + "\n" + EventCoding::encodeLine(after));

    SpoolReadResult read = SpoolDrainer(paths, 2.0).readEvents(paths.activeSpoolFile());
    EXPECT_EQ(read.events, (std::vector<AgentEvent>{before, after}));
    EXPECT_EQ(read.invalidLineCount, 1);

    // A complete file gets no extra line feed.
    SpoolWriter(paths, hookConfiguration()).append(before);
    EXPECT_EQ(readFile(paths.activeSpoolFile()), data + EventCoding::encodeLine(before));
}

TEST(SpoolWriter, PartialLineAtTheRotationLimitMovesAsideUntouched) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    AgentEvent event = eventWithLineSize(300);
    // 700 bytes of partial line + 300 = 1000 fits only without the separator.
    writeFile(paths.activeSpoolFile(), std::string(700, 'x'));
    // The size check counts the separating line feed: 700 + 1 + 300 = 1001 exceeds 1000. So the
    // fragment is moved aside as it is, with no line feed added, and the new active file starts
    // clean.
    SpoolWriter(paths, SpoolConfiguration{1000, 8, 0.5, 16384}).append(event);
    auto segments = SpoolFileName::pendingFiles(paths.spoolDirectory());
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(readFile(segments[0].url), std::string(700, 'x'));
    EXPECT_EQ(readFile(paths.activeSpoolFile()), EventCoding::encodeLine(event));
}

TEST(SpoolWriter, LockTimeoutAgainstAnotherOpenFileDescription) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    // flock locks belong to an open file description, so this second open of the lock file, in the
    // same process, blocks the writer just as another process would.
    int holder = ::open(paths.spoolLockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    SpoolWriter writer(paths, SpoolConfiguration{2097152, 8, 0.3, 16384});
    auto start = std::chrono::steady_clock::now();
    try {
        writer.append(sampleEvent());
        ADD_FAILURE() << "no error";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error, SpoolError::lockTimeout());
    }
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The writer keeps trying for the whole 0.3 s before giving up, and a failed append leaves no
    // active file behind.
    EXPECT_GE(waited, 0.3);
    EXPECT_FALSE(exists(paths.activeSpoolFile()));

    // A zero time-out still makes its one attempt.
    writer.configuration.lockTimeout = 0;
    EXPECT_THROW(writer.append(sampleEvent()), SpoolError);
    ::flock(holder, LOCK_UN);
    EXPECT_NO_THROW(writer.append(sampleEvent()));
    ::close(holder);
    // Only the append after the unlock reached the file; the two that failed added no line.
    EXPECT_EQ(SpoolDrainer(paths, 2.0).readEvents(paths.activeSpoolFile()).events.size(), 1u);
}

TEST(SpoolWriter, AppendBytes) {
    TempFolder tmp;
    // Empty data still creates the file, with mode 0600 and no bytes.
    SpoolWriter::appendBytes("", tmp / "empty");
    EXPECT_EQ(fileSize(tmp / "empty"), 0);
    EXPECT_EQ(modeOf(tmp / "empty"), 0600u);
    SpoolWriter::appendBytes("ab", tmp / "two");
    SpoolWriter::appendBytes("cd", tmp / "two");
    EXPECT_EQ(readFile(tmp / "two"), "abcd");
    try {
        // A missing parent folder fails the open with ENOENT (2); appendBytes does not create
        // folders.
        SpoolWriter::appendBytes("x", tmp / "missing/file");
        ADD_FAILURE() << "no error";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error.diagnosticCode(), "io-open-spool-errno2");
    }
    // A write that fails (here past a file-size limit, in a child that ignores
    // SIGXFSZ as the hook does) is a write error.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A 1-byte file-size limit; with SIGXFSZ ignored, writing past it returns EFBIG instead of
        // ending the process.
        struct rlimit limit {1, 1};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SpoolWriter::appendBytes("xy", tmp / "limited");
        } catch (const SpoolError& error) {
            ::_exit(error.diagnosticCode() == "io-write-errno" + std::to_string(EFBIG) ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A death by signal, or any status other than 0, fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The spool and the logs are appended to only where a regular file of this
// user is (or none yet): never through a link, never into a pipe, never into
// another user's file.
TEST(SpoolWriter, AppendsOnlyToARegularFileOfItsOwn) {
    TempFolder tmp;
    const std::string victim = tmp / "victim";
    writeFile(victim, "keep\n");
    ASSERT_EQ(::symlink(victim.c_str(), (tmp / "link").c_str()), 0);
    try {
        // The link itself is refused: symbolicLink is reported for the link's own path, and its
        // target keeps its contents.
        SpoolWriter::appendBytes("{}\n", tmp / "link");
        ADD_FAILURE() << "appended through a link";
    } catch (const UnsafePathError& error) {
        EXPECT_EQ(error.reason(), UnsafePathError::Reason::symbolicLink);
        EXPECT_EQ(error.path(), tmp / "link");
    }
    EXPECT_EQ(readFile(victim), "keep\n");

    // A pipe: without a reader the open fails at once instead of waiting for
    // one; with a reader it is refused as what it is.
    const std::string pipe = tmp / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        // Opening a pipe for writing with O_NONBLOCK and no reader fails with ENXIO, so this shows
        // the open does not wait for a reader.
        SpoolWriter::appendBytes("{}\n", pipe);
        ADD_FAILURE() << "appended to a pipe without a reader";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error.diagnosticCode(), "io-open-spool-errno" + std::to_string(ENXIO));
    }
    // Non-blocking, so opening the reader does not wait for a writer either.
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    try {
        // With a reader present the open succeeds, and the type check after it rejects the pipe as
        // notRegularFile.
        SpoolWriter::appendBytes("{}\n", pipe);
        ADD_FAILURE() << "appended to a pipe";
    } catch (const UnsafePathError& error) {
        EXPECT_EQ(error.reason(), UnsafePathError::Reason::notRegularFile);
        EXPECT_EQ(std::string(error.what()), pipe + " is a named pipe, not a regular file");
    }
    char unread;
    // With no writer left and nothing in the pipe, read returns 0; a single delivered byte would
    // make it return 1.
    EXPECT_EQ(::read(reader, &unread, 1), 0) << "bytes reached the pipe";
    ::close(reader);

    if (::geteuid() == 0) {  // only root can give a file to another user
        const std::string foreign = tmp / "foreign";
        writeFile(foreign, "theirs\n");
        // 4242 stands for any other user; the file is regular and not a link, so only the owner
        // check can refuse it.
        ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
        try {
            SpoolWriter::appendBytes("{}\n", foreign);
            ADD_FAILURE() << "appended to another user's file";
        } catch (const UnsafePathError& error) {
            EXPECT_EQ(error.reason(), UnsafePathError::Reason::otherOwner);
        }
        EXPECT_EQ(readFile(foreign), "theirs\n");
    }
}

TEST(SpoolWriter, LockFileAndSpoolFolderAreNeverLinks) {
    TempFolder tmp;
    HarkwellPaths paths(tmp / "data");
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    const std::string victim = tmp / "victim";
    writeFile(victim, "");
    // The lock file is a link to a file the test owns. Both SpoolLock alone and a whole append
    // refuse it, which leaves the target empty and makes no active file.
    ASSERT_EQ(::symlink(victim.c_str(), paths.spoolLockFile().c_str()), 0);
    EXPECT_THROW(SpoolLock(paths, 0.1), UnsafePathError);
    EXPECT_THROW(SpoolWriter(paths, hookConfiguration()).append(sampleEvent()), UnsafePathError);
    EXPECT_EQ(fileSize(victim), 0);
    EXPECT_FALSE(exists(paths.activeSpoolFile()));

    // A spool folder that is a link: nothing is made where it points.
    TempFolder other;
    HarkwellPaths linked(other / "data");
    // Only the data folder is made, so the spool folder's name is free for the link.
    HarkwellPaths::ensureDirectory(linked.home);
    // The spool folder itself is a link into the first temporary folder; the append throws without
    // creating events.jsonl or spool.lock there.
    ASSERT_EQ(::symlink(tmp.path().c_str(), linked.spoolDirectory().c_str()), 0);
    EXPECT_THROW(SpoolWriter(linked, hookConfiguration()).append(sampleEvent()), UnsafePathError);
    EXPECT_FALSE(exists(tmp / "events.jsonl"));
    EXPECT_FALSE(exists(tmp / "spool.lock"));
}

TEST(SpoolWriter, WriteThatMakesNoProgressIsAnError) {
    TempFolder tmp;
    // While armed, every write in this process returns 0, including test output, so the flag is
    // cleared before any assertion can print or return early.
    gWritesReturnZero = true;
    std::optional<SpoolError> caught;
    try {
        SpoolWriter::appendBytes("abc", tmp / "file");
    } catch (const SpoolError& error) {
        caught = error;
    }
    gWritesReturnZero = false;
    ASSERT_TRUE(caught) << "returned (or spun) instead of failing";
    EXPECT_EQ(caught->kind(), SpoolError::Kind::io);
    EXPECT_EQ(caught->operation(), "write");
    // A zero-byte write carries no errno of its own; appendBytes reports it as EIO instead of
    // looping.
    EXPECT_EQ(caught->diagnosticCode(), "io-write-errno" + std::to_string(EIO));
}

TEST(SpoolWriter, ConcurrentWritersInSeveralProcessesLoseNothing) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    constexpr int processes = 6;
    constexpr int perProcess = 150;
    // A tiny active file: nearly every few appends rotate, so appends race with renames.
    const SpoolConfiguration configuration{1500, 1000000, 60.0, 16384};

    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // In the child, any exception becomes exit status 1, and _exit skips the exit handlers and
        // test machinery inherited from the parent.
        if (pid == 0) {
            int status = 0;
            try {
                SpoolWriter writer(paths, configuration);
                for (int i = 0; i < perProcess; ++i) {
                    // The event type names the process and the index, so all 900 events are
                    // distinct.
                    AgentEvent e = sampleEvent("p" + std::to_string(p) + "-" + std::to_string(i));
                    writer.append(e);
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    SpoolDrainer drainer(paths, 10.0);
    std::set<std::string> seen;
    std::set<Uuid> ids;
    int64_t invalid = 0;
    // claimPendingFiles also takes the active file as an ingest segment, which is why it is gone
    // afterwards; no segment may exceed the active-file limit.
    for (const std::string& segment : drainer.claimPendingFiles()) {
        EXPECT_LE(fileSize(segment), configuration.maxActiveFileBytes);
        SpoolReadResult read = drainer.readEvents(segment);
        invalid += read.invalidLineCount;
        for (const auto& e : read.events) {
            seen.insert(e.eventType);
            ids.insert(e.id);
        }
    }
    // No torn or interleaved lines, and 900 distinct types and ids: no event was lost, split or
    // duplicated across rotations.
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(seen.size(), static_cast<size_t>(processes * perProcess));
    EXPECT_EQ(ids.size(), static_cast<size_t>(processes * perProcess));
    EXPECT_FALSE(exists(paths.activeSpoolFile()));
}
