// A pass that fails or dies at any step must lose nothing and store nothing
// twice: the next pass ends where a pass without faults would have.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "store/IngestionEngine.h"
#include "store/IngestionTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;

// A point at which to fail. occurrence is which arrival at the step triggers it, and afterCommit
// marks steps reached once the pass's transaction has committed.
struct Fault {
    IngestionStep step;
    int occurrence;
    bool afterCommit;
};

// Readable step name, used in the trace of each case.
std::string name(IngestionStep step) {
    switch (step) {
    case IngestionStep::claimed: return "claimed";
    case IngestionStep::segmentRead: return "segmentRead";
    case IngestionStep::transactionBegun: return "transactionBegun";
    case IngestionStep::duplicateChecked: return "duplicateChecked";
    case IngestionStep::sessionWritten: return "sessionWritten";
    case IngestionStep::eventWritten: return "eventWritten";
    case IngestionStep::deliveryRecorded: return "deliveryRecorded";
    case IngestionStep::beforeCommit: return "beforeCommit";
    case IngestionStep::committed: return "committed";
    case IngestionStep::segmentRemoved: return "segmentRemoved";
    }
    return "?";
}

std::string describe(const Fault& fault) { return name(fault.step) + "#" + std::to_string(fault.occurrence); }

const std::vector<Fault>& faults() {
    // Later occurrences fail mid-pass: the second segment read, the ninth duplicate check, the
    // seventh event written, the second segment removed. Only committed and segmentRemoved come
    // after the commit.
    static const std::vector<Fault> all = {
        {IngestionStep::claimed, 1, false},          {IngestionStep::segmentRead, 1, false},
        {IngestionStep::segmentRead, 2, false},      {IngestionStep::transactionBegun, 1, false},
        {IngestionStep::duplicateChecked, 1, false}, {IngestionStep::duplicateChecked, 9, false},
        {IngestionStep::sessionWritten, 2, false},   {IngestionStep::eventWritten, 1, false},
        {IngestionStep::eventWritten, 7, false},     {IngestionStep::deliveryRecorded, 1, false},
        {IngestionStep::beforeCommit, 1, false},     {IngestionStep::committed, 1, true},
        {IngestionStep::segmentRemoved, 1, true},    {IngestionStep::segmentRemoved, 2, true},
    };
    return all;
}

// The same two batches (same identifiers) for every folder of this file.
const std::vector<AgentEvent>& batchA() {
    static const auto events = firstBatch();
    return events;
}
const std::vector<AgentEvent>& batchB() {
    static const auto events = secondBatch();
    return events;
}

// A folder whose store holds batch A and whose spool holds batch B and one bad line.
void prepare(const DataFolder& folder) {
    folder.write(batchA());
    {
        IngestionEngine engine(folder.paths);
        runPass(engine);
    }
    folder.write(std::vector<AgentEvent>(batchB().begin(), batchB().begin() + 7));
    folder.writeRaw("{\"truncated\":\n");
    folder.write(std::vector<AgentEvent>(batchB().begin() + 7, batchB().end()));
}

struct Reference {
    StoreState state;
    IngestionEngine::SessionMap sessions;
};

const Reference& reference() {
    // Built once from a fault-free pass over a prepared folder. Every faulty run must end in this
    // state and session map.
    static const Reference result = [] {
        DataFolder folder;
        prepare(folder);
        IngestionEngine engine(folder.paths);
        IngestionOutcome outcome = runPass(engine);
        // Batch B's writes fill at least three segments, and the truncated line is the one invalid
        // line.
        EXPECT_GE(outcome.claimedFiles, 3);
        EXPECT_EQ(outcome.invalidLines, 1);
        return Reference{storeState(engine.store()), engine.sessions()};
    }();
    return result;
}

void expectSpoolEmpty(const HarkwellPaths& paths) {
    EXPECT_TRUE(spoolLines(paths).empty());
    EXPECT_TRUE(SpoolFileName::pendingFiles(paths.spoolDirectory()).empty());
}

// A type of its own, so EXPECT_THROW accepts only the injected failure and no other error.
struct InjectedFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST(IngestionFaults, AnErrorAtAnyStepLeavesEverythingForTheNextPass) {
    const Reference& expected = reference();
    for (const Fault& fault : faults()) {
        SCOPED_TRACE(describe(fault));
        DataFolder folder;
        prepare(folder);
        IngestionEngine engine(folder.paths);
        const StoreState storeBefore = storeState(engine.store());
        const auto sessionsBefore = engine.sessions();
        const auto linesBefore = spoolLines(folder.paths);
        ASSERT_FALSE(linesBefore.empty());

        int seen = 0;
        engine.setFaultPoint([&](IngestionStep step) {
            // Throws on the chosen arrival at the chosen step, counting arrivals across the whole
            // pass.
            if (step == fault.step && ++seen == fault.occurrence) throw InjectedFault(describe(fault));
        });
        EXPECT_THROW(runPass(engine), InjectedFault);
        // A count below occurrence would mean the pass finished without reaching the fault.
        ASSERT_EQ(seen, fault.occurrence) << "the step was never reached";
        EXPECT_TRUE(engine.store().db().isAutocommit());

        // Before the commit, the failed pass must leave store, map and spool exactly as they were.
        if (!fault.afterCommit) {
            EXPECT_TRUE(storeState(engine.store()) == storeBefore);
            EXPECT_TRUE(engine.sessions() == sessionsBefore);
            EXPECT_TRUE(spoolLines(folder.paths) == linesBefore);
        } else {
            // Already committed: the map must already match the table; the
            // segments left behind only hold stored identifiers.
            EXPECT_TRUE(storeState(engine.store()) == expected.state);
            EXPECT_TRUE(engine.sessions() == expected.sessions);
        }

        engine.setFaultPoint(nullptr);
        IngestionOutcome retry = runPass(engine);
        // After a commit, the segments left behind hold only stored identifiers, so the retry adds
        // no events but removes them.
        if (fault.afterCommit) {
            EXPECT_EQ(retry.newEvents, 0);
        }
        EXPECT_TRUE(storeState(engine.store()) == expected.state);
        EXPECT_TRUE(engine.sessions() == expected.sessions);
        EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));
        expectSpoolEmpty(folder.paths);
    }
}

// Exit code that marks the fault as reached. 1 means the pass finished and 2 means it threw.
constexpr int kReachedExit = 77;

TEST(IngestionFaults, AProcessDyingAtAnyStepLosesNothingAndDoublesNothing) {
    const Reference& expected = reference();
    for (const Fault& fault : faults()) {
        SCOPED_TRACE(describe(fault));
        DataFolder folder;
        prepare(folder);

        // The pass runs in a child, so the fault can end the process without touching the parent's
        // state.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                IngestionEngine engine(folder.paths);
                int seen = 0;
                engine.setFaultPoint([&](IngestionStep step) {
                    // No unwinding, no destructors, no flush: as abrupt as a crash.
                    if (step == fault.step && ++seen == fault.occurrence) _exit(kReachedExit);
                });
                runPass(engine);
            } catch (...) {
                _exit(2);
            }
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kReachedExit) << "the step was never reached";

        // A fresh engine in the parent must recover from whatever the dead child left on disk.
        IngestionEngine engine(folder.paths);
        runPass(engine);
        EXPECT_TRUE(storeState(engine.store()) == expected.state);
        EXPECT_TRUE(engine.sessions() == expected.sessions);
        expectSpoolEmpty(folder.paths);
    }
}

// Writers keep appending while ingesting processes are killed at random
// moments; in the end every event is stored once and each session counted
// each of its events once.
TEST(IngestionFaults, RandomKillsWhileWritersAppend) {
    DataFolder folder;
    constexpr int kWriters = 2;
    constexpr int kEventsPerWriter = 400;
    const SpoolConfiguration config{4000, 100000, 2.0, 16384};
    const Uuid base = Uuid::random();
    // Puts the writer number in byte 13 and the index in bytes 14 and 15 of one random base, so
    // every (writer, index) pair gets its own identifier.
    auto idFor = [&](int writer, int index) {
        Uuid id = base;
        id.bytes[13] = static_cast<uint8_t>(writer);
        id.bytes[14] = static_cast<uint8_t>(index >> 8);
        id.bytes[15] = static_cast<uint8_t>(index & 0xff);
        return id;
    };
    const EventCategory cycle[] = {EventCategory::promptSubmitted, EventCategory::activity,
                                   EventCategory::attentionRequested, EventCategory::turnCompleted};

    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SpoolWriter writer(folder.paths, config);
            for (int i = 0; i < kEventsPerWriter; ++i) {
                // Five sessions per writer, chosen by i % 5. The category changes every five
                // events and cycles through four, and observation times rise by 0.01.
                std::string session = "w" + std::to_string(w) + "-" + std::to_string(i % 5);
                AgentEvent e = event(w == 0 ? Provider::claudeCode : Provider::codexCLI, session.c_str(),
                                     cycle[(i / 5) % 4], i * 0.01);
                e.id = idFor(w, i);
                // Retries a failed append, giving up with exit code 3 on the 102nd failure.
                for (int attempt = 0;; ++attempt) {
                    try {
                        writer.append(e);
                        break;
                    } catch (const SpoolError&) {
                        if (attempt > 100) _exit(3);
                    }
                }
                ::usleep(3000);
            }
            _exit(0);
        }
        writers.push_back(pid);
    }

    // The seed appears in the trace, so a failing run can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int kills = 0;
    // Reaps writers that have ended, expects them to have exited with 0, and marks them with 0 so
    // they are not waited on again.
    auto writersRunning = [&] {
        for (pid_t& pid : writers) {
            if (pid <= 0) continue;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
            }
        }
        return std::any_of(writers.begin(), writers.end(), [](pid_t pid) { return pid > 0; });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each round forks an ingesting child that runs passes in a loop until it is SIGKILLed after a
    // random 2 to 25 ms.
    while (writersRunning() && std::chrono::steady_clock::now() < deadline) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                IngestionEngine engine(folder.paths);
                for (;;) {
                    try {
                        runPass(engine);
                    } catch (...) {
                        // As the app does: the next trigger runs another pass.
                    }
                    ::usleep(300);
                }
            } catch (...) {
                _exit(2);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 25000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only deaths by signal count as kills. A child that exited with 2 after failing to build
        // its engine does not.
        if (WIFSIGNALED(status)) ++kills;
    }
    ASSERT_FALSE(writersRunning()) << "writers did not finish in time";
    EXPECT_GT(kills, 3);

    IngestionEngine engine(folder.paths);
    // Repeats passes until one claims no files, to drain whatever the killed passes left.
    while (runPass(engine).claimedFiles > 0) {
    }
    expectSpoolEmpty(folder.paths);

    std::set<Uuid> expectedIDs;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kEventsPerWriter; ++i) expectedIDs.insert(idFor(w, i));
    }
    std::set<Uuid> storedIDs;
    for (auto& row : engine.store().db().prepare("SELECT id FROM events").rows()) {
        storedIDs.insert(*Uuid::parse(*row.values[0].asText()));
    }
    // All 800 events are stored, each identifier exactly once.
    EXPECT_EQ(engine.store().eventCount(), kWriters * kEventsPerWriter);
    EXPECT_EQ(storedIDs, expectedIDs);

    // The database stays intact despite the kills.
    auto check = engine.store().db().prepare("PRAGMA integrity_check").rows();
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].values[0], SQLiteDatabase::Value::text("ok"));

    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));
    EXPECT_EQ(engine.sessions().size(), static_cast<size_t>(kWriters * 5));
    // Each session's counted events must equal its rows in events, so no event was reduced twice
    // or missed.
    for (const auto& [key, snapshot] : engine.sessions()) {
        auto rows = engine.store()
                        .db()
                        .prepare("SELECT COUNT(*) FROM events WHERE provider = ? AND session_id = ?")
                        .bind({SQLiteDatabase::Value::text(std::string(rawValue(key.provider))),
                               SQLiteDatabase::Value::text(key.sessionID)})
                        .rows();
        EXPECT_EQ(snapshot.eventCount, *rows[0].values[0].asInteger()) << key.storageID();
    }
    std::cout << "[ info ] " << kills << " ingesting processes killed\n";
}

}  // namespace
}  // namespace harkwell
