// Passes across a clock set back and a database file moved, copied, deleted
// or replaced under the running engine.

#include "store/IngestionEngine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "store/IngestionTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using C = EventCategory;

// The hooks ran, then the clock was set back ten minutes before the app read
// their events (a time sync, a machine waking with a wrong clock). They are
// real events of this machine: all are stored, with the times their lines
// carry, and the session's next event, stamped by the clock as it is now,
// still applies instead of looking older than them.
TEST(IngestionEngine, EventsStampedAheadOfTheReadersClockAreStoredAndLaterOnesStillApply) {
    DataFolder folder;
    const auto claude = Provider::claudeCode;
    std::vector<AgentEvent> spooled = {
        event(claude, "set-back", C::sessionStarted, 0), event(claude, "set-back", C::promptSubmitted, 1),
        event(claude, "set-back", C::attentionRequested, 2), event(claude, "set-back", C::activity, 3),
        event(claude, "set-back", C::turnCompleted, 4),
    };
    for (size_t i = 0; i < spooled.size(); ++i) {
        spooled[i].observedAt = passTime() + std::chrono::minutes(10) + std::chrono::seconds(i);
    }
    folder.write(spooled);

    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.newEvents, 5);
    EXPECT_EQ(outcome.invalidLines, 0);
    std::vector<Uuid> ids;
    for (const AgentEvent& e : spooled) ids.push_back(e.id);
    EXPECT_EQ(storedIDsInOrder(engine.store()), ids);
    const SessionKey key(claude, "set-back");
    for (const StoredEvent& stored : engine.store().events(key, 10)) {
        const auto line = std::find_if(spooled.begin(), spooled.end(), [&](const AgentEvent& e) { return e.id == stored.id(); });
        ASSERT_NE(line, spooled.end());
        EXPECT_EQ(stored.event.observedAt, line->observedAt);
    }
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::completed);
    EXPECT_EQ(engine.sessions().at(key).lastAppliedAt, spooled.back().observedAt);

    AgentEvent next = event(claude, "set-back", C::promptSubmitted, 61);
    folder.write({next});
    outcome = engine.ingestPending(preferences(), at(62), utc());
    EXPECT_EQ(outcome.newEvents, 1);
    EXPECT_EQ(outcome.invalidLines, 0);
    // Listed by the times the hooks recorded: below the earlier-clock ones.
    const StoredEvent stored = engine.store().events(key, 10).back();
    EXPECT_EQ(stored.event.id, next.id);
    EXPECT_EQ(stored.effect, EventEffect::applied);
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::working);
    EXPECT_EQ(engine.sessions().at(key).lastAppliedAt, at(61));
}

// The clock was set back between two segments of one pass: the event stamped
// ahead of the reader's clock at the end of the older segment happened before
// every event of the newer one, and is applied before them, keeping its time.
TEST(IngestionEngine, AnEventStampedAheadKeepsItsPlaceBeforeTheNextSegmentsEvents) {
    DataFolder folder;
    const auto claude = Provider::claudeCode;
    const SessionKey key(claude, "two-segments");
    std::vector<AgentEvent> spooled = {
        event(claude, "two-segments", C::promptSubmitted, 0),
        event(claude, "two-segments", C::attentionRequested, 0),
        event(claude, "two-segments", C::turnCompleted, 0),
    };
    spooled[0].observedAt = passTime() + std::chrono::minutes(10);
    spooled[1].observedAt = passTime() - std::chrono::seconds(20);
    spooled[2].observedAt = passTime() - std::chrono::seconds(10);
    // Every line past the first starts a new segment.
    folder.write(spooled, SpoolConfiguration{1, 100000, 2.0, 16384});
    ASSERT_EQ(SpoolFileName::pendingFiles(folder.paths.spoolDirectory()).size(), 2u);

    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.claimedFiles, 3);
    EXPECT_EQ(outcome.newEvents, 3);
    EXPECT_EQ(storedIDsInOrder(engine.store()), (std::vector<Uuid>{spooled[0].id, spooled[1].id, spooled[2].id}));
    const auto stored = engine.store().events(key, 10);
    const auto first = std::find_if(stored.begin(), stored.end(),
                                    [&](const StoredEvent& e) { return e.event.id == spooled[0].id; });
    ASSERT_NE(first, stored.end());
    EXPECT_EQ(first->event.observedAt, spooled[0].observedAt);
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::completed);
    EXPECT_EQ(engine.sessions().at(key).lastAppliedAt, spooled[2].observedAt);
}

// The clock set back ten minutes while the app runs: the hook stamps the
// next events by it, earlier than the session's last applied one. They still
// apply, and the one that asks for permission is still announced.
TEST(IngestionEngine, AClockSetBackWhileRunningStillAppliesTheNextEvents) {
    DataFolder folder;
    const auto claude = Provider::claudeCode;
    const SessionKey key(claude, "stepped");
    IngestionEngine engine(folder.paths);
    folder.write({event(claude, "stepped", C::sessionStarted, 40), event(claude, "stepped", C::promptSubmitted, 50)});
    runPass(engine);
    ASSERT_EQ(engine.sessions().at(key).status, SessionStatus::working);

    const double back = -600;
    AgentEvent waiting = event(claude, "stepped", C::attentionRequested, 60 + back + 5);
    folder.write({waiting});
    IngestionOutcome outcome = engine.ingestPending(preferences(), at(60 + back + 6), utc());
    EXPECT_EQ(outcome.newEvents, 1);
    EXPECT_EQ(engine.store().events(key, 1).at(0).effect, EventEffect::applied);
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::needsAttention);
    ASSERT_EQ(outcome.notifications.size(), 1u);
    EXPECT_EQ(outcome.notifications[0].decision.kind, NotificationDecision::Kind::deliver);
    // The session's times now follow the clock it reads, in their order.
    EXPECT_EQ(engine.sessions().at(key).lastAppliedAt, waiting.observedAt);
    EXPECT_EQ(engine.sessions().at(key).lastSeenAt, waiting.observedAt);
    EXPECT_LE(engine.sessions().at(key).firstSeenAt, waiting.observedAt);
    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));

    folder.write({event(claude, "stepped", C::turnCompleted, 60 + back + 20)});
    engine.ingestPending(preferences(), at(60 + back + 21), utc());
    EXPECT_EQ(engine.store().events(key, 1).at(0).effect, EventEffect::applied);
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::completed);

    // Without a step back, an event older than the last applied one is
    // still out of order: its hook waited for the spool lock.
    AgentEvent late = event(claude, "stepped", C::promptSubmitted, 60 + back + 18.5);
    folder.write({late});
    engine.ingestPending(preferences(), at(60 + back + 30), utc());
    const auto stored = engine.store().events(key, 10);
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const StoredEvent& e) { return e.event.id == late.id; });
    ASSERT_NE(found, stored.end());
    EXPECT_EQ(found->effect, EventEffect::outOfOrder);
    EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::completed);
}

// A session asks and finishes its turn, round after round, with the clock
// set back (or forward and back) between rounds: every round's request and
// completion are announced, as with the clock untouched. A delivery recorded
// by the clock before the step must not count as a recent one.
TEST(IngestionEngine, EachRoundIsAnnouncedAcrossAClockStep) {
    const auto claude = Provider::claudeCode;
    const SessionKey key(claude, "rounds");
    struct Case {
        const char* name;
        std::vector<double> clockOffsets;  // of each round's clock, in seconds
    };
    const Case cases[] = {
        {"clock untouched", {0, 0}},
        {"set back ten minutes", {0, -600}},
        {"set forward two hours, then back", {0, 7200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        IngestionEngine engine(folder.paths);
        for (size_t round = 0; round < c.clockOffsets.size(); ++round) {
            // Each round starts 32 s after the last one did, by the real time.
            const double start = 32.0 * static_cast<double>(round) + c.clockOffsets[round];
            folder.write({event(claude, "rounds", C::promptSubmitted, start),
                          event(claude, "rounds", C::attentionRequested, start + 1),
                          event(claude, "rounds", C::turnCompleted, start + 3)});
            const IngestionOutcome outcome = engine.ingestPending(preferences(), at(start + 4), utc());
            EXPECT_EQ(outcome.newEvents, 3) << "round " << round;
            EXPECT_EQ(engine.sessions().at(key).status, SessionStatus::completed) << "round " << round;
            std::vector<std::pair<NotificationDecision::Kind, NotificationKind>> announced;
            for (const NotificationRecord& record : outcome.notifications)
                announced.emplace_back(record.decision.kind, record.decision.content->kind);
            const std::vector<std::pair<NotificationDecision::Kind, NotificationKind>> expected = {
                {NotificationDecision::Kind::deliver, NotificationKind::attention},
                {NotificationDecision::Kind::deliver, NotificationKind::completion},
            };
            EXPECT_EQ(announced, expected) << "round " << round;
        }
    }
}

// The same hook events, read by a reader whose clock is untouched and by one
// whose clock was set back ten minutes after the hooks ran: the step changes
// no outcome. Events of one clock go by their times; an event that happened
// before what its session already applied does not roll it back; segments
// go in the order they were made; every stored event keeps its line's time;
// a line stamped implausibly far ahead is invalid.
TEST(IngestionEngine, AClockSetBackChangesNoOutcome) {
    const auto claude = Provider::claudeCode;
    const SessionKey key(claude, "clock");
    auto ev = [&](EventCategory category, double seconds) { return event(claude, "clock", category, seconds); };
    struct Result {
        std::optional<SessionStatus> status;
        std::optional<EventEffect> askEffect;  // of the permission request
        bool askAnnounced = false;
        int64_t invalidLines = 0;
        bool operator==(const Result&) const = default;
    };
    // A run gets the reader's clock offset (0 or -600 s) and returns the asking
    // event, the outcomes of its passes and every event it spooled.
    struct Run {
        std::optional<AgentEvent> ask;
        std::vector<IngestionOutcome> outcomes;
        std::vector<AgentEvent> spooled;
    };
    struct Case {
        const char* name;
        std::function<Run(DataFolder&, IngestionEngine&, double)> run;
        Result expected;
    };
    using S = SessionStatus;
    using E = EventEffect;
    const Case cases[] = {
        {"a request stamped before the turn's end, read in the pass after it",
         [&](DataFolder& folder, IngestionEngine& engine, double back) {
             Run run;
             run.spooled = {ev(EventCategory::promptSubmitted, 10), ev(EventCategory::turnCompleted, 13)};
             folder.write(run.spooled);
             run.outcomes.push_back(engine.ingestPending(preferences(), at(13.5), utc()));
             run.ask = ev(EventCategory::attentionRequested, 12);
             folder.write({*run.ask});
             run.spooled.push_back(*run.ask);
             run.outcomes.push_back(engine.ingestPending(preferences(), at(14 + back), utc()));
             return run;
         },
         {S::completed, E::outOfOrder, false, 0}},
        {"one pass: the prompt, the turn's end, then the request stamped before the end",
         [&](DataFolder& folder, IngestionEngine& engine, double back) {
             Run run;
             run.ask = ev(EventCategory::attentionRequested, 12);
             run.spooled = {ev(EventCategory::promptSubmitted, 10), ev(EventCategory::turnCompleted, 13), *run.ask};
             folder.write(run.spooled);
             run.outcomes.push_back(engine.ingestPending(preferences(), at(14 + back), utc()));
             return run;
         },
         {S::completed, E::applied, true, 0}},
        {"an overflow segment named by the hooks' clock, the rest in the active file",
         [&](DataFolder& folder, IngestionEngine& engine, double back) {
             Run run;
             run.ask = ev(EventCategory::attentionRequested, 11);
             const std::vector<AgentEvent> rotated = {ev(EventCategory::promptSubmitted, 10), *run.ask};
             std::string lines;
             for (const AgentEvent& e : rotated) lines += EventCoding::encodeLine(e);
             // Named when the hooks ran: as far ahead of the reader's clock
             // as their events are.
             const auto named = SpoolFileName::segmentTimeNow() + std::chrono::seconds(static_cast<int>(-back) - 1);
             HarkwellPaths::ensureDirectory(folder.paths.spoolDirectory());
             SpoolWriter::appendBytes(
                 lines, folder.paths.spoolDirectory() + "/" + SpoolFileName::make(SpoolFileName::Prefix::overflow, named));
             const std::vector<AgentEvent> active = {ev(EventCategory::activity, 12), ev(EventCategory::turnCompleted, 13)};
             folder.write(active);
             run.spooled = rotated;
             run.spooled.insert(run.spooled.end(), active.begin(), active.end());
             run.outcomes.push_back(engine.ingestPending(preferences(), at(14 + back), utc()));
             return run;
         },
         {S::completed, E::applied, true, 0}},
        {"a line stamped in the year 9999",
         [&](DataFolder& folder, IngestionEngine& engine, double back) {
             Run run;
             AgentEvent corrupt = ev(EventCategory::turnCompleted, 0);
             corrupt.observedAt = *EventCoding::parseTimestamp("9999-12-31T00:00:00Z");
             run.spooled = {ev(EventCategory::promptSubmitted, 10)};
             folder.write({run.spooled[0], corrupt});
             run.outcomes.push_back(engine.ingestPending(preferences(), at(14 + back), utc()));
             AgentEvent next = ev(EventCategory::promptSubmitted, 15);
             folder.write({next});
             run.spooled.push_back(next);
             run.outcomes.push_back(engine.ingestPending(preferences(), at(16 + back), utc()));
             return run;
         },
         {S::working, std::nullopt, false, 1}},
    };
    for (const Case& c : cases) {
        for (double back : {0.0, -600.0}) {
            SCOPED_TRACE(std::string(c.name) + (back == 0 ? ", clock untouched" : ", clock set back"));
            DataFolder folder;
            IngestionEngine engine(folder.paths);
            Run run = c.run(folder, engine, back);
            Result result;
            if (auto found = engine.sessions().find(key); found != engine.sessions().end())
                result.status = found->second.status;
            for (const IngestionOutcome& outcome : run.outcomes) {
                result.invalidLines += outcome.invalidLines;
                for (const NotificationRecord& record : outcome.notifications)
                    if (run.ask && record.event.id == run.ask->id &&
                        record.decision.kind == NotificationDecision::Kind::deliver)
                        result.askAnnounced = true;
            }
            const std::vector<StoredEvent> stored = engine.store().events(std::nullopt, 100);
            EXPECT_EQ(stored.size(), run.spooled.size());
            for (const StoredEvent& row : stored) {
                const auto line = std::find_if(run.spooled.begin(), run.spooled.end(),
                                               [&](const AgentEvent& e) { return e.id == row.id(); });
                ASSERT_NE(line, run.spooled.end());
                EXPECT_EQ(row.event.observedAt, line->observedAt) << "the time its line carries";
                if (run.ask && row.id() == run.ask->id) result.askEffect = row.effect;
            }
            EXPECT_EQ(result, c.expected);
        }
    }
}

// The database file deleted (alone, or with its journal files) or replaced
// while the engine runs: the next pass closes it and stores its events in
// the file at the path, a new store unless another one was put there.
TEST(IngestionEngine, ADatabaseFileThatWentAwayIsOpenedAgainBeforeThePass) {
    namespace fs = std::filesystem;
    struct Case {
        std::string name;
        std::function<void(const std::string& file, const DataFolder& folder)> takeAway;
        std::set<std::string> sessionsAfter;
    };
    const Case cases[] = {
        {"deleted", [](const std::string& file, const DataFolder&) { fs::remove(file); }, {"s2"}},
        {"deleted with its journal files",
         [](const std::string& file, const DataFolder&) {
             for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix);
         },
         {"s2"}},
        {"replaced by another store",
         [](const std::string& file, const DataFolder& folder) {
             const std::string other = folder.dir.path() + "/other.sqlite";
             {
                 IngestionEngine elsewhere(EventStore(other), SpoolDrainer(HarkwellPaths(folder.dir.path() + "/x"), 2.0),
                                           SessionReducer(2.0));
                 elsewhere.ingest({event(Provider::claudeCode, "kept", C::sessionStarted, 0)}, preferences(),
                                  passTime(), utc());
             }
             fs::rename(other, file);
         },
         {"kept", "s2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        const std::string file = folder.paths.databaseFile();
        IngestionEngine engine(folder.paths);
        folder.write({event(Provider::claudeCode, "s1", C::sessionStarted, 0)});
        ASSERT_EQ(runPass(engine).newEvents, 1);
        EXPECT_FALSE(runPass(engine).storeReopened);

        c.takeAway(file, folder);
        folder.write({event(Provider::claudeCode, "s2", C::sessionStarted, 1)});
        IngestionOutcome outcome = runPass(engine);
        EXPECT_TRUE(outcome.storeReopened);
        EXPECT_EQ(outcome.newEvents, 1);
        EXPECT_TRUE(spoolLines(folder.paths).empty());
        std::set<std::string> sessions;
        for (const auto& [key, snapshot] : engine.sessions()) sessions.insert(key.sessionID);
        EXPECT_EQ(sessions, c.sessionsAfter);

        // A look of its own at the file the path names now.
        EventStore atPath(file);
        EXPECT_EQ(atPath.eventCount(), static_cast<int64_t>(c.sessionsAfter.size()));
        EXPECT_EQ(occurrences(logText(folder.paths),
                              "app: store reopened: Harkwell.sqlite was removed or replaced while the app ran"),
                  1u);
        EXPECT_FALSE(runPass(engine).storeReopened);
    }
}

// The file goes away while a pass runs: that pass commits into the deleted
// file, so its segments stay, and the next pass stores them in a new file.
TEST(IngestionEngine, ASegmentStaysUntilAPassCommitsIntoTheFileAtThePath) {
    DataFolder folder;
    const std::string file = folder.paths.databaseFile();
    IngestionEngine engine(folder.paths);
    folder.write({event(Provider::claudeCode, "s1", C::sessionStarted, 0),
                  event(Provider::claudeCode, "s1", C::promptSubmitted, 1)});
    const auto waiting = spoolLines(folder.paths);
    engine.setFaultPoint([&](IngestionStep step) {
        if (step == IngestionStep::beforeCommit) std::filesystem::remove(file);
    });
    EXPECT_EQ(runPass(engine).newEvents, 2);
    EXPECT_EQ(spoolLines(folder.paths), waiting);

    engine.setFaultPoint({});
    IngestionOutcome next = runPass(engine);
    EXPECT_TRUE(next.storeReopened);
    EXPECT_EQ(next.newEvents, 2);
    EXPECT_EQ(next.skippedDuplicateIDs, 0);
    EXPECT_TRUE(spoolLines(folder.paths).empty());
    EventStore atPath(file);
    EXPECT_EQ(atPath.eventCount(), 2);
}

// The user moves the database aside, or copies it and deletes it, while the
// app runs: the file aside keeps every event the store held, and the events
// that follow go to a new store at the path. After a pass the app copies the
// write-ahead log into the file (a copy of the file alone then misses
// nothing). A reader (a sqlite3 shell, a backup tool) may hold part of the
// log back, from before the pass or through the move: the log then goes
// beside the moved file, where SQLite merges it when the file is opened, also
// when the app quits before its next pass. When even that cannot be, the
// store keeps the moved file and stores nothing until the reader lets go.
TEST(IngestionEngine, AStoreMovedOrCopiedAsideKeepsEveryEventItHeld) {
    namespace fs = std::filesystem;
    // -1 when the file has no such table.
    auto rowCount = [](SQLiteDatabase& db, const std::string& table) -> int64_t {
        try {
            return *db.prepare("SELECT COUNT(*) FROM " + table).rows().at(0).values.at(0).asInteger();
        } catch (const SQLiteError&) {
            return -1;
        }
    };
    auto move = [](const std::string& file, const std::string& aside) { fs::rename(file, aside); };
    enum class Reader {
        none,
        fromTheStart,    // reads before any event and lets go right after the move
        throughTheMove,  // reads after 80 events and lets go after the next pass (or the quit)
    };
    struct Case {
        std::string name;
        std::function<void(const std::string& file, const std::string& aside)> putAside;
        Reader reader = Reader::none;
        bool quitsBeforeNextPass = false;  // the later events go to the next launch's store
        bool besideTaken = false;          // a file already has the name the log would take beside it
        int64_t movedHolds = 100;          // events in the file aside, opened on its own
    };
    const Case cases[] = {
        {"moved", move},
        {"moved while a reader held the log", move, Reader::fromTheStart},
        {"moved while a reader held the log, then the app quit", move, Reader::fromTheStart, true},
        {"moved while a reader held the latest events through the move", move, Reader::throughTheMove},
        {"moved while a reader held the latest events, then the app quit", move, Reader::throughTheMove, true},
        {"moved while a reader held the latest events, the log's name beside it taken", move,
         Reader::throughTheMove, false, true},
        // The quit cannot wait: the log is kept beside the store, under a
        // name no store opens.
        {"moved while a reader held the latest events, the log's name beside it taken, then the app quit", move,
         Reader::throughTheMove, true, true, 80},
        {"copied, then deleted",
         [](const std::string& file, const std::string& aside) {
             fs::copy_file(file, aside);
             fs::remove(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        const std::string file = folder.paths.databaseFile();
        const std::string aside = folder.dir.path() + "/moved.sqlite";
        if (c.besideTaken) std::ofstream(aside + "-wal").flush();
        std::optional<IngestionEngine> engine(std::in_place, folder.paths);
        std::vector<AgentEvent> held;
        for (int i = 0; i < 100; ++i) {
            held.push_back(event(Provider::claudeCode, ("held" + std::to_string(i % 7)).c_str(),
                                 i % 7 == 0 ? C::sessionStarted : C::activity, i * 0.1));
        }
        std::optional<SQLiteDatabase> reader;
        auto read = [&](int64_t expected) {
            reader.emplace(file);
            reader->execute("BEGIN");
            ASSERT_EQ(rowCount(*reader, "events"), expected);
        };
        if (c.reader == Reader::fromTheStart) read(0);
        if (c.reader == Reader::throughTheMove) {
            folder.write(std::vector<AgentEvent>(held.begin(), held.begin() + 80));
            ASSERT_EQ(runPass(*engine).newEvents, 80);
            engine->checkpoint();
            read(80);
            folder.write(std::vector<AgentEvent>(held.begin() + 80, held.end()));
            ASSERT_EQ(runPass(*engine).newEvents, 20);
        } else {
            folder.write(held);
            ASSERT_EQ(runPass(*engine).newEvents, 100);
        }
        engine->checkpoint();

        c.putAside(file, aside);
        if (c.reader == Reader::fromTheStart) reader.reset();
        if (c.quitsBeforeNextPass) engine.emplace(folder.paths);
        std::vector<AgentEvent> later;
        for (int i = 0; i < 10; ++i) later.push_back(event(Provider::codexCLI, "later", C::activity, 20 + i));
        folder.write(later);
        IngestionOutcome outcome = runPass(*engine);
        if (c.besideTaken && !c.quitsBeforeNextPass) {
            // Nowhere to go yet: the moved file stays open and the spool waits.
            EXPECT_FALSE(outcome.storeReopened);
            EXPECT_EQ(outcome.newEvents, 0);
            EXPECT_EQ(spoolLines(folder.paths).size(), 10u);
            reader.reset();
            outcome = runPass(*engine);
        }
        EXPECT_EQ(outcome.storeReopened, !c.quitsBeforeNextPass);
        EXPECT_EQ(outcome.newEvents, 10);
        reader.reset();

        // Each file opened as a user would open it: on its own, by its name.
        {
            SQLiteDatabase moved(aside);
            EXPECT_EQ(rowCount(moved, "events"), c.movedHolds);
            EXPECT_EQ(moved.prepare("PRAGMA integrity_check").rows().at(0).values.at(0),
                      SQLiteDatabase::Value::text("ok"));
        }
        engine.reset();
        SQLiteDatabase atPath(file);
        EXPECT_EQ(rowCount(atPath, "events"), 10);
        EXPECT_EQ(atPath.prepare("PRAGMA integrity_check").rows().at(0).values.at(0),
                  SQLiteDatabase::Value::text("ok"));
        const std::string log = logText(folder.paths);
        EXPECT_EQ(occurrences(log, "went beside it as moved.sqlite-wal"),
                  c.reader == Reader::throughTheMove && !c.besideTaken ? 1u : 0u)
            << log;
        EXPECT_EQ(occurrences(log, "app: store moved: Harkwell.sqlite left its path while another program read it"),
                  c.besideTaken && !c.quitsBeforeNextPass ? 1u : 0u)
            << log;
        size_t setAside = 0;
        for (const auto& entry : fs::directory_iterator(folder.paths.home))
            if (entry.path().filename().string().starts_with("Harkwell.sqlite-wal.unmerged-")) ++setAside;
        EXPECT_EQ(setAside, c.movedHolds == 100 ? 0u : 1u);
        EXPECT_EQ(occurrences(log, "were kept as Harkwell.sqlite-wal.unmerged-"), setAside) << log;
    }
}

// A database the user made read-only keeps its mode, whether or not SQLite can use it.
TEST(EventStoreFile, AReadOnlyDatabaseFileIsNotMadeWritable) {
    DataFolder folder;
    const std::string url = folder.paths.databaseFile();
    { EventStore store(url); }
    ::chmod(url.c_str(), 0400);
    ASSERT_EQ(runAsUnprivilegedUser(folder.dir.path(), [&] {
                  try {
                      EventStore store(url);
                  } catch (...) {
                      // Refusing to open it is fine; changing it is not.
                  }
                  return 0;
              }),
              0);
    EXPECT_EQ(modeOf(url), 0400u);
}

}  // namespace
}  // namespace harkwell
