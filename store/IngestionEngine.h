#pragma once
// Turns spooled hook events into stored history, session snapshots and
// notification decisions. One pass claims the pending spool segments, reads
// them, orders the events by observation time and, inside one immediate
// transaction, skips stored identifiers, reduces, stores and decides. Only
// after the commit does it replace its session map and delete the segments, so
// a failed pass leaves both as they were for the next pass.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/DiagnosticLog.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolDrainer.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPolicy.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionReducer.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/EventStore.h"

namespace harkwell {

struct NotificationRecord {
    AgentEvent event;
    NotificationDecision decision;  // deliver or suppressed, never notApplicable

    bool operator==(const NotificationRecord&) const = default;
};

struct IngestionOutcome {
    int64_t claimedFiles = 0;         // segments read and stored by the pass
    int64_t newEvents = 0;            // events stored
    int64_t skippedDuplicateIDs = 0;  // events whose identifier was already stored
    int64_t invalidLines = 0;         // spool lines that gave no event
    std::vector<NotificationRecord> notifications;  // in processing order
    std::vector<SessionSnapshot> changedSessions;   // final snapshot of each changed session, unordered
    // The newest events the pass stored, as the store gives them back, oldest
    // first; at most IngestionEngine::setStoredEventsKept of them.
    std::vector<StoredEvent> storedEvents;
    std::map<Provider, Date> latestLiveEvent;       // latest observedAt of stored live events
    bool storeReopened = false;  // the database file had gone: a new store at its path replaced it

    bool operator==(const IngestionOutcome&) const = default;
};

// The points of a pass at which tests inject failures and crashes.
enum class IngestionStep {
    claimed,           // segments claimed, nothing read
    segmentRead,       // one segment read
    transactionBegun,  // "BEGIN IMMEDIATE" done
    duplicateChecked,  // one event looked up
    sessionWritten,    // one changed session's row written (after the last event)
    eventWritten,      // one event inserted
    deliveryRecorded,  // one delivery recorded
    beforeCommit,      // every event written, "COMMIT" next
    committed,         // committed and the session map replaced
    segmentRemoved,    // one segment deleted
};

class IngestionEngine {
public:
    using SessionMap = std::unordered_map<SessionKey, SessionSnapshot>;
    // Called at every step of a pass; a no-op unless a test sets one.
    using FaultPoint = std::function<void(IngestionStep)>;

    // Loads the session map from the store. Skipped segments are logged to
    // `log`; without one, to the app log of the drainer's data folder.
    IngestionEngine(EventStore store, SpoolDrainer drainer, SessionReducer reducer,
                    std::optional<DiagnosticLog> log = std::nullopt);
    // The app's engine: Harkwell.sqlite in the data folder, a drainer with a
    // 2.0 s lock time-out, a reducer with a 2.0 s duplicate window.
    explicit IngestionEngine(const HarkwellPaths& paths);
    // Lets go of the store; what became of a moved file's latest changes is logged.
    ~IngestionEngine();
    IngestionEngine(const IngestionEngine&) = delete;
    IngestionEngine& operator=(const IngestionEngine&) = delete;

    EventStore& store() { return store_; }
    const SpoolDrainer& drainer() const { return drainer_; }
    const SessionReducer& reducer() const { return reducer_; }
    void setReducer(SessionReducer reducer) { reducer_ = reducer; }
    // How many of a pass's newest stored events its outcome carries (none
    // unless set): a reader showing the newest events needs no query then.
    void setStoredEventsKept(size_t count) { storedEventsKept_ = count; }
    const SessionMap& sessions() const { return sessions_; }

    // One complete pass over the pending spool segments. A segment that
    // cannot be read is skipped (logged once) and left on disk; the others
    // are ingested. A database file removed or replaced since it was opened
    // is closed first and the file at its path opened (created when
    // missing); segments whose pass committed into a file that went away
    // meanwhile stay for the next pass.
    IngestionOutcome ingestPending(const NotificationPreferences& preferences, Date now, const Calendar& calendar);
    // The database half of a pass; claimedFiles and invalidLines stay 0.
    IngestionOutcome ingest(const std::vector<AgentEvent>& events, const NotificationPreferences& preferences,
                            Date now, const Calendar& calendar);

    void deleteSession(const SessionKey& key);
    void deleteAllHistory();
    // Deletes what is older than `days` whole days of 86,400 s before `now`;
    // returns the number of event rows deleted.
    int64_t applyRetention(int64_t days, Date now);

    // Copies what was committed since the last call from the write-ahead log
    // into the database file itself, without waiting for any reader: a copy
    // of the file alone (a user's backup) then holds every stored event. Its
    // own cost (two flushes to disk) is why it is not part of a pass: the app
    // runs it after handing the outcome back. Never throws.
    void checkpoint() noexcept;

    void setFaultPoint(FaultPoint faultPoint) { faultPoint_ = std::move(faultPoint); }

private:
    void reach(IngestionStep step) {
        if (faultPoint_) faultPoint_(step);
    }
    IngestionOutcome ingestInSpoolOrder(const std::vector<const AgentEvent*>& events,
                                        const NotificationPreferences& preferences, Date now,
                                        const Calendar& calendar);
    void logSkippedSegment(const std::string& segment, std::string_view reason, Date now);
    // Replaces the session map by the store's rows.
    void loadSessions();
    enum class StoreAtPath { same, reopened, waiting };
    // Closes a store whose file went away and opens the one at its path
    // (reopened), or keeps it while its latest changes can go nowhere yet
    // (waiting). Throws what opening throws, the store left closed.
    StoreAtPath reopenStoreIfGone(Date now);

    EventStore store_;
    SpoolDrainer drainer_;
    SessionReducer reducer_;
    DiagnosticLog log_;
    SessionMap sessions_;
    FaultPoint faultPoint_;
    size_t storedEventsKept_ = 0;
    // A commit since the last checkpoint.
    bool uncheckpointed_ = false;
    // The wait for a moved store's reader is logged once.
    bool holdReported_ = false;
    // Unreadable segments already logged, so a segment stuck on disk costs one
    // log line, not one per pass.
    std::set<std::string> reportedSegments_;
};

}  // namespace harkwell
