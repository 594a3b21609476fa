#pragma once
// Data folders with a spool, scripted event batches and whole-state captures
// shared by the ingestion tests.

#include <algorithm>
#include <string>
#include <vector>

#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolWriter.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionsTestSupport.h"
#include "store/IngestionEngine.h"
#include "store/StoreTestSupport.h"

namespace harkwell::testing {

// Small segments, so a batch spreads over several overflow segments; nothing pruned.
inline SpoolConfiguration smallSegments() { return SpoolConfiguration{2000, 100000, 2.0, 16384}; }

struct DataFolder {
    TempFolder dir;
    HarkwellPaths paths{dir.path()};

    void write(const std::vector<AgentEvent>& events, SpoolConfiguration configuration = smallSegments()) const {
        SpoolWriter writer(paths, configuration);
        for (const auto& event : events) writer.append(event);
    }
    void writeRaw(const std::string& bytes) const {
        HarkwellPaths::ensureDirectory(paths.spoolDirectory());
        SpoolWriter::appendBytes(bytes, paths.activeSpoolFile());
    }
};

inline const Calendar& utc() {
    static const FixedOffsetCalendar calendar;
    return calendar;
}

inline NotificationPreferences preferences() { return NotificationPreferences::defaults(); }

// The pass time of every test pass: after all scripted events, within their 600 s age.
inline Date passTime() { return at(60); }

inline IngestionOutcome runPass(IngestionEngine& engine) {
    return engine.ingestPending(preferences(), passTime(), utc());
}

inline AgentEvent event(Provider provider, const char* session, EventCategory category, double seconds,
                        EventOrigin origin = EventOrigin::live) {
    AgentEvent e = makeEvent(category, seconds, session ? session : "");
    if (!session) e.sessionID.reset();
    e.provider = provider;
    e.origin = origin;
    e.cwd = std::string("/home/dev/") + (session ? session : "none");
    if (category == EventCategory::attentionRequested) {
        e.attention = AttentionKind::permission;
        e.detail.toolName = "Bash";
    }
    if (category == EventCategory::turnFailed) e.detail.errorType = "rate_limit";
    return e;
}

// A first batch: several sessions of both agents, attention, completion,
// failure, a test session, an event without a session and odd session ids.
inline std::vector<AgentEvent> firstBatch() {
    using C = EventCategory;
    const auto claude = Provider::claudeCode;
    const auto codex = Provider::codexCLI;
    return {
        event(claude, "s1", C::sessionStarted, 0),
        event(claude, "s1", C::promptSubmitted, 1),
        event(codex, "c1", C::promptSubmitted, 1.5),
        event(claude, "s1", C::attentionRequested, 2),
        event(claude, "s1", C::activity, 3),
        event(codex, "c1", C::turnFailed, 4),
        event(claude, "s1", C::turnCompleted, 5),
        event(claude, "t1", C::promptSubmitted, 6, EventOrigin::test),
        event(claude, "t1", C::turnCompleted, 7, EventOrigin::test),
        event(claude, nullptr, C::informational, 8),
        event(claude, "a_b", C::promptSubmitted, 9),
        event(claude, "a_b", C::attentionRequested, 10),
    };
}

// A second batch over the same and new sessions, with a repeated attention
// request (de-duplicated), a repeated identifier and an event spooled late.
inline std::vector<AgentEvent> secondBatch() {
    using C = EventCategory;
    const auto claude = Provider::claudeCode;
    const auto codex = Provider::codexCLI;
    std::vector<AgentEvent> events = {
        event(claude, "s1", C::promptSubmitted, 21),
        event(claude, "s1", C::attentionRequested, 22),
        event(codex, "c1", C::promptSubmitted, 21.5),
        event(claude, "s1", C::promptSubmitted, 23),
        event(claude, "s1", C::attentionRequested, 24),
        event(claude, "s1", C::turnCompleted, 25),
        event(codex, "c1", C::turnCompleted, 26),
        event(claude, "s3", C::sessionStarted, 30),
        event(claude, "s3", C::promptSubmitted, 31),
        event(claude, "s3", C::turnFailed, 32),
        event(claude, "s3", C::sessionEnded, 33),
        event(codex, nullptr, C::activity, 34),
    };
    events.push_back(events[5]);                                       // same identifier again
    events.push_back(event(claude, "a_b", C::promptSubmitted, 20.5));  // observed earlier, spooled last
    return events;
}

// Every row of the three data tables, events in insertion order.
struct StoreState {
    std::vector<SQLiteDatabase::Row> events;
    std::vector<SQLiteDatabase::Row> sessions;
    std::vector<SQLiteDatabase::Row> log;
    bool operator==(const StoreState&) const = default;
};

inline StoreState storeState(EventStore& store) {
    auto& db = store.db();
    return StoreState{
        db.prepare("SELECT id, provider, session_id, observed_at, ingested_at, effect, status_after, event_json "
                   "FROM events ORDER BY seq")
            .rows(),
        db.prepare("SELECT storage_id, provider, session_id, last_seen_at, snapshot_json FROM sessions "
                   "ORDER BY storage_id")
            .rows(),
        db.prepare("SELECT dedupe_key, delivered_at FROM notification_log ORDER BY dedupe_key").rows(),
    };
}

inline StoreState storeState(const HarkwellPaths& paths) {
    EventStore store(paths.databaseFile());
    return storeState(store);
}

// Every non-empty line waiting in the spool (active file and segments), sorted.
inline std::vector<std::string> spoolLines(const HarkwellPaths& paths) {
    std::vector<std::string> files = {paths.activeSpoolFile()};
    for (auto& entry : SpoolFileName::pendingFiles(paths.spoolDirectory())) files.push_back(entry.url);
    std::vector<std::string> lines;
    for (const auto& file : files) {
        if (!std::filesystem::is_regular_file(file)) continue;
        std::string text = readFile(file);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline IngestionEngine::SessionMap sessionsFromTable(EventStore& store) {
    IngestionEngine::SessionMap map;
    for (auto& snapshot : store.loadSessions()) map.try_emplace(snapshot.key, snapshot);
    return map;
}

// The stored events' identifiers in the order they were stored.
inline std::vector<Uuid> storedIDsInOrder(EventStore& store) {
    std::vector<Uuid> ids;
    for (auto& row : store.db().prepare("SELECT id FROM events ORDER BY seq").rows()) {
        ids.push_back(*Uuid::parse(*row.values[0].asText()));
    }
    return ids;
}

inline std::string logText(const HarkwellPaths& paths) { return readFile(paths.appLogFile()); }

inline size_t occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

}  // namespace harkwell::testing
