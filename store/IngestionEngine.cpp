#include "store/IngestionEngine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/capture/HarkwellPaths.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell {

namespace {

std::string describeReadFailure(const std::exception& error) {
    if (auto fs = dynamic_cast<const std::system_error*>(&error)) {
        return "errno=" + std::to_string(fs->code().value());
    }
    return std::string("error=") + error.what();
}

// One run of the clock that stamped the events: a line stamped further back
// than a hook run can take (hookRunSeconds) before a line appended ahead of it
// was stamped after the clock was set back.
const Date::duration hookRunTime = std::chrono::seconds(hookRunSeconds);

struct OrderedEvent {
    const AgentEvent* event;
    size_t run;  // of the clock, counted in spool order
};

// The events of a pass in the order the reducer takes them. Events stamped
// by one run of the clock go by their times: the hook that stamped an event
// may wait for the spool lock while a later one appends, so spool order can
// put an event after one that followed it. Across a setting back of the
// clock times say nothing, and the order the lines were appended in holds.
std::vector<OrderedEvent> inClockOrder(const std::vector<const AgentEvent*>& spoolOrder) {
    std::vector<OrderedEvent> ordered;
    ordered.reserve(spoolOrder.size());
    size_t run = 0;
    std::optional<Date> latest;  // the latest time of the run so far
    for (const AgentEvent* event : spoolOrder) {
        if (latest && event->observedAt + hookRunTime < *latest) {
            ++run;
            latest.reset();
        }
        latest = latest ? std::max(*latest, event->observedAt) : event->observedAt;
        ordered.push_back({event, run});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const OrderedEvent& a, const OrderedEvent& b) {
        if (a.run != b.run) return a.run < b.run;
        return a.event->observedAt < b.event->observedAt;
    });
    return ordered;
}

}  // namespace

IngestionEngine::IngestionEngine(EventStore store, SpoolDrainer drainer, SessionReducer reducer,
                                 std::optional<DiagnosticLog> log)
    : store_(std::move(store)),
      drainer_(std::move(drainer)),
      reducer_(reducer),
      log_(log ? std::move(*log) : DiagnosticLog(drainer_.paths.appLogFile(), DiagnosticLog::standardMaxBytes)) {
    loadSessions();
}

void IngestionEngine::loadSessions() {
    SessionMap loaded;
    for (auto& snapshot : store_.loadSessions()) {
        // Newest first: with two rows for one key (only possible in a file
        // changed by hand), the most recently seen one wins.
        SessionKey key = snapshot.key;
        loaded.try_emplace(std::move(key), std::move(snapshot));
    }
    sessions_ = std::move(loaded);
}

namespace {

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// What the log line says of a departed store's latest changes, when there is
// something to say.
std::string departureNote(EventStore::Departure departure, const EventStore& store) {
    using D = EventStore::Departure;
    switch (departure) {
        case D::logBeside:
            return "; another program held its latest changes, which went beside it as " + fileName(store.departedLog());
        case D::setAside:
            return "; its latest changes could not be written into it and were kept as " +
                   fileName(store.departedLog());
        default: return "";
    }
}

}  // namespace

IngestionEngine::~IngestionEngine() {
    const std::string url = store_.url();
    const EventStore::Departure departure = store_.close();
    if (const std::string note = departureNote(departure, store_); !note.empty())
        log_.append("app: store closed: " + fileName(url) + " was removed or replaced while the app ran" + note,
                    currentDate());
}

IngestionEngine::StoreAtPath IngestionEngine::reopenStoreIfGone(Date now) {
    if (store_.isFileAtPath()) return StoreAtPath::same;
    // Events stored into a deleted file would be lost with it, and their
    // segments deleted. The old connection lets go first: its -wal and -shm
    // files carry the path's name, and a new store must not take them over.
    // A moved file whose log a reader holds back, where the log cannot go
    // beside it either, keeps the connection: nothing is stored meanwhile,
    // and the spool waits until the reader lets go.
    const std::string url = store_.url();
    const EventStore::Departure departure = store_.close(/*holdUnmerged=*/true);
    if (departure == EventStore::Departure::held) {
        if (!holdReported_) {
            log_.append("app: store moved: " + fileName(url) +
                            " left its path while another program read it; new events wait until its latest "
                            "changes can be written into it",
                        now);
            holdReported_ = true;
        }
        return StoreAtPath::waiting;
    }
    holdReported_ = false;
    const std::string note = departureNote(departure, store_);
    store_ = EventStore(url);
    loadSessions();
    log_.append("app: store reopened: " + fileName(url) + " was removed or replaced while the app ran" + note, now);
    return StoreAtPath::reopened;
}

namespace {

// The app's database lies in the data folder, which must be a private folder
// of this user before anything is stored there.
std::string databaseInPrivateFolder(const HarkwellPaths& paths) {
    HarkwellPaths::ensurePrivateDirectory(paths.home, HarkwellPaths::Links::follow);
    return paths.databaseFile();
}

}  // namespace

IngestionEngine::IngestionEngine(const HarkwellPaths& paths)
    : IngestionEngine(EventStore(databaseInPrivateFolder(paths)), SpoolDrainer(paths, 2.0), SessionReducer(2.0)) {}

void IngestionEngine::logSkippedSegment(const std::string& segment, std::string_view reason, Date now) {
    if (!reportedSegments_.insert(segment).second) return;
    std::string name = std::filesystem::path(segment).filename().string();
    log_.append("app: skipped unreadable spool segment file=" + name + " " + std::string(reason), now);
}

IngestionOutcome IngestionEngine::ingestPending(const NotificationPreferences& preferences, Date now,
                                                const Calendar& calendar) {
    const StoreAtPath store = reopenStoreIfGone(now);
    if (store == StoreAtPath::waiting) return {};
    const bool reopened = store == StoreAtPath::reopened;
    std::vector<std::string> claimed = drainer_.claimPendingFiles();
    reach(IngestionStep::claimed);
    if (claimed.empty()) {
        IngestionOutcome outcome;
        outcome.storeReopened = reopened;
        return outcome;
    }

    // A segment that cannot be read (its permissions, or something that is
    // not a file under a segment's name) is left where it is and skipped, so
    // it never holds back the segments behind it.
    std::vector<std::string> readable;
    std::vector<SpoolReadResult> results;
    for (const std::string& segment : claimed) {
        SpoolReadResult result;
        try {
            result = drainer_.readEvents(segment, now);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            logSkippedSegment(segment, describeReadFailure(error), now);
            continue;
        }
        reportedSegments_.erase(segment);
        readable.push_back(segment);
        results.push_back(std::move(result));
        reach(IngestionStep::segmentRead);
    }
    // Forget segments that are gone, so the set never outgrows the spool.
    std::erase_if(reportedSegments_, [&](const std::string& segment) {
        return std::find(claimed.begin(), claimed.end(), segment) == claimed.end();
    });
    if (readable.empty()) {
        IngestionOutcome outcome;
        outcome.storeReopened = reopened;
        return outcome;
    }

    // The events stay in their segments' vectors; the pass works on pointers
    // in spool order.
    std::vector<const AgentEvent*> events;
    int64_t invalidLines = 0;
    size_t total = 0;
    for (const auto& result : results) total += result.events.size();
    events.reserve(total);
    for (const auto& result : results) {
        invalidLines += result.invalidLineCount;
        for (const auto& event : result.events) events.push_back(&event);
    }

    IngestionOutcome outcome = ingestInSpoolOrder(events, preferences, now, calendar);
    outcome.storeReopened = reopened;

    // The commit went into a file that was removed or replaced meanwhile:
    // the segments stay until a pass commits into the store at the path.
    if (store_.isFileAtPath()) {
        for (const auto& segment : readable) {
            drainer_.remove(segment);
            reach(IngestionStep::segmentRemoved);
        }
    }
    outcome.claimedFiles = static_cast<int64_t>(readable.size());
    outcome.invalidLines = invalidLines;
    return outcome;
}

IngestionOutcome IngestionEngine::ingest(const std::vector<AgentEvent>& events,
                                         const NotificationPreferences& preferences, Date now,
                                         const Calendar& calendar) {
    std::vector<const AgentEvent*> pointers;
    pointers.reserve(events.size());
    for (const auto& event : events) pointers.push_back(&event);
    return ingestInSpoolOrder(pointers, preferences, now, calendar);
}

IngestionOutcome IngestionEngine::ingestInSpoolOrder(const std::vector<const AgentEvent*>& order,
                                                     const NotificationPreferences& preferences, Date now,
                                                     const Calendar& calendar) {
    // Earliest observation first within each run of the clock, the runs in
    // the order they were spooled; equal times keep their spool order.
    std::vector<OrderedEvent> ordered = inClockOrder(order);

    IngestionOutcome outcome;
    // The pass's own snapshots, over the committed map; merged into it only
    // after the commit, so a failed pass leaves the map untouched without
    // copying every session on every pass.
    SessionMap changed;
    // The newest stored events as the store orders them, the oldest of
    // them on top of the heap.
    std::vector<StoredEvent> kept;
    kept.reserve(std::min(storedEventsKept_, order.size()));
    // The run of the clock of each session's latest event in this pass.
    std::unordered_map<SessionKey, size_t> sessionRun;

    store_.db().begin();
    try {
        reach(IngestionStep::transactionBegun);
        LastDeliveredLookup lastDelivered = [this](const std::string& key) -> std::optional<Date> {
            try {
                return store_.lastDelivered(key);
            } catch (const SQLiteError&) {
                return std::nullopt;
            }
        };
        for (const auto& [pointer, run] : ordered) {
            const AgentEvent& event = *pointer;
            bool stored = store_.contains(event.id);
            reach(IngestionStep::duplicateChecked);
            if (stored) {
                ++outcome.skippedDuplicateIDs;
                continue;
            }

            std::optional<SessionKey> key;
            const SessionSnapshot* previous = nullptr;
            if (event.sessionID) {
                key = SessionKey(event.provider, *event.sessionID);
                if (auto found = changed.find(*key); found != changed.end()) {
                    previous = &found->second;
                } else if (auto stored = sessions_.find(*key); stored != sessions_.end()) {
                    previous = &stored->second;
                }
            }

            // The clock was set back between the session's last event and
            // this one: this one happened after everything the session holds,
            // yet carries an earlier time, and would count as out of order for
            // as long as the clock was set back. The session's times come back
            // to this event's. Within one pass the runs of the clock tell;
            // against a session from an earlier pass, only a time further back
            // than a hook run can take does, as within a run.
            SessionSnapshot broughtBack;
            if (previous && key) {
                const auto seen = sessionRun.find(*key);
                const bool laterRun = seen != sessionRun.end() && run > seen->second;
                const bool setBack = laterRun ? event.observedAt < previous->lastSeenAt
                                              : event.observedAt + hookRunTime < previous->lastSeenAt;
                if (setBack) {
                    broughtBack = *previous;
                    broughtBack.bringTimesBackTo(event.observedAt);
                    previous = &broughtBack;
                }
            }
            if (key) sessionRun.insert_or_assign(*key, run);

            ReductionResult result = reducer_.reduce(previous, event);

            if (key && result.current) changed.insert_or_assign(*key, *result.current);

            std::optional<SessionStatus> statusAfter;
            if (result.current) statusAfter = result.current->status;
            // The identifier was not stored a moment ago, so a row that did
            // not go in was refused (a newer table's constraint): storing the
            // rest and deleting the spool would lose this event for good.
            if (!store_.insert(event, result.effect, statusAfter, now)) throw EventStoreError::eventNotStored(event.id);
            ++outcome.newEvents;
            if (storedEventsKept_ > 0) {
                StoredEvent row(store_.db().lastInsertRowID(), event, result.effect, statusAfter, now);
                if (kept.size() < storedEventsKept_) {
                    kept.push_back(std::move(row));
                    std::push_heap(kept.begin(), kept.end(), listedBefore);
                } else if (listedBefore(row, kept.front())) {
                    std::pop_heap(kept.begin(), kept.end(), listedBefore);
                    kept.back() = std::move(row);
                    std::push_heap(kept.begin(), kept.end(), listedBefore);
                }
            }
            reach(IngestionStep::eventWritten);

            if (event.origin == EventOrigin::live) {
                auto found = outcome.latestLiveEvent.find(event.provider);
                if (found == outcome.latestLiveEvent.end() || found->second < event.observedAt) {
                    outcome.latestLiveEvent[event.provider] = event.observedAt;
                }
            }

            NotificationDecision decision =
                NotificationPolicy::decide(event, result, preferences, now, calendar, lastDelivered);
            if (decision.kind == NotificationDecision::Kind::deliver) {
                store_.recordDelivery(decision.content->dedupeKey, now);
                reach(IngestionStep::deliveryRecorded);
            }
            if (decision.kind != NotificationDecision::Kind::notApplicable) {
                outcome.notifications.push_back(NotificationRecord{event, std::move(decision)});
            }
        }

        // Each changed session's row is written once, with its final snapshot:
        // inside the transaction nothing reads the table, so the rows end the
        // same as if every event had written its session.
        outcome.changedSessions.reserve(changed.size());
        for (const auto& [key, snapshot] : changed) {
            store_.upsert(snapshot);
            reach(IngestionStep::sessionWritten);
            outcome.changedSessions.push_back(snapshot);
        }
        // Room for every new key now, so the merge after the commit cannot
        // need memory.
        sessions_.reserve(sessions_.size() + changed.size());
        // Oldest first, as the outcome carries them.
        std::sort(kept.begin(), kept.end(), [](const StoredEvent& a, const StoredEvent& b) { return listedBefore(b, a); });
        outcome.storedEvents = std::move(kept);

        reach(IngestionStep::beforeCommit);
        store_.db().commit();
        uncheckpointed_ = true;
    } catch (...) {
        store_.db().rollbackAfterFailure();
        throw;
    }

    // Committed: the map must match the table, and nothing below can throw:
    // nodes move between maps, snapshots are moved into place.
    static_assert(std::is_nothrow_move_assignable_v<SessionSnapshot>);
    while (!changed.empty()) {
        auto node = changed.extract(changed.begin());
        if (auto found = sessions_.find(node.key()); found != sessions_.end()) {
            found->second = std::move(node.mapped());
        } else {
            sessions_.insert(std::move(node));
        }
    }
    reach(IngestionStep::committed);
    return outcome;
}

void IngestionEngine::deleteSession(const SessionKey& key) {
    store_.transaction([&] { store_.deleteSessionRows(key); });
    uncheckpointed_ = true;
    sessions_.erase(key);
}

void IngestionEngine::deleteAllHistory() {
    store_.transaction([&] { store_.deleteAllRows(); });
    uncheckpointed_ = true;
    sessions_.clear();
}

void IngestionEngine::checkpoint() noexcept {
    if (!uncheckpointed_) return;
    uncheckpointed_ = false;
    try {
        // Pages a reader still needs stay in the log for a later call, or
        // for the close.
        store_.db().checkpoint(SQLiteDatabase::Checkpoint::passive);
    } catch (...) {
        // A closed store: nothing of it to copy.
    }
}

int64_t IngestionEngine::applyRetention(int64_t days, Date now) {
    // Beyond a million days nothing is old enough to go; the clamp keeps the
    // arithmetic inside 64-bit milliseconds.
    days = std::clamp<int64_t>(days, 0, 1'000'000);
    Date cutoff = now - std::chrono::seconds(days * 86400);
    int64_t deleted = store_.transaction([&] { return store_.pruneRows(cutoff); });
    uncheckpointed_ = true;
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second.lastSeenAt < cutoff; });
    return deleted;
}

}  // namespace harkwell
