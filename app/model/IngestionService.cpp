#include "app/model/IngestionService.h"

#include <QMetaObject>

namespace harkwell {

StoreOpening StoreOpening::open(const HarkwellPaths& paths) {
    StoreOpening opening;
    try {
        opening.engine = std::make_unique<IngestionEngine>(paths);
    } catch (const SQLiteError& error) {
        opening.error = error.what();
        opening.mayPass = error.mayPass();
    } catch (const std::exception& error) {
        // A newer schema, a folder that cannot be made: nothing a retry changes.
        opening.error = error.what();
    }
    return opening;
}

std::string StoreOpening::startupError() const { return "Local event store could not be opened: " + error; }

IngestionService::IngestionService(const HarkwellPaths& paths, std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<const Calendar> calendar)
    : IngestionService(std::make_unique<IngestionEngine>(paths), std::move(clock), std::move(calendar)) {}

IngestionService::IngestionService(std::unique_ptr<IngestionEngine> engine, std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<const Calendar> calendar)
    : engine_(std::move(engine)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      calendar_(calendar ? std::move(calendar) : std::make_shared<SystemCalendar>()),
      worker_(std::make_unique<QObject>()),
      replies_(std::make_unique<QObject>()) {
    thread_.setObjectName("harkwell-ingestion");
    worker_->moveToThread(&thread_);
    thread_.start();
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietBeforeCheckpoint);
    QObject::connect(&quiet_, &QTimer::timeout, replies_.get(), [this] { checkpointIfQuiet(); });
}

IngestionService::~IngestionService() { stop(); }

void IngestionService::stop() {
    if (stopped_) return;
    stopped_ = true;
    quiet_.stop();
    // quit() ends the worker's event loop after the operation in progress;
    // queued operations are dropped with the worker object below, and their
    // replies with replies_ when the service goes.
    thread_.quit();
    thread_.wait();
    worker_.reset();
}

void IngestionService::post(std::function<void()> job) {
    if (stopped_) return;
    QMetaObject::invokeMethod(worker_.get(), std::move(job), Qt::QueuedConnection);
}

void IngestionService::replyLater(std::function<void()> call) {
    QMetaObject::invokeMethod(replies_.get(), std::move(call), Qt::QueuedConnection);
}

void IngestionService::wroteSomething() {
    if (!stopped_) quiet_.start();
}

void IngestionService::checkpointIfQuiet() {
    // Something asked meanwhile is answered first; its reply starts the wait again.
    if (inFlight_ > 0) return quiet_.start();
    post([this] { engine_->checkpoint(); });
}

void IngestionService::ingestPending(NotificationPreferences preferences, Reply<IngestionOutcome> reply) {
    submit<IngestionOutcome>(
        [this, preferences](IngestionEngine& engine) {
            return engine.ingestPending(preferences, clock_->now(), *calendar_);
        },
        [this, reply = std::move(reply)](ServiceResult<IngestionOutcome> result) {
            // A pass that claimed nothing wrote nothing (the idle poll).
            if (result.ok() && (result.value->claimedFiles > 0 || result.value->storeReopened)) wroteSomething();
            reply(std::move(result));
        });
}

void IngestionService::sessionList(Reply<std::vector<SessionSnapshot>> reply) {
    submit<std::vector<SessionSnapshot>>(
        [](IngestionEngine& engine) {
            std::vector<SessionSnapshot> list;
            list.reserve(engine.sessions().size());
            for (const auto& [key, snapshot] : engine.sessions()) list.push_back(snapshot);
            return list;
        },
        std::move(reply));
}

void IngestionService::events(std::optional<SessionKey> session, int64_t limit,
                              Reply<std::vector<StoredEvent>> reply) {
    submit<std::vector<StoredEvent>>(
        [session = std::move(session), limit](IngestionEngine& engine) {
            return engine.store().events(session, limit);
        },
        std::move(reply));
}

void IngestionService::eventCount(Reply<int64_t> reply) {
    submit<int64_t>([](IngestionEngine& engine) { return engine.store().eventCount(); }, std::move(reply));
}

void IngestionService::deleteSession(SessionKey key, Reply<Done> reply) {
    submit<Done>(
        [key = std::move(key)](IngestionEngine& engine) {
            engine.deleteSession(key);
            return Done{};
        },
        written(std::move(reply)));
}

void IngestionService::deleteAllHistory(Reply<Done> reply) {
    submit<Done>(
        [](IngestionEngine& engine) {
            engine.deleteAllHistory();
            return Done{};
        },
        written(std::move(reply)));
}

void IngestionService::applyRetention(int64_t days, Reply<int64_t> reply) {
    submit<int64_t>(
        [this, days](IngestionEngine& engine) -> int64_t {
            // "Until I clear it" (0), a negative value or an unreadable stored
            // setting (read as 0): a cut-off at or after now would delete
            // everything, so nothing is asked of the engine.
            if (days < 1) return 0;
            return engine.applyRetention(days, clock_->now());
        },
        written(std::move(reply)));
}

}  // namespace harkwell
