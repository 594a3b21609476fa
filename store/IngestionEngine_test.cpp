/*
 * Tests for IngestionEngine, run against a temporary data folder. Events are spooled through
 * DataFolder helpers, or handed straight to ingest(). A pass claims spool segments, stores new
 * events, folds them into per-session snapshots and decides notifications, and it reports all of
 * this in an IngestionOutcome. The checks compare that outcome, the stored rows, the in-memory
 * session map and the sessions table, which must stay equal after passes, retention, deletions and
 * failed passes. Other tests cover processing order, repeated identifiers, lines outside the
 * hook's bounds, unreadable segments, a rollback that fails, and stores from a newer schema or
 * with columns this build does not fill.
 */
#include "store/IngestionEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "store/IngestionTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using C = EventCategory;
using Kind = NotificationDecision::Kind;

// SQLite statement-trace callback that counts each traced statement through the int the context
// points to.
int countingTrace(unsigned, void* context, void*, void*) {
    ++*static_cast<int*>(context);
    return 0;
}

TEST(IngestionEngine, PassWithNothingPendingReturnsEmptyAndRunsNoStatement) {
    DataFolder folder;
    IngestionEngine engine(folder.paths);
    int statements = 0;
    // The trace is installed after the engine is built, so only statements run by the passes below
    // are counted.
    sqlite3_trace_v2(engine.store().db().rawHandle(), SQLITE_TRACE_STMT, countingTrace, &statements);
    EXPECT_EQ(runPass(engine), IngestionOutcome{});
    folder.writeRaw("");  // an empty active file is not claimed either
    EXPECT_EQ(runPass(engine), IngestionOutcome{});
    EXPECT_EQ(statements, 0);
    // The empty active spool file is left where it was rather than claimed and removed.
    EXPECT_TRUE(std::filesystem::exists(folder.paths.activeSpoolFile()));
}

TEST(IngestionEngine, AFullPassStoresReducesAndDecides) {
    DataFolder folder;
    auto events = firstBatch();
    folder.write(events);
    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);

    EXPECT_GT(outcome.claimedFiles, 1);  // several small segments
    EXPECT_EQ(outcome.newEvents, static_cast<int64_t>(events.size()));
    EXPECT_EQ(outcome.skippedDuplicateIDs, 0);
    EXPECT_EQ(outcome.invalidLines, 0);
    // Both the rotated segments and the active file were claimed and removed by the pass.
    EXPECT_TRUE(SpoolFileName::pendingFiles(folder.paths.spoolDirectory()).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.paths.activeSpoolFile()));

    // attention s1, failure c1, completion s1, completion t1 (a test session), attention a_b.
    std::vector<std::pair<Uuid, Kind>> decisions;
    // Pairs each decided event with its decision, in the order the outcome lists them.
    for (auto& record : outcome.notifications) decisions.emplace_back(record.event.id, record.decision.kind);
    EXPECT_EQ(decisions, (std::vector<std::pair<Uuid, Kind>>{{events[3].id, Kind::deliver},
                                                              {events[5].id, Kind::deliver},
                                                              {events[6].id, Kind::deliver},
                                                              {events[8].id, Kind::deliver},
                                                              {events[11].id, Kind::deliver}}));
    // Index 3 is the completion of test session t1, whose title carries the "Test: " prefix.
    EXPECT_EQ(outcome.notifications[3].decision.content->title, "Test: Claude Code finished");
    // Deliveries are recorded under "provider|session|kind" keys, stamped with the pass time.
    EXPECT_EQ(engine.store().lastDelivered("claudeCode|s1|attention"), passTime());
    EXPECT_EQ(engine.store().lastDelivered("codexCLI|c1|failure"), passTime());

    // Live events only: the test session's later events do not count.
    EXPECT_EQ(outcome.latestLiveEvent,
              (std::map<Provider, Date>{{Provider::claudeCode, at(10)}, {Provider::codexCLI, at(4)}}));

    std::set<std::string> changed;
    // storageID joins provider and session id as "provider|sessionID".
    for (auto& s : outcome.changedSessions) changed.insert(s.key.storageID());
    EXPECT_EQ(changed, (std::set<std::string>{"claudeCode|s1", "codexCLI|c1", "claudeCode|t1", "claudeCode|a_b"}));
    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));
    EXPECT_EQ(engine.sessions().at(SessionKey(Provider::claudeCode, "s1")).status, SessionStatus::completed);
    EXPECT_EQ(engine.sessions().at(SessionKey(Provider::codexCLI, "c1")).status, SessionStatus::failed);

    // A limit of 400 is above the batch's size, so every stored row is read back.
    auto stored = engine.store().events(std::nullopt, 400);
    ASSERT_EQ(stored.size(), events.size());
    for (auto& e : stored) {
        EXPECT_EQ(e.ingestedAt, passTime());
        // Events with no session id are stored with effect noSession and no status after them.
        if (!e.event.sessionID) {
            EXPECT_EQ(e.effect, EventEffect::noSession);
            EXPECT_EQ(e.statusAfter, std::nullopt);
        }
    }

    // A second engine on the same folder starts from the same map.
    IngestionEngine again(folder.paths);
    EXPECT_TRUE(again.sessions() == engine.sessions());
}

TEST(IngestionEngine, EventsAreProcessedByObservationTimeThenSpoolOrder) {
    DataFolder folder;
    AgentEvent a = event(Provider::claudeCode, "s", C::activity, 5);
    AgentEvent b = event(Provider::claudeCode, "s", C::activity, 5);
    AgentEvent c = event(Provider::codexCLI, "x", C::activity, 5);
    // Stamped before the others, spooled after them: its hook waited for the spool lock.
    AgentEvent early = event(Provider::claudeCode, "s", C::promptSubmitted, 3);
    AgentEvent d = event(Provider::claudeCode, "s", C::activity, 5);
    folder.write({a, b, c});
    folder.write({early, d});
    IngestionEngine engine(folder.paths);
    runPass(engine);
    // The event observed at 3 goes first. The four observed at 5 keep their spool order, so c from
    // another provider sits between b and d rather than after its own session's events.
    EXPECT_EQ(storedIDsInOrder(engine.store()), (std::vector<Uuid>{early.id, a.id, b.id, c.id, d.id}));
    // The prompt came first, so the session is working rather than ignoring activity.
    EXPECT_EQ(engine.sessions().at(SessionKey(Provider::claudeCode, "s")).status, SessionStatus::working);
}

TEST(IngestionEngine, InvalidLinesOnlyRunAnEmptyPassAndRemoveTheFiles) {
    DataFolder folder;
    // Three lines: two that do not decode and one empty line. Only the two are counted as invalid.
    folder.writeRaw("not json\n{\"schema\":1}\n\n");
    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.claimedFiles, 1);
    EXPECT_EQ(outcome.invalidLines, 2);
    EXPECT_EQ(outcome.newEvents, 0);
    // The claimed file is removed even though it yielded nothing to store.
    EXPECT_TRUE(spoolLines(folder.paths).empty());
    EXPECT_TRUE(SpoolFileName::pendingFiles(folder.paths.spoolDirectory()).empty());
    EXPECT_EQ(engine.store().eventCount(), 0);
}

TEST(IngestionEngine, RepeatedIdentifiersAreStoredOnceAndSkippedAfterwards) {
    DataFolder folder;
    AgentEvent e = event(Provider::claudeCode, "s", C::promptSubmitted, 1);
    AgentEvent copy = e;
    // Same identifier, later observation: only one of the two can be stored.
    copy.observedAt = at(2);
    folder.write({e, copy});
    IngestionEngine engine(folder.paths);
    IngestionOutcome first = runPass(engine);
    EXPECT_EQ(first.newEvents, 1);
    EXPECT_EQ(first.skippedDuplicateIDs, 1);
    EXPECT_EQ(engine.sessions().at(SessionKey(Provider::claudeCode, "s")).eventCount, 1);

    // Spooling an already stored event again: the file is claimed and removed, but the event only
    // counts as a skipped duplicate and changes no session.
    folder.write({e});
    IngestionOutcome second = runPass(engine);
    EXPECT_EQ(second.claimedFiles, 1);
    EXPECT_EQ(second.newEvents, 0);
    EXPECT_EQ(second.skippedDuplicateIDs, 1);
    EXPECT_TRUE(second.changedSessions.empty());
    EXPECT_TRUE(second.latestLiveEvent.empty());
    EXPECT_EQ(engine.store().eventCount(), 1);
}

// The stored events an outcome carries are the pass's newest rows exactly as
// the store reads them back, so a reader can put them in place of a query.
TEST(IngestionEngine, TheOutcomeCarriesThePassesNewestStoredEventsAsStored) {
    // kept is passed to setStoredEventsKept when non-zero, and 0 keeps the engine's default. Each
    // inner vector is spooled and run as one pass. expected is how many rows the last pass's
    // outcome must carry.
    struct Case {
        const char* name;
        size_t kept;
        std::vector<std::vector<AgentEvent>> passes;  // the last one is checked
        size_t expected;
    };
    const auto claude = Provider::claudeCode;
    const std::vector<AgentEvent> again = firstBatch();
    // firstBatch stores 12 rows, so 400 keeps all 12 and 5 keeps the newest 5. In "older than what
    // is stored" the second pass writes four events observed before the stored one at 40, and the
    // outcome still holds that pass's last 3 rows. Running the same batch twice stores nothing the
    // second time.
    const std::vector<Case> cases = {
        {"none kept by default", 0, {firstBatch()}, 0},
        {"fewer than kept", 400, {firstBatch()}, 12},
        {"more than kept: the newest", 5, {firstBatch()}, 5},
        {"repeated identifiers and events without a session", 400, {firstBatch(), secondBatch()}, 13},
        {"older than what is stored", 3,
         {{event(claude, "late", C::promptSubmitted, 40)},
          {event(claude, "late", C::activity, 12), event(claude, "late", C::activity, 11),
           event(claude, "other", C::sessionStarted, 13), event(claude, "late", C::activity, 10)}},
         3},
        {"nothing new", 400, {again, again}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        IngestionEngine engine(folder.paths);
        if (c.kept > 0) engine.setStoredEventsKept(c.kept);
        IngestionOutcome outcome;
        int64_t seqBefore = 0;
        for (const auto& batch : c.passes) {
            // Records the highest seq stored before each pass. After the loop it marks the start
            // of the last pass's rows.
            for (const StoredEvent& stored : engine.store().events(std::nullopt, 1000))
                seqBefore = std::max(seqBefore, stored.seq);
            folder.write(batch);
            outcome = runPass(engine);
        }
        // This pass's rows, newest first as the store orders them.
        std::vector<StoredEvent> rows;
        // events() returns rows newest first, so this collects the last pass's rows newest first.
        for (StoredEvent& stored : engine.store().events(std::nullopt, 1000))
            if (stored.seq > seqBefore) rows.push_back(std::move(stored));
        // Keeps the newest expected rows, then reverses them to oldest-first, the order the
        // outcome lists them in.
        rows.resize(std::min(rows.size(), c.expected));
        std::reverse(rows.begin(), rows.end());
        EXPECT_EQ(outcome.storedEvents.size(), c.expected);
        EXPECT_TRUE(outcome.storedEvents == rows);
    }
}

TEST(IngestionEngine, EventWithoutSessionTouchesNoSession) {
    DataFolder folder;
    IngestionEngine engine(folder.paths);
    // ingest() takes the events directly, without the spool, along with preferences, the pass time
    // and a time zone. A null session id makes an event without a session.
    IngestionOutcome outcome =
        engine.ingest({event(Provider::codexCLI, nullptr, C::turnCompleted, 1)}, preferences(), passTime(), utc());
    EXPECT_EQ(outcome.newEvents, 1);
    EXPECT_TRUE(outcome.changedSessions.empty());
    EXPECT_TRUE(outcome.notifications.empty());
    EXPECT_TRUE(engine.sessions().empty());
    EXPECT_TRUE(engine.store().loadSessions().empty());
    // With a limit of 1 this reads just the newest row, the event stored above.
    EXPECT_EQ(engine.store().events(std::nullopt, 1)[0].effect, EventEffect::noSession);
}

TEST(IngestionEngine, ALaterDeliveryInThePassSeesTheEarlierOne) {
    DataFolder folder;
    IngestionEngine engine(folder.paths);
    std::vector<AgentEvent> events = {
        event(Provider::claudeCode, "s", C::promptSubmitted, 1),
        event(Provider::claudeCode, "s", C::attentionRequested, 2),
        event(Provider::claudeCode, "s", C::promptSubmitted, 3),
        event(Provider::claudeCode, "s", C::attentionRequested, 4),
    };
    // Both attention requests go to session s, with a prompt in between. The first delivery,
    // recorded earlier in the same pass, makes the second one a duplicate.
    IngestionOutcome outcome = engine.ingest(events, preferences(), passTime(), utc());
    ASSERT_EQ(outcome.notifications.size(), 2u);
    EXPECT_EQ(outcome.notifications[0].decision.kind, Kind::deliver);
    // The suppressed decision keeps the content the delivery would have shown.
    EXPECT_EQ(outcome.notifications[1].decision,
              NotificationDecision::suppressed(NotificationSuppression::duplicate,
                                               *outcome.notifications[1].decision.content));
    EXPECT_EQ(outcome.notifications[1].event, events[3]);
}

TEST(IngestionEngine, LatestLiveEventIsTheLatestObservationNotTheLastProcessed) {
    DataFolder folder;
    IngestionEngine engine(folder.paths);
    AgentEvent stored = event(Provider::codexCLI, "c", C::activity, 50);
    engine.ingest({stored}, preferences(), passTime(), utc());
    std::vector<AgentEvent> events = {
        event(Provider::claudeCode, "a", C::activity, 9),
        event(Provider::claudeCode, "b", C::activity, 3),
        event(Provider::claudeCode, "t", C::activity, 20, EventOrigin::test),
        event(Provider::claudeCode, "d", C::activity, 30, EventOrigin::demo),
        stored,  // a skipped duplicate observed latest of all
        event(Provider::codexCLI, "c", C::activity, 7),
    };
    // Per provider, the result is the latest observation among new live events. Test (20) and demo
    // (30) origins are ignored, and so is the skipped duplicate at 50. That leaves 9 for
    // claudeCode, not the 3 of b, and 7 for codexCLI.
    IngestionOutcome outcome = engine.ingest(events, preferences(), passTime(), utc());
    EXPECT_EQ(outcome.latestLiveEvent,
              (std::map<Provider, Date>{{Provider::claudeCode, at(9)}, {Provider::codexCLI, at(7)}}));
}

// A line the hook could not have written is skipped and counted like a
// malformed one.
TEST(IngestionEngine, LinesBeyondTheHooksBoundsAreSkippedAndCounted) {
    DataFolder folder;
    AgentEvent fine = event(Provider::claudeCode, "s1", C::attentionRequested, 10);
    AgentEvent huge = event(Provider::claudeCode, "s2", C::attentionRequested, 11);
    // A cwd over one MiB long.
    huge.cwd = "/" + std::string(1 << 20, 'a');
    AgentEvent control = event(Provider::claudeCode, "s3", C::attentionRequested, 12);
    // A cwd containing an escape control character.
    control.cwd = "/work/\x1B[2Jshop";
    AgentEvent later = event(Provider::claudeCode, "s4", C::attentionRequested, 13);
    // Each line is written raw as the hook would encode it, all into one file, so the
    // out-of-bounds lines reach the engine's decoder.
    for (const AgentEvent& e : {fine, huge, control, later}) folder.writeRaw(EventCoding::encodeLine(e));

    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.claimedFiles, 1);
    EXPECT_EQ(outcome.invalidLines, 2);
    EXPECT_EQ(outcome.newEvents, 2);
    // The two lines rejected in the middle do not stop the later line from being stored.
    EXPECT_EQ(storedIDsInOrder(engine.store()), (std::vector<Uuid>{fine.id, later.id}));
    EXPECT_EQ(outcome.notifications.size(), 2u);
    EXPECT_EQ(SpoolFileName::pendingFiles(folder.paths.spoolDirectory()).size(), 0u);
}

TEST(IngestionEngine, RetentionAndDeletionsKeepTheMapInStepWithTheTable) {
    DataFolder folder;
    IngestionEngine engine(folder.paths);
    engine.ingest(firstBatch(), preferences(), passTime(), utc());
    // The "edge" event is observed at 1000 and ingested at 1001.
    engine.ingest({event(Provider::claudeCode, "edge", C::promptSubmitted, 1000)}, preferences(), at(1001), utc());
    // Four sessions from firstBatch plus "edge".
    EXPECT_EQ(engine.sessions().size(), 5u);

    // Cutoff = at(1000): "edge" was last seen exactly then and stays.
    int64_t deleted = engine.applyRetention(1, addSeconds(at(1000), 86400));
    // The count is of deleted events: all 12 of firstBatch, whose sessions are older than the
    // cutoff.
    EXPECT_EQ(deleted, static_cast<int64_t>(firstBatch().size()));
    EXPECT_EQ(engine.sessions().size(), 1u);
    EXPECT_TRUE(engine.sessions().contains(SessionKey(Provider::claudeCode, "edge")));
    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));

    engine.ingest(firstBatch(), preferences(), passTime(), utc());
    // deleteSession removes the map entry, the table row and that session's delivery record, and
    // leaves other sessions' records in place.
    engine.deleteSession(SessionKey(Provider::claudeCode, "a_b"));
    EXPECT_FALSE(engine.sessions().contains(SessionKey(Provider::claudeCode, "a_b")));
    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));
    EXPECT_EQ(engine.store().lastDelivered("claudeCode|a_b|attention"), std::nullopt);
    EXPECT_EQ(engine.store().lastDelivered("claudeCode|s1|attention"), passTime());

    // Clearing all history also clears the stored identifiers, so firstBatch counts as new again
    // below.
    engine.deleteAllHistory();
    EXPECT_TRUE(engine.sessions().empty());
    EXPECT_EQ(engine.store().eventCount(), 0);
    // Everything starts anew: the same events are new again.
    IngestionOutcome outcome = engine.ingest(firstBatch(), preferences(), passTime(), utc());
    EXPECT_EQ(outcome.newEvents, static_cast<int64_t>(firstBatch().size()));
    // s1 has five events in firstBatch.
    EXPECT_EQ(engine.sessions().at(SessionKey(Provider::claudeCode, "s1")).eventCount, 5);
}

TEST(IngestionEngine, TwoRowsDecodingToOneKeyDoNotStopConstruction) {
    DataFolder folder;
    {
        IngestionEngine engine(folder.paths);
        engine.ingest({event(Provider::claudeCode, "s", C::promptSubmitted, 1)}, preferences(), passTime(), utc());
        // Adds a second row for each session, with 'elsewhere' in the first column, the same
        // provider and session id, and a last_seen_at 5 earlier. Two rows now decode to one
        // SessionKey.
        engine.store().db().execute(
            "INSERT INTO sessions SELECT 'elsewhere', provider, session_id, last_seen_at - 5, snapshot_json "
            "FROM sessions");
    }
    IngestionEngine engine(folder.paths);
    // Construction succeeds and keeps a single entry for the key.
    EXPECT_EQ(engine.sessions().size(), 1u);
}

TEST(IngestionEngine, AnUnreadableSegmentIsSkippedLoggedOnceAndKept) {
    DataFolder folder;
    // Something that is not a file, under a segment's name, oldest of all.
    std::string blocker = folder.paths.spoolDirectory() + "/" +
                          SpoolFileName::make(SpoolFileName::Prefix::overflow, at(-100000));
    HarkwellPaths::ensureDirectory(blocker);
    auto events = firstBatch();
    folder.write(events);
    IngestionEngine engine(folder.paths);

    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.newEvents, static_cast<int64_t>(events.size()));
    EXPECT_TRUE(std::filesystem::is_directory(blocker));
    // Only the directory remains pending. The real segments were claimed and removed around it.
    auto pending = SpoolFileName::pendingFiles(folder.paths.spoolDirectory());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].url, blocker);

    // Later passes still work around it, with no further log line.
    folder.write(secondBatch());
    IngestionOutcome later = runPass(engine);
    // One of secondBatch's identifiers is already stored from firstBatch, so one fewer is new.
    EXPECT_EQ(later.newEvents, static_cast<int64_t>(secondBatch().size()) - 1);
    // With only the blocker pending, a pass reports nothing at all.
    EXPECT_EQ(runPass(engine), IngestionOutcome{});
    std::string name = std::filesystem::path(blocker).filename().string();
    EXPECT_EQ(occurrences(logText(folder.paths), "app: skipped unreadable spool segment file=" + name), 1u)
        << logText(folder.paths);
    // The whole log holds one line, so no other pass logged anything.
    EXPECT_EQ(occurrences(logText(folder.paths), "\n"), 1u);
}

// Mode 000 stops only an unprivileged reader, so as root the pass runs in a
// child that has given up root.
TEST(IngestionEngine, ASegmentWithoutReadPermissionIsSkippedAndKept) {
    DataFolder folder;
    auto events = firstBatch();
    folder.write(std::vector<AgentEvent>(events.begin(), events.begin() + 6));
    // Claims the first write's segments directly, so the last claimed file can be made unreadable
    // before any engine runs.
    auto claimed = SpoolDrainer(folder.paths, 2.0).claimPendingFiles();
    ASSERT_FALSE(claimed.empty());
    std::string locked = claimed.back();
    ::chmod(locked.c_str(), 0);
    folder.write(std::vector<AgentEvent>(events.begin() + 6, events.end()));
    // Creates the database as the folder's owner before the child drops root, so the child opens
    // an existing store.
    EventStore(folder.paths.databaseFile());  // created by the owner of the folder

    // The child returns 91 if nothing was stored or everything was, because either means the
    // locked segment's events were not held back. It returns 0 otherwise.
    ASSERT_EQ(runAsUnprivilegedUser(folder.dir.path(), [&] {
                  IngestionEngine engine(folder.paths);
                  IngestionOutcome outcome = runPass(engine);
                  return outcome.newEvents == 0 || outcome.newEvents >= static_cast<int64_t>(events.size()) ? 91 : 0;
              }),
              0);

    EXPECT_TRUE(std::filesystem::exists(locked));
    auto pending = SpoolFileName::pendingFiles(folder.paths.spoolDirectory());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].url, locked);
    EXPECT_NE(logText(folder.paths).find("app: skipped unreadable spool segment"), std::string::npos);
    // errno 13 is EACCES, permission denied.
    EXPECT_NE(logText(folder.paths).find("errno=13"), std::string::npos);

    // Once readable again, its events are stored like any others.
    ::chmod(locked.c_str(), 0600);
    IngestionEngine engine(folder.paths);
    IngestionOutcome outcome = runPass(engine);
    // Only the once-locked segment is left to claim, and with it the store reaches every event.
    EXPECT_EQ(outcome.claimedFiles, 1);
    EXPECT_EQ(engine.store().eventCount(), static_cast<int64_t>(events.size()));
}

// SQLite authorizer that denies ROLLBACK transaction statements and allows everything else.
int denyRollback(void*, int action, const char* detail, const char*, const char*, const char*) {
    return action == SQLITE_TRANSACTION && detail != nullptr && std::strcmp(detail, "ROLLBACK") == 0 ? SQLITE_DENY
                                                                                                        : SQLITE_OK;
}

TEST(IngestionEngine, APassWhoseRollbackFailsLeavesAUsableStore) {
    DataFolder folder;
    folder.write(firstBatch());
    IngestionEngine engine(folder.paths);
    sqlite3_set_authorizer(engine.store().db().rawHandle(), denyRollback, nullptr);
    int seen = 0;
    engine.setFaultPoint([&](IngestionStep step) {
        // Throws after the third event row is written, inside the pass's transaction.
        if (step == IngestionStep::eventWritten && ++seen == 3) throw std::runtime_error("disk trouble");
    });
    EXPECT_THROW(runPass(engine), std::runtime_error);
    // Even with ROLLBACK denied, the connection is back in autocommit and the map is untouched.
    EXPECT_TRUE(engine.store().db().isAutocommit());
    EXPECT_TRUE(engine.sessions().empty());

    engine.setFaultPoint(nullptr);
    // The retry stores every event, so none of the failed pass's rows were kept.
    IngestionOutcome outcome = runPass(engine);
    EXPECT_EQ(outcome.newEvents, static_cast<int64_t>(firstBatch().size()));
    EXPECT_TRUE(engine.sessions() == sessionsFromTable(engine.store()));
}

// What a newer Harkwell might leave: the events table with a column this
// build does not fill, which makes every insert of ours break NOT NULL.
void makeNewerDatabase(const std::string& url, const char* version) {
    // Builds a store whose events table has a NOT NULL origin_host column. A null version leaves
    // meta without a schema_version row.
    HarkwellPaths::ensureDirectory(std::filesystem::path(url).parent_path().string());
    SQLiteDatabase db(url);
    db.execute(
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
        "CREATE TABLE events (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE,\n"
        "    provider TEXT NOT NULL, session_id TEXT, observed_at REAL NOT NULL, ingested_at REAL NOT NULL,\n"
        "    effect TEXT NOT NULL, status_after TEXT, event_json TEXT NOT NULL, origin_host TEXT NOT NULL);\n");
    if (version) {
        db.prepare("INSERT INTO meta (key, value) VALUES ('schema_version', ?)")
            .bind({SQLiteDatabase::Value::text(version)})
            .rows();
    }
}

TEST(IngestionEngine, AStoreOfANewerSchemaVersionIsNotOpened) {
    DataFolder folder;
    makeNewerDatabase(folder.paths.databaseFile(), "2");
    folder.write(firstBatch());
    const auto before = spoolLines(folder.paths);
    try {
        IngestionEngine engine(folder.paths);
        FAIL() << "a newer store was opened";
    } catch (const EventStoreError& error) {
        // The message names the found and supported versions and says the file was left unchanged.
        EXPECT_STREQ(error.what(),
                     "Harkwell.sqlite was written by a newer version of Harkwell (schema version 2; this version "
                     "reads 1). It was left unchanged.");
    }
    EXPECT_EQ(spoolLines(folder.paths), before);
    SQLiteDatabase db(folder.paths.databaseFile());
    // No sessions table was created, so the newer store was not modified.
    EXPECT_TRUE(db.prepare("SELECT name FROM sqlite_master WHERE name = 'sessions'").rows().empty());
    // Our own version, and a store that has none yet, open as before.
    EXPECT_NO_THROW(EventStore(folder.dir / "ours.sqlite"));
    EXPECT_NO_THROW(EventStore(folder.dir / "ours.sqlite"));
}

TEST(IngestionEngine, AnEventTheTableRefusesFailsThePassAndKeepsTheSpool) {
    DataFolder folder;
    // Without a version the store opens, and the failure shows only when an event is inserted.
    makeNewerDatabase(folder.paths.databaseFile(), nullptr);  // no version to go by
    folder.write(firstBatch());
    const auto before = spoolLines(folder.paths);
    IngestionEngine engine(folder.paths);
    try {
        runPass(engine);
        FAIL() << "a pass that stored nothing succeeded";
    } catch (const EventStoreError& error) {
        // The pass fails on the refused insert rather than succeeding with nothing stored.
        EXPECT_NE(std::string(error.what()).find("was not stored: the database refused the row"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(engine.store().eventCount(), 0);
    EXPECT_TRUE(engine.sessions().empty());
    // Stored nothing, built no sessions, left the spool lines in place and ended the transaction.
    EXPECT_EQ(spoolLines(folder.paths), before);
    EXPECT_TRUE(engine.store().db().isAutocommit());
}

}  // namespace
}  // namespace harkwell
