/*
 * Exercises EventStore on real SQLite files in temporary folders: the exact schema and its meta
 * row, file and folder modes, what insert writes to each column, listing order and limits, lenient
 * reads of damaged rows, exact millisecond round trips, snapshot upserts, session deletion,
 * pruning and delivery times. Each test opens its own store, and the helpers read raw rows through
 * db(), so the checks cover what lies on disk and not only what the store's own methods return.
 */
#include "store/EventStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <random>

#include "core/sessions/SessionsTestSupport.h"
#include "store/StoreTestSupport.h"

namespace harkwell {
namespace {

using testing::at;
using testing::modeOf;
using testing::makeEvent;
using testing::TempFolder;
using Value = SQLiteDatabase::Value;

// The first row's values, or an empty vector when the query yields no row, so callers can compare
// with an empty result instead of indexing past the end.
std::vector<Value> firstRow(EventStore& store, const std::string& sql) {
    auto rows = store.db().prepare(sql).rows();
    return rows.empty() ? std::vector<Value>{} : rows[0].values;
}

// Yields -1 when there is no row or the first column is not an integer (NULL, text), so an odd
// result fails a comparison with a real count instead of crashing the test.
int64_t count(EventStore& store, const std::string& sql) {
    auto row = firstRow(store, sql);
    return row.empty() || row[0].asInteger() == nullptr ? -1 : *row[0].asInteger();
}

// The snapshot's last-seen time comes from the event's time, so `lastSeen` decides where it lands
// in loadSessions order and which side of a prune cutoff it falls on.
SessionSnapshot snapshotFor(Provider provider, const std::string& sessionID, double lastSeen) {
    AgentEvent event = makeEvent(EventCategory::promptSubmitted, lastSeen, sessionID);
    event.provider = provider;
    SessionSnapshot snapshot(SessionKey(provider, sessionID), event);
    snapshot.status = SessionStatus::working;
    return snapshot;
}

// The first store is closed at the end of the inner scope. The second open must create no object
// twice, change no definition and keep the event.
TEST(EventStore, CreatesTheExactSchemaOnceAndKeepsDataAcrossOpens) {
    TempFolder dir;
    const std::string url = dir / "Harkwell.sqlite";
    AgentEvent event = makeEvent(EventCategory::turnCompleted, 1);
    {
        EventStore store(url);
        EXPECT_TRUE(store.insert(event, EventEffect::applied, SessionStatus::completed, at(2)));
    }
    EventStore store(url);
    std::map<std::string, std::string> objects;
    // `sql IS NOT NULL` leaves out the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE
    // columns, which have no SQL text.
    for (const auto& row : store.db().prepare("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL").rows()) {
        objects[*row.values[0].asText()] = *row.values[1].asText();
    }
    // The definitions are compared byte for byte, whitespace included. sqlite_sequence exists only
    // because events uses AUTOINCREMENT.
    std::map<std::string, std::string> expected = {
        {"meta", "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
        {"events",
         "CREATE TABLE events (\n"
         "    seq INTEGER PRIMARY KEY AUTOINCREMENT,\n"
         "    id TEXT NOT NULL UNIQUE,\n"
         "    provider TEXT NOT NULL,\n"
         "    session_id TEXT,\n"
         "    observed_at REAL NOT NULL,\n"
         "    ingested_at REAL NOT NULL,\n"
         "    effect TEXT NOT NULL,\n"
         "    status_after TEXT,\n"
         "    event_json TEXT NOT NULL\n"
         ")"},
        {"events_by_session", "CREATE INDEX events_by_session ON events(provider, session_id, observed_at)"},
        {"events_by_time", "CREATE INDEX events_by_time ON events(observed_at)"},
        {"sessions",
         "CREATE TABLE sessions (\n"
         "    storage_id TEXT PRIMARY KEY,\n"
         "    provider TEXT NOT NULL,\n"
         "    session_id TEXT NOT NULL,\n"
         "    last_seen_at REAL NOT NULL,\n"
         "    snapshot_json TEXT NOT NULL\n"
         ")"},
        {"notification_log",
         "CREATE TABLE notification_log (\n"
         "    dedupe_key TEXT PRIMARY KEY,\n"
         "    delivered_at REAL NOT NULL\n"
         ")"},
        {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    };
    EXPECT_EQ(objects, expected);
    // Exactly one row: reopening must not add a second schema_version entry.
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM meta"), 1);
    EXPECT_EQ(firstRow(store, "SELECT key, value FROM meta"),
              (std::vector<Value>{Value::text("schema_version"), Value::text("1")}));
    EXPECT_TRUE(store.contains(event.id));
    EXPECT_EQ(store.eventCount(), 1);
}

TEST(EventStore, DatabaseFileAndItsLogAreOwnerOnlyEvenUnderAPermissiveUmask) {
    TempFolder dir;
    const std::string url = dir / "data/Harkwell.sqlite";
    // With umask 0, any file or folder whose mode the store did not set itself would come out
    // world-readable, so these checks show the store sets every mode.
    mode_t previous = ::umask(0);
    {
        EventStore store(url);
        store.insert(makeEvent(EventCategory::activity, 1), EventEffect::applied, SessionStatus::working, at(1));
        // The -wal and -shm files exist here because the insert ran in write-ahead-log mode. Both
        // must be owner-only like the database.
        EXPECT_EQ(modeOf(url), 0600u);
        EXPECT_EQ(modeOf(url + "-wal"), 0600u);
        EXPECT_EQ(modeOf(url + "-shm"), 0600u);
        EXPECT_EQ(modeOf(dir / "data"), 0700u);
    }
    ::umask(previous);
    ::chmod(url.c_str(), 0644);
    // The file was loosened to 0644 while no store had it open. Reopening a file it can write must
    // tighten it back to 0600.
    EventStore reopened(url);
    EXPECT_EQ(modeOf(url), 0600u);
    EXPECT_EQ(reopened.eventCount(), 1);
}

TEST(EventStore, InsertStoresColumnsAndJsonAndIgnoresAStoredIdentifier) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    AgentEvent event = makeEvent(EventCategory::attentionRequested, 1.5);
    event.provider = Provider::codexCLI;
    event.attention = AttentionKind::permission;
    event.detail.toolName = "Bash";
    AgentEvent noSession = makeEvent(EventCategory::informational, 3);
    // With no session, both session_id and status_after must be stored as NULL (checked below),
    // not as empty text.
    noSession.sessionID.reset();

    EXPECT_TRUE(store.insert(event, EventEffect::applied, SessionStatus::needsAttention, at(10.001)));
    EXPECT_TRUE(store.insert(noSession, EventEffect::noSession, std::nullopt, at(10.001)));
    // A different event carrying an already stored identifier is ignored: the first row stays as
    // written and the count stays at 2.
    AgentEvent again = makeEvent(EventCategory::turnCompleted, 5);
    again.id = event.id;
    EXPECT_FALSE(store.insert(again, EventEffect::applied, SessionStatus::completed, at(11)));
    EXPECT_EQ(store.eventCount(), 2);

    auto rows = store.db()
                    .prepare("SELECT id, provider, session_id, observed_at, ingested_at, effect, status_after, "
                             "event_json FROM events ORDER BY seq")
                    .rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values,
              (std::vector<Value>{Value::text(event.id.string()), Value::text("codexCLI"), Value::text("s1"),
                                  Value::real(unixSeconds(at(1.5))), Value::real(unixSeconds(at(10.001))),
                                  Value::text("applied"), Value::text("needsAttention"),
                                  Value::text(EventCoding::dump(EventCoding::encode(event)))}));
    EXPECT_EQ(rows[1].values[2], Value::null());
    EXPECT_EQ(rows[1].values[6], Value::null());
    EXPECT_EQ(*rows[0].values[0].asText(), event.id.string());
    EXPECT_EQ(event.id.string().find_first_of("abcdef"), std::string::npos);  // upper case
}

// Ordering follows listedBefore: observation time descending, then seq descending.
TEST(EventStore, EventsComeBackNewestFirstPerSessionOrAll) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    std::vector<AgentEvent> s1, s2;
    for (int i = 0; i < 3; ++i) s1.push_back(makeEvent(EventCategory::activity, i, "s1"));
    s2.push_back(makeEvent(EventCategory::activity, 1, "s2"));  // same time as s1[1], inserted later
    AgentEvent codex = makeEvent(EventCategory::activity, 9, "s1");
    codex.provider = Provider::codexCLI;
    for (auto& e : s1) store.insert(e, EventEffect::applied, SessionStatus::working, at(20));
    store.insert(s2[0], EventEffect::applied, SessionStatus::working, at(20));
    store.insert(codex, EventEffect::applied, SessionStatus::working, at(20));

    auto ids = [](const std::vector<StoredEvent>& events) {
        std::vector<Uuid> out;
        for (auto& e : events) out.push_back(e.id());
        return out;
    };
    // codex (9) comes first, then s1[2] (2). s2[0] and s1[1] share time 1, so the later-inserted
    // s2[0] comes first by its higher seq. s1[0] (0) comes last.
    EXPECT_EQ(ids(store.events(std::nullopt, 400)),
              (std::vector<Uuid>{codex.id, s1[2].id, s2[0].id, s1[1].id, s1[0].id}));
    EXPECT_EQ(ids(store.events(SessionKey(Provider::claudeCode, "s1"), 300)),
              (std::vector<Uuid>{s1[2].id, s1[1].id, s1[0].id}));
    EXPECT_EQ(ids(store.events(SessionKey(Provider::claudeCode, "s1"), 2)), (std::vector<Uuid>{s1[2].id, s1[1].id}));
    // A limit of 0 yields nothing rather than everything.
    EXPECT_TRUE(store.events(std::nullopt, 0).empty());
    EXPECT_TRUE(store.events(SessionKey(Provider::claudeCode, "none"), 300).empty());

    // The key includes the provider, so the codexCLI "s1" session sees only the codex event, not
    // claudeCode's "s1" events.
    auto all = store.events(SessionKey(Provider::codexCLI, "s1"), 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], StoredEvent(all[0].seq, codex, EventEffect::applied, SessionStatus::working, at(20)));
}

TEST(EventStore, DamagedRowsAreSkippedAndOddColumnsReadLeniently) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    std::vector<AgentEvent> events;
    for (int i = 0; i < 6; ++i) {
        events.push_back(makeEvent(EventCategory::activity, i));
        store.insert(events.back(), EventEffect::applied, SessionStatus::working, at(100.5));
    }
    auto update = [&](const std::string& set, const AgentEvent& event) {
        store.db().prepare("UPDATE events SET " + set + " WHERE id = ?").bind({Value::text(event.id.string())}).rows();
    };
    // Events 0 to 2 become undecodable (unknown effect, cut-off JSON, text time) and must be
    // skipped. Event 3 keeps its row with an unknown status read as none. Event 4 has an integer
    // time read as Unix seconds.
    update("effect = 'bogus'", events[0]);
    update("event_json = '{\"id\":'", events[1]);
    update("ingested_at = 'yesterday'", events[2]);
    update("status_after = 'sleepy'", events[3]);
    update("ingested_at = 1767355300", events[4]);

    auto result = store.events(std::nullopt, 400);
    // Three rows survive: events 5, 4 and 3, newest observation first. eventCount below still
    // counts all six rows, decodable or not.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].id(), events[5].id);
    EXPECT_EQ(result[1].id(), events[4].id);
    EXPECT_EQ(result[1].ingestedAt, dateFromUnixSeconds(1767355300));
    EXPECT_EQ(result[2].id(), events[3].id);
    EXPECT_EQ(result[2].statusAfter, std::nullopt);
    EXPECT_EQ(result[2].ingestedAt, at(100.5));
    EXPECT_EQ(store.eventCount(), 6);
}

TEST(EventStore, MillisecondTimesSurviveTheRoundTripExactly) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    // A fixed seed makes the 300 times repeat on every run. Each time is a whole number of
    // milliseconds beyond a base, and must come back equal after being stored as REAL seconds.
    std::mt19937_64 random(7);
    std::vector<Date> times;
    // One explicit transaction around the 600 writes. Inside it, insert and recordDelivery do not
    // start transactions of their own.
    store.db().begin();
    for (int i = 0; i < 300; ++i) {
        times.push_back(Date{Milliseconds{1700000000000LL + static_cast<int64_t>(random() % 100000000000ULL)}});
        AgentEvent event = makeEvent(EventCategory::activity, i);
        event.sessionID = "t" + std::to_string(i);
        store.insert(event, EventEffect::applied, std::nullopt, times.back());
        store.recordDelivery("k" + std::to_string(i), times.back());
    }
    store.db().commit();
    for (auto& stored : store.events(std::nullopt, 1000)) {
        // The session id "t<i>" leads each listed row back to the time it was inserted with.
        int i = std::stoi(stored.event.sessionID->substr(1));
        EXPECT_EQ(stored.ingestedAt, times[i]) << i;
        EXPECT_EQ(store.lastDelivered("k" + std::to_string(i)), times[i]) << i;
    }
}

TEST(EventStore, UpsertKeepsOneRowPerSessionAndLoadSessionsSkipsDamagedRows) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    SessionSnapshot a = snapshotFor(Provider::claudeCode, "a", 10);
    SessionSnapshot b = snapshotFor(Provider::codexCLI, "b", 20);
    SessionSnapshot c = snapshotFor(Provider::claudeCode, "c", 5);
    store.upsert(a);
    store.upsert(b);
    store.upsert(c);
    // Re-upserting `a` with last seen 30 replaces its row. Ordering by last seen then gives a
    // (30), b (20), c (5).
    a.lastSeenAt = at(30);
    a.status = SessionStatus::completed;
    a.eventCount = 4;
    store.upsert(a);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM sessions"), 3);
    EXPECT_EQ(store.loadSessions(), (std::vector<SessionSnapshot>{a, b, c}));
    // The storage id joins the provider and the session id with "|". The query columns mirror the
    // snapshot.
    EXPECT_EQ(firstRow(store, "SELECT storage_id, provider, session_id, last_seen_at FROM sessions WHERE "
                              "storage_id = 'codexCLI|b'"),
              (std::vector<Value>{Value::text("codexCLI|b"), Value::text("codexCLI"), Value::text("b"),
                                  Value::real(unixSeconds(at(20)))}));

    // '[]' is valid JSON but no snapshot, so loadSessions drops that row and keeps the rest.
    store.db().execute("UPDATE sessions SET snapshot_json = '[]' WHERE storage_id = 'codexCLI|b'");
    EXPECT_EQ(store.loadSessions(), (std::vector<SessionSnapshot>{a, c}));
}

TEST(EventStore, DeletingASessionMatchesItsDeliveryKeysLiterally) {
    struct Case {
        std::string sessionID;
        std::vector<std::string> deleted;
        std::vector<std::string> kept;
    };
    // Delivery keys have the form provider|session|kind. Only keys starting with this provider,
    // this exact session id (case-sensitive) and a following "|" are deleted. A key lacking the
    // trailing kind, or whose session merely shares a prefix, stays.
    const std::vector<Case> cases = {
        // "_" and "%" are wildcards to LIKE; here they are just characters.
        {"a_b%",
         {"claudeCode|a_b%|attention", "claudeCode|a_b%|completion"},
         {"claudeCode|axbz|attention", "claudeCode|a_b%x|attention", "claudeCode|A_B%|failure",
          "codexCLI|a_b%|attention", "claudeCode|a_b%"}},
        {"%",
         {"claudeCode|%|failure"},
         {"claudeCode|x|failure", "claudeCode||failure", "claudeCode|%%|failure"}},
        {"Abc",
         {"claudeCode|Abc|attention"},
         {"claudeCode|abc|attention", "claudeCode|ABC|attention", "claudeCode|Abcd|attention"}},
        {"p|q",
         {"claudeCode|p|q|attention"},
         {"claudeCode|p|attention", "claudeCode|p|qr|attention"}},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        EventStore store(dir / "Harkwell.sqlite");
        SessionKey key(Provider::claudeCode, c.sessionID);
        for (auto& k : c.deleted) store.recordDelivery(k, at(1));
        for (auto& k : c.kept) store.recordDelivery(k, at(1));
        AgentEvent mine = makeEvent(EventCategory::activity, 1, c.sessionID);
        // A session whose id extends this one by "x", and the same id under another provider, must
        // both survive the deletion.
        AgentEvent other = makeEvent(EventCategory::activity, 1, c.sessionID + "x");
        AgentEvent otherProvider = makeEvent(EventCategory::activity, 1, c.sessionID);
        otherProvider.provider = Provider::codexCLI;
        for (auto* e : {&mine, &other, &otherProvider}) store.insert(*e, EventEffect::applied, std::nullopt, at(1));
        store.upsert(snapshotFor(Provider::claudeCode, c.sessionID, 1));
        store.upsert(snapshotFor(Provider::claudeCode, c.sessionID + "x", 1));

        store.deleteSession(key);

        for (auto& k : c.deleted) EXPECT_EQ(store.lastDelivered(k), std::nullopt) << c.sessionID << " " << k;
        for (auto& k : c.kept) EXPECT_EQ(store.lastDelivered(k), at(1)) << c.sessionID << " " << k;
        EXPECT_FALSE(store.contains(mine.id));
        EXPECT_TRUE(store.contains(other.id));
        EXPECT_TRUE(store.contains(otherProvider.id));
        auto sessions = store.loadSessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].key.sessionID, c.sessionID + "x");
        // deleteSession must have committed its own transaction, leaving no transaction open.
        EXPECT_TRUE(store.db().isAutocommit());
    }
}

TEST(EventStore, PruneKeepsRowsAtTheCutoffAndCountsOnlyEvents) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    // Session ids come from std::to_string, e.g. "s9.999000". Each value is both the snapshot's
    // last-seen time and the delivery time.
    for (double t : {9.999, 10.0, 11.0}) {
        AgentEvent event = makeEvent(EventCategory::activity, t, "s" + std::to_string(t));
        store.insert(event, EventEffect::applied, std::nullopt, at(50));
        store.upsert(snapshotFor(Provider::claudeCode, "s" + std::to_string(t), t));
        store.recordDelivery("k" + std::to_string(t), at(t));
    }
    store.insert(makeEvent(EventCategory::activity, 1, "old"), EventEffect::applied, std::nullopt, at(50));
    // The cutoff is exclusive: events at 9.999 and 1 go, the one at 10.0 stays. The sessions and
    // deliveries at 9.999 go too, but only the 2 event rows are counted.
    EXPECT_EQ(store.prune(at(10)), 2);
    EXPECT_EQ(store.eventCount(), 2);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM sessions"), 2);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM notification_log"), 2);
    // A second prune at the same cutoff finds nothing left to delete.
    EXPECT_EQ(store.prune(at(10)), 0);
}

TEST(EventStore, DeliveriesKeepTheLatestTimePerKey) {
    TempFolder dir;
    EventStore store(dir / "Harkwell.sqlite");
    EXPECT_EQ(store.lastDelivered("claudeCode|s|attention"), std::nullopt);
    store.recordDelivery("claudeCode|s|attention", at(1));
    // The second delivery replaces the first row's time rather than adding a row.
    store.recordDelivery("claudeCode|s|attention", at(2));
    EXPECT_EQ(store.lastDelivered("claudeCode|s|attention"), at(2));
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM notification_log"), 1);
    // A text time is not read as a date, so the key reads as never delivered.
    store.db().execute("UPDATE notification_log SET delivered_at = 'soon'");
    EXPECT_EQ(store.lastDelivered("claudeCode|s|attention"), std::nullopt);

    // deleteAllHistory empties the delivery log as well as the event and session tables.
    store.deleteAllHistory();
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM notification_log"), 0);
}

}  // namespace
}  // namespace harkwell
