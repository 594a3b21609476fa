#pragma once
// The app's one database worker. The store is opened on the constructing
// (main) thread, so a store that cannot be opened is known at once; afterwards
// every database operation runs on one worker thread, one at a time, and its
// result comes back to the constructing thread as a queued call.

#include <QObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/Date.h"
#include "core/capture/HarkwellPaths.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/IngestionEngine.h"

namespace harkwell {

// A value, or the text of the error the operation threw.
template <class T> struct ServiceResult {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
};

struct Done {};

// Opening the app's store: the engine, or why it could not be opened.
struct StoreOpening {
    std::unique_ptr<IngestionEngine> engine;
    std::string error;     // the error's text, when there is no engine
    bool mayPass = false;  // busy, locked, I/O or a full disk: a later try may open it

    // Opens (creating when needed) the database of `paths` and loads the
    // stored sessions on the calling thread. Never throws.
    static StoreOpening open(const HarkwellPaths& paths);
    // The text the app shows: "Local event store could not be opened: " and the error.
    std::string startupError() const;
};

class IngestionService {
public:
    template <class T> using Reply = std::function<void(ServiceResult<T>)>;

    // How long the worker must have had nothing to do after a write before
    // the database file catches up with the write-ahead log.
    static constexpr std::chrono::milliseconds quietBeforeCheckpoint{1000};

    // Opens (creating when needed) the database of `paths` and loads the
    // stored sessions, on the calling thread. Throws what the engine throws.
    explicit IngestionService(const HarkwellPaths& paths, std::shared_ptr<const Clock> clock = nullptr,
                              std::shared_ptr<const Calendar> calendar = nullptr);
    // For tests that prepare the engine themselves.
    IngestionService(std::unique_ptr<IngestionEngine> engine, std::shared_ptr<const Clock> clock,
                     std::shared_ptr<const Calendar> calendar);
    // Lets the running operation finish, drops queued ones and their replies,
    // and joins the worker thread.
    ~IngestionService();
    IngestionService(const IngestionService&) = delete;
    IngestionService& operator=(const IngestionService&) = delete;

    // One ingestion pass with the current time and calendar.
    void ingestPending(NotificationPreferences preferences, Reply<IngestionOutcome> reply);
    // The engine's sessions, in the map's own order.
    void sessionList(Reply<std::vector<SessionSnapshot>> reply);
    // At most `limit` stored events, newest first; of one session or of all.
    void events(std::optional<SessionKey> session, int64_t limit, Reply<std::vector<StoredEvent>> reply);
    void eventCount(Reply<int64_t> reply);
    void deleteSession(SessionKey key, Reply<Done> reply);
    void deleteAllHistory(Reply<Done> reply);
    // Events removed. Fewer than one day means keep everything: the result is
    // 0 and the engine is not asked at all, whoever the caller is.
    void applyRetention(int64_t days, Reply<int64_t> reply);

    // Runs `work` on the worker and `reply` on the owner thread (tests use it
    // to reach the engine in order with the other operations).
    template <class T> void submit(std::function<T(IngestionEngine&)> work, Reply<T> reply);

    // Finishes the running operation and joins the worker; later calls are dropped.
    void stop();
    bool isRunning() const { return thread_.isRunning(); }

private:
    void post(std::function<void()> job);
    void replyLater(std::function<void()> call);
    // A write was answered: the database file catches up with the
    // write-ahead log (IngestionEngine::checkpoint) once the worker has gone
    // quiet, so a copy of the file alone holds every stored event. Never
    // between a pass and what its reply sets off (a reload, the selected
    // session's events, its notifications), nor pass after pass in a burst:
    // the checkpoint's two flushes to disk would cost each of them.
    void wroteSomething();
    void checkpointIfQuiet();
    // `reply`, once the write it answers is noted.
    template <class T> Reply<T> written(Reply<T> reply) {
        return [this, reply = std::move(reply)](ServiceResult<T> result) {
            wroteSomething();
            reply(std::move(result));
        };
    }

    std::unique_ptr<IngestionEngine> engine_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const Calendar> calendar_;
    QThread thread_;
    std::unique_ptr<QObject> worker_;   // lives on thread_
    std::unique_ptr<QObject> replies_;  // lives on the owner thread
    QTimer quiet_;                      // on the owner thread
    int inFlight_ = 0;                  // operations asked for and not yet answered
    bool stopped_ = false;
};

template <class T>
void IngestionService::submit(std::function<T(IngestionEngine&)> work, Reply<T> reply) {
    ++inFlight_;
    post([this, work = std::move(work), reply = std::move(reply)]() {
        ServiceResult<T> result;
        try {
            result.value = work(*engine_);
        } catch (const std::exception& error) {
            result.error = error.what();
        } catch (...) {
            result.error = "unknown error";
        }
        replyLater([this, reply, result = std::move(result)]() {
            --inFlight_;
            reply(result);
        });
    });
}

}  // namespace harkwell
