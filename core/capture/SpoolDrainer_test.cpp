#include "core/capture/SpoolDrainer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/file.h>

#include <gtest/gtest.h>

#include "core/capture/FileIO.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolTestSupport_test.h"
#include "core/capture/SpoolWriter.h"
#include "core/capture/TempFolder_test.h"

using namespace harkwell;
using namespace harkwell::testing;

namespace {

std::string basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> basenames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(basename(p));
    return names;
}

}  // namespace

TEST(SpoolDrainer, NoSpoolFolder) {
    TempFolder tmp;
    HarkwellPaths paths(tmp / "data");
    SpoolDrainer drainer(paths, 2.0);
    EXPECT_EQ(drainer.pendingSegmentCount(), 0);
    EXPECT_FALSE(exists(paths.spoolDirectory()));  // counting creates nothing
    EXPECT_TRUE(drainer.claimPendingFiles().empty());
    EXPECT_EQ(modeOf(paths.spoolDirectory()), 0700u);
    EXPECT_EQ(modeOf(paths.spoolLockFile()), 0600u);
}

TEST(SpoolDrainer, EmptyActiveFileIsNeitherClaimedNorCounted) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    writeFile(paths.activeSpoolFile(), "");
    for (const char* name : {"overflow-10-1-a.jsonl", "ingest-20-1-a.jsonl", "overflow-30-1-a.jsonl"}) {
        writeFile(paths.spoolDirectory() + "/" + name, "x\n");
    }
    SpoolDrainer drainer(paths, 2.0);
    EXPECT_EQ(drainer.pendingSegmentCount(), 3);
    EXPECT_EQ(basenames(drainer.claimPendingFiles()),
              (std::vector<std::string>{"overflow-10-1-a.jsonl", "ingest-20-1-a.jsonl", "overflow-30-1-a.jsonl"}));
    EXPECT_TRUE(exists(paths.activeSpoolFile()));
}

TEST(SpoolDrainer, ClaimsActiveFileAfterOlderSegments) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    AgentEvent a = sampleEvent("A"), b = sampleEvent("B"), c = sampleEvent("C");
    std::string active = EventCoding::encodeLine(a) + EventCoding::encodeLine(b) + EventCoding::encodeLine(c);
    writeFile(paths.activeSpoolFile(), active);
    writeFile(paths.spoolDirectory() + "/overflow-2000-1-a.jsonl", "x\n");
    writeFile(paths.spoolDirectory() + "/overflow-1000-1-a.jsonl", "y\n");
    // Same stamp: the overflow segment goes first.
    writeFile(paths.spoolDirectory() + "/ingest-1500-7-a.jsonl", "z\n");
    writeFile(paths.spoolDirectory() + "/overflow-1500-9-f.jsonl", "w\n");

    SpoolDrainer drainer(paths, 2.0);
    EXPECT_EQ(drainer.pendingSegmentCount(), 5);
    auto claimed = drainer.claimPendingFiles();
    ASSERT_EQ(claimed.size(), 5u);
    EXPECT_EQ(basenames(claimed)[0], "overflow-1000-1-a.jsonl");
    EXPECT_EQ(basenames(claimed)[1], "overflow-1500-9-f.jsonl");
    EXPECT_EQ(basenames(claimed)[2], "ingest-1500-7-a.jsonl");
    EXPECT_EQ(basenames(claimed)[3], "overflow-2000-1-a.jsonl");
    EXPECT_EQ(basename(claimed[4]).rfind("ingest-", 0), 0u);
    EXPECT_EQ(claimed[4].substr(0, paths.spoolDirectory().size() + 1), paths.spoolDirectory() + "/");
    EXPECT_FALSE(exists(paths.activeSpoolFile()));
    EXPECT_EQ(readFile(claimed[4]), active);
    EXPECT_EQ(drainer.readEvents(claimed[4]).events, (std::vector<AgentEvent>{a, b, c}));

    for (const auto& segment : claimed) drainer.remove(segment);
    EXPECT_EQ(drainer.pendingSegmentCount(), 0);
    EXPECT_NO_THROW(drainer.remove(claimed[0]));  // already gone
}

TEST(SpoolDrainer, MixedFileYieldsValidEventsAndCountsTheRest) {
    TempFolder tmp;
    AgentEvent first = sampleEvent("First"), last = sampleEvent("Last");
    AgentEvent newer = sampleEvent("Newer");
    newer.schema = 2;
    AgentEvent older = sampleEvent("Older");
    older.schema = 0;  // an older schema is accepted
    std::string lineOf[] = {EventCoding::encodeLine(first), EventCoding::encodeLine(newer),
                            EventCoding::encodeLine(older), EventCoding::encodeLine(last)};
    std::string withNul = lineOf[0];
    withNul.insert(withNul.size() - 1, std::string("\0junk", 5));
    std::string data = lineOf[0] + "\n" + "not json\n" + lineOf[1] + "\n\n" + withNul + lineOf[2] +
                       "{\"schema\":1}\n" + lineOf[3].substr(0, lineOf[3].size() - 1);  // no final line feed
    writeFile(tmp / "segment", data);

    SpoolReadResult read = SpoolDrainer(HarkwellPaths(tmp.path()), 2.0).readEvents(tmp / "segment");
    EXPECT_EQ(read.events, (std::vector<AgentEvent>{first, older, last}));
    EXPECT_EQ(read.invalidLineCount, 4);  // not json, schema 2, NUL inside, missing keys

    writeFile(tmp / "only-bad", "x\ny\n");
    EXPECT_EQ(SpoolDrainer(HarkwellPaths(tmp.path()), 2.0).readEvents(tmp / "only-bad"),
              (SpoolReadResult{{}, 2}));
    writeFile(tmp / "empty", "");
    EXPECT_EQ(SpoolDrainer(HarkwellPaths(tmp.path()), 2.0).readEvents(tmp / "empty"), (SpoolReadResult{{}, 0}));
}

TEST(SpoolDrainer, ReadingAMissingSegmentThrows) {
    TempFolder tmp;
    SpoolDrainer drainer(HarkwellPaths(tmp.path()), 2.0);
    EXPECT_THROW(drainer.readEvents(tmp / "spool/overflow-1-1-a.jsonl"), FileSystemError);
}

TEST(SpoolDrainer, CountsANonEmptyActiveFileAsOne) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    SpoolWriter(paths, SpoolConfiguration{2097152, 8, 0.5, 16384}).append(sampleEvent());
    EXPECT_EQ(SpoolDrainer(paths, 2.0).pendingSegmentCount(), 1);
}

TEST(SpoolDrainer, ClaimTimesOutWhileTheLockIsHeldElsewhere) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    SpoolWriter(paths, SpoolConfiguration{2097152, 8, 0.5, 16384}).append(sampleEvent());
    int holder = ::open(paths.spoolLockFile().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto start = std::chrono::steady_clock::now();
    try {
        SpoolDrainer(paths, 2.0).claimPendingFiles();
        ADD_FAILURE() << "no error";
    } catch (const SpoolError& error) {
        EXPECT_EQ(error.diagnosticCode(), "lock-timeout");
    }
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_TRUE(exists(paths.activeSpoolFile()));
    ::close(holder);
    EXPECT_EQ(SpoolDrainer(paths, 2.0).claimPendingFiles().size(), 1u);
}

TEST(SpoolDrainer, NormalizedEventComesBackEqual) {
    // observedAt is whole milliseconds from the moment the event is made, so the
    // spool round trip loses nothing.
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    AgentEvent event = PayloadNormalizer::normalize(
        R"({"hook_event_name":"PermissionRequest","tool_name":"Bash","session_id":"s1","cwd":"/w/p/"})",
        PayloadSource::claudeCodeHook, EventOrigin::live, currentDate(), Uuid::random());
    event.tty = "pts/3";
    SpoolWriter(paths, SpoolConfiguration{2097152, 8, 0.5, 16384}).append(event);
    SpoolDrainer drainer(paths, 2.0);
    auto claimed = drainer.claimPendingFiles();
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(drainer.readEvents(claimed[0]), (SpoolReadResult{{event}, 0}));
}

TEST(SpoolDrainer, SegmentsClaimedWithinOneMillisecondKeepTheirOrder) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    SpoolDrainer drainer(paths, 2.0);
    // Claims in a tight loop: several land in one millisecond. Their names
    // must still list in the order they were made, not by the random part.
    std::vector<std::string> made;
    for (int i = 0; i < 40; ++i) {
        writeFile(paths.activeSpoolFile(), EventCoding::encodeLine(sampleEvent("E" + std::to_string(i))));
        auto claimed = basenames(drainer.claimPendingFiles());
        ASSERT_EQ(claimed.size(), made.size() + 1);
        for (const auto& name : claimed) {
            if (std::find(made.begin(), made.end(), name) == made.end()) made.push_back(name);
        }
    }
    EXPECT_EQ(basenames(drainer.claimPendingFiles()), made);

    // The stamps are real microseconds, not milliseconds times 1000.
    int subMillisecond = 0;
    for (const auto& entry : SpoolFileName::pendingFiles(paths.spoolDirectory())) {
        if (entry.micros % 1000 != 0) ++subMillisecond;
    }
    EXPECT_GT(subMillisecond, 0);
}

// The clock was set back ten minutes after a hook moved a full active file
// aside: the segment it made carries a time ahead of the clock. Every segment
// made after it, by a hook's rotation or the reader's claim, still lists
// after it, and the writer still prunes the oldest first.
TEST(SpoolDrainer, SegmentsListInTheOrderTheyWereMadeAfterTheClockWentBack) {
    using namespace std::chrono;
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    const auto ahead = SpoolFileName::segmentTimeNow() + minutes(10);
    const std::string before = SpoolFileName::make(SpoolFileName::Prefix::overflow, ahead);
    writeFile(paths.spoolDirectory() + "/" + before, EventCoding::encodeLine(sampleEvent("Before")));

    // A hook's rotation: every line past the first starts a new segment.
    SpoolWriter writer(paths, SpoolConfiguration{1, 3, 2.0, 16384});
    writer.append(sampleEvent("Rotated"));
    writer.append(sampleEvent("Active"));
    SpoolDrainer drainer(paths, 2.0);
    const std::vector<std::string> claimed = drainer.claimPendingFiles();
    ASSERT_EQ(claimed.size(), 3u);
    std::vector<std::string> order;
    for (const std::string& segment : claimed) order.push_back(drainer.readEvents(segment).events.at(0).eventType);
    EXPECT_EQ(order, (std::vector<std::string>{"Before", "Rotated", "Active"}));
    EXPECT_EQ(basename(claimed[0]), before);

    // Past the writer's limit, the segment made before the clock went back
    // is the one pruned.
    writer.append(sampleEvent("Second"));
    writer.append(sampleEvent("Third"));
    writer.append(sampleEvent("Fourth"));
    order.clear();
    for (const std::string& segment : drainer.claimPendingFiles())
        order.push_back(drainer.readEvents(segment).events.at(0).eventType);
    EXPECT_EQ(order, (std::vector<std::string>{"Rotated", "Active", "Second", "Third", "Fourth"}));
}

TEST(SpoolFileName, MakeKeepsMicroseconds) {
    using namespace std::chrono;
    SpoolFileName::SegmentTime at{microseconds{1767323045678123}};
    EXPECT_TRUE(SpoolFileName::make(SpoolFileName::Prefix::ingest, at).starts_with("ingest-1767323045678123-"));
    auto now = SpoolFileName::segmentTimeNow();
    EXPECT_LE(std::abs(duration_cast<milliseconds>(now - time_point_cast<microseconds>(system_clock::now())).count()), 1000);
}

TEST(SpoolDrainer, ANamedPipeUnderASegmentNameIsRefusedWithoutWaiting) {
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    std::string pipe = paths.spoolDirectory() + "/ingest-5-1-a.jsonl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    SpoolDrainer drainer(paths, 2.0);
    ASSERT_EQ(drainer.claimPendingFiles(), std::vector<std::string>{pipe});
    // No writer will ever open the pipe: a blocking open would never return.
    try {
        drainer.readEvents(pipe);
        ADD_FAILURE() << "a named pipe was read";
    } catch (const UnsafePathError& error) {
        EXPECT_EQ(error.reason(), UnsafePathError::Reason::notRegularFile);
        EXPECT_EQ(std::string(error.what()), pipe + " is a named pipe, not a regular file");
        EXPECT_EQ(error.path(), pipe);
    }
}

// A segment name planted as a link to another file is not read through.
TEST(SpoolDrainer, ALinkUnderASegmentNameIsRefused) {
    TempFolder tmp;
    HarkwellPaths paths(tmp / "data");
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    const std::string elsewhere = tmp / "elsewhere.jsonl";
    writeFile(elsewhere, EventCoding::encodeLine(sampleEvent()));
    const std::string segment = paths.spoolDirectory() + "/ingest-5-1-a.jsonl";
    ASSERT_EQ(::symlink(elsewhere.c_str(), segment.c_str()), 0);
    SpoolDrainer drainer(paths, 2.0);
    try {
        drainer.readEvents(segment);
        ADD_FAILURE() << "a segment was read through a link";
    } catch (const UnsafePathError& error) {
        EXPECT_EQ(error.reason(), UnsafePathError::Reason::symbolicLink);
    }
    if (::geteuid() == 0) {  // only root can give a file to another user
        ::unlink(segment.c_str());
        writeFile(segment, EventCoding::encodeLine(sampleEvent()));
        ASSERT_EQ(::chown(segment.c_str(), 4242, 4242), 0);
        EXPECT_THROW(drainer.readEvents(segment), UnsafePathError);
    }
}

// Anyone who can write to the spool can write any line: a line is read only
// when the hook could have written it, with the normalizer's lengths and
// characters. Every other line counts as invalid, like a malformed one, and
// the lines around it are read.
TEST(SpoolDrainer, LinesBeyondTheHooksBoundsAreCountedInvalid) {
    struct Row {
        const char* name;
        std::function<void(AgentEvent&)> change;
        bool read;
        // The line's length, line feed included, padded with white space
        // inside the object (every field stays within its bounds); 0: as encoded.
        int64_t paddedTo = 0;
    };
    const Row rows[] = {
        {"as the hook writes it", [](AgentEvent&) {}, true},
        {"a megabyte of folder", [](AgentEvent& e) { e.cwd = "/" + std::string(1 << 20, 'a'); }, false},
        {"a folder one byte too long", [](AgentEvent& e) { e.cwd = "/" + std::string(1024, 'a'); }, false},
        {"the longest folder", [](AgentEvent& e) { e.cwd = "/" + std::string(1023, 'a'); }, true},
        {"a folder with a control character", [](AgentEvent& e) { e.cwd = "/work/a\tb"; }, false},
        {"a folder with a line feed", [](AgentEvent& e) { e.cwd = "/work/a\nb"; }, false},
        {"a relative folder", [](AgentEvent& e) { e.cwd = "work/a"; }, false},
        {"a folder with a trailing slash", [](AgentEvent& e) { e.cwd = "/work/a/"; }, false},
        {"a folder in any script", [](AgentEvent& e) { e.cwd = "/work/\u05E9\u05DC\u05D5\u05DD <b>"; }, true},
        {"a session with a space", [](AgentEvent& e) { e.sessionID = "a b"; }, false},
        {"a session of 129 characters", [](AgentEvent& e) { e.sessionID = std::string(129, 's'); }, false},
        {"a session of 128 characters", [](AgentEvent& e) { e.sessionID = std::string(128, 's'); }, true},
        {"a turn with markup", [](AgentEvent& e) { e.turnID = "<b>"; }, false},
        {"an event name of 65 characters", [](AgentEvent& e) { e.eventType = std::string(65, 'E'); }, false},
        {"an empty event name", [](AgentEvent& e) { e.eventType = ""; }, false},
        {"a tool of 129 characters", [](AgentEvent& e) { e.detail.toolName = std::string(129, 't'); }, false},
        {"a tool of 128 characters", [](AgentEvent& e) { e.detail.toolName = std::string(128, 't'); }, true},
        {"an error type with a slash", [](AgentEvent& e) { e.detail.errorType = "a/b"; }, false},
        {"a notification type of 65", [](AgentEvent& e) { e.detail.notificationType = std::string(65, 'n'); }, false},
        {"a start source with a quote", [](AgentEvent& e) { e.detail.sessionSource = "a\"b"; }, false},
        {"an end reason of 64", [](AgentEvent& e) { e.detail.endReason = std::string(64, 'r'); }, true},
        {"a terminal outside /dev", [](AgentEvent& e) { e.tty = "../../etc/passwd"; }, false},
        {"a pseudo-terminal", [](AgentEvent& e) { e.tty = "pts/3"; }, true},
        {"an adapter version with a space", [](AgentEvent& e) { e.adapterVersion = "0.1 0"; }, false},
        {"observed long ago", [](AgentEvent& e) { e.observedAt = *EventCoding::parseTimestamp("2001-01-01T00:00:00Z"); }, true},
        // The hook never writes a longer line: it is not even parsed.
        {"a line of 16 KiB", [](AgentEvent&) {}, true, hookMaxLineBytes},
        {"a line one byte longer", [](AgentEvent&) {}, false, hookMaxLineBytes + 1},
    };
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    SpoolDrainer drainer(paths, 2.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AgentEvent before = sampleEvent("Before"), line = sampleEvent(), after = sampleEvent("After");
        row.change(line);
        std::string encoded = EventCoding::encodeLine(line);
        if (row.paddedTo > 0) {
            encoded.insert(1, static_cast<size_t>(row.paddedTo) - encoded.size(), ' ');
            ASSERT_EQ(static_cast<int64_t>(encoded.size()), row.paddedTo);
        }
        const std::string segment = paths.spoolDirectory() + "/ingest-1-1-a.jsonl";
        writeFile(segment, EventCoding::encodeLine(before) + encoded + EventCoding::encodeLine(after));
        SpoolReadResult result = drainer.readEvents(segment, currentDate());
        std::vector<AgentEvent> expected{before};
        if (row.read) expected.push_back(line);
        expected.push_back(after);
        EXPECT_EQ(result.events, expected);
        EXPECT_EQ(result.invalidLineCount, row.read ? 0 : 1);
    }
}

// The clock was set back after the hook ran (a time sync, a machine waking
// with a wrong clock): an event stamped ahead of the reader's clock is still a
// real one, read with the time its line carries. A line stamped more than a
// day ahead carries no time this clock read and is counted invalid; the
// lines around it are read.
TEST(SpoolDrainer, EventsStampedAheadOfTheReadersClockKeepTheirTimesUpToADay) {
    using std::chrono::hours, std::chrono::minutes, std::chrono::seconds;
    const Date now = currentDate();
    struct Row {
        const char* name;
        std::vector<Date> stamped;  // one line each, in this order
        std::vector<bool> read;
    };
    const Row rows[] = {
        {"ten minutes ahead", {now + minutes(10), now + minutes(10) + seconds(1)}, {true, true}},
        {"a day ahead, to the second", {now + hours(24)}, {true}},
        {"a day and a second ahead", {now - seconds(1), now + hours(24) + seconds(1), now}, {true, false, true}},
        {"in the year 9999", {*EventCoding::parseTimestamp("9999-12-31T00:00:00Z"), now}, {false, true}},
        {"of their own time, in any order", {now - seconds(5), now - seconds(6), now}, {true, true, true}},
    };
    TempFolder tmp;
    HarkwellPaths paths(tmp.path());
    HarkwellPaths::ensureDirectory(paths.spoolDirectory());
    SpoolDrainer drainer(paths, 2.0);
    const std::string segment = paths.spoolDirectory() + "/ingest-1-1-a.jsonl";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<AgentEvent> expected;
        std::string lines;
        int64_t invalid = 0;
        for (size_t i = 0; i < row.stamped.size(); ++i) {
            AgentEvent event = sampleEvent();
            event.observedAt = row.stamped[i];
            lines += EventCoding::encodeLine(event);
            if (row.read[i]) expected.push_back(event);
            else ++invalid;
        }
        writeFile(segment, lines);
        SpoolReadResult result = drainer.readEvents(segment, now);
        EXPECT_EQ(result.invalidLineCount, invalid);
        EXPECT_EQ(result.events, expected);
    }
}
