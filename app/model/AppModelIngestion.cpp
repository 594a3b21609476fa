// Ingestion passes, reloading from the store and the notification records of a pass.
#include "app/model/AppModelInternal.h"

#include "app/model/Detached.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

constexpr int64_t activityLimit = 400;
constexpr int64_t selectedEventsLimit = 300;

}  // namespace

// ---------------------------------------------------------------- ingestion

void AppModel::ingestNow(const std::string& reason, std::function<void()> done) {
    if (!ingestion_ && !storeMayOpenLater_) {
        if (done) done();
        return;
    }
    if (isIngesting_) {
        // The running loop makes one more pass; this caller does not wait for it.
        setIngestRequested(true);
        if (done) done();
        return;
    }
    setIsIngesting(true);
    if (!ingestion_) return openStoreLater(reason, std::move(done));
    runPass(reason, std::move(done));
}

void AppModel::openStoreLater(std::string reason, std::function<void()> done) {
    setIngestRequested(false);
    // Off the main thread: a busy store holds the open for its busy time-out.
    runDetached<StoreOpening>(
        this, WorkPriority::utility, [paths = paths_] { return StoreOpening::open(paths); },
        [this, reason = std::move(reason), done = std::move(done)](StoreOpening opened) mutable {
            if (!opened.engine) {
                if (!opened.mayPass) {
                    storeMayOpenLater_ = false;
                    appendLog("app: store unavailable: " + opened.error);
                }
                setStartupError(opened.startupError());
                // Wakes meanwhile wanted this same try; the next one tries again.
                setIngestRequested(false);
                finishPass(std::move(reason), std::move(done));
                return;
            }
            ingestion_ = std::make_unique<IngestionService>(std::move(opened.engine), clock_, calendar_);
            storeMayOpenLater_ = false;
            setStartupError(std::nullopt);
            appendLog("app: store opened on retry");
            // What start-up did with the store it did not have, then the pass.
            applyRetention([this, reason = std::move(reason), done = std::move(done)]() mutable {
                reloadFromStore([this, reason = std::move(reason), done = std::move(done)]() mutable {
                    runPass(std::move(reason), std::move(done));
                });
            });
        });
}

void AppModel::runPass(std::string reason, std::function<void()> done) {
    setIngestRequested(false);
    ingestion_->ingestPending(settings_->preferences(), [this, reason, done](ServiceResult<IngestionOutcome> result) mutable {
        if (!result.ok()) {
            setLastIngestionError(result.error);
            appendLog("app: ingest failed: " + result.error);
            finishPass(std::move(reason), std::move(done));
            return;
        }
        auto outcome = std::make_shared<IngestionOutcome>(std::move(*result.value));
        noteLiveEvents(outcome->latestLiveEvent);
        auto afterReload = [this, outcome, reason, done]() mutable {
            // The records wait for the notification server in a queue of their
            // own: a server slow to answer never holds back the next pass.
            if (!outcome->notifications.empty()) queueRecords(std::move(outcome->notifications));
            setLastIngestionError(std::nullopt);
            finishPass(std::move(reason), std::move(done));
        };
        if (outcome->claimedFiles > 0) {
            appendLog("app: ingest reason=" + reason + " segments=" + std::to_string(outcome->claimedFiles) +
                      " new=" + std::to_string(outcome->newEvents) +
                      " duplicateIDs=" + std::to_string(outcome->skippedDuplicateIDs) +
                      " invalidLines=" + std::to_string(outcome->invalidLines));
        }
        // A store opened anew (its file had gone) holds other sessions.
        if (outcome->claimedFiles > 0 || outcome->storeReopened) reloadFromStore(std::move(afterReload));
        else afterReload();
    });
}

void AppModel::finishPass(std::string reason, std::function<void()> done) {
    if (ingestRequested_ && ingestion_) {
        // Later passes of one loop carry the reason of the call that began it.
        runPass(std::move(reason), std::move(done));
        return;
    }
    setIsIngesting(false);
    setNow(clock_->now());
    emit ingestionFinished();
    if (done) done();
}

void AppModel::queueRecords(std::vector<NotificationRecord> records) {
    // The permission is read once per pass, then the records follow one
    // after another, each delivery awaited before the next.
    std::vector<DeliveryQueue::Item> items;
    items.reserve(records.size() + 1);
    items.push_back([this](bool, DeliveryQueue::Finished finished) {
        refreshAuthorization([finished = std::move(finished)] { finished(false); });
    });
    for (NotificationRecord& record : records) {
        items.push_back([this, record = std::move(record)](bool unresponsive, DeliveryQueue::Finished finished) {
            handle(record, unresponsive ? lastTimeOut_ : std::nullopt,
                   [this, finished = std::move(finished)](std::optional<NotificationError> timedOut) {
                       const bool late = timedOut.has_value();
                       if (late) lastTimeOut_ = std::move(timedOut);
                       finished(late);
                   });
        });
    }
    deliveries_.push(std::move(items));
}

void AppModel::reloadFromStore(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    ingestion_->sessionList([this, done](ServiceResult<std::vector<SessionSnapshot>> sessions) mutable {
        if (sessions.ok()) setSessions(std::move(*sessions.value));
        ingestion_->events(std::nullopt, activityLimit, [this, done](ServiceResult<std::vector<StoredEvent>> events) mutable {
            setActivity(events.ok() ? std::move(*events.value) : std::vector<StoredEvent>{});
            ingestion_->eventCount([this, done](ServiceResult<int64_t> count) mutable {
                setStoredEventCount(count.ok() ? *count.value : 0);
                loadSelectedSessionEvents(std::move(done));
            });
        });
    });
}

void AppModel::loadSelectedSessionEvents(std::function<void()> done) {
    auto finish = [this, &done](std::vector<StoredEvent> events) {
        setSelectedSessionEvents(std::move(events));
        if (done) done();
    };
    const SessionSnapshot* selected = nullptr;
    if (selectedSessionID_) {
        for (const SessionSnapshot& session : shownSessions()) {
            if (session.id() == *selectedSessionID_) {
                selected = &session;
                break;
            }
        }
    }
    if (!selected) return finish({});
    if (demo_) return finish(demo_->eventsFor(selected->key));
    if (!ingestion_) return finish({});
    ingestion_->events(selected->key, selectedEventsLimit,
                       [this, done = std::move(done)](ServiceResult<std::vector<StoredEvent>> events) {
                           setSelectedSessionEvents(events.ok() ? std::move(*events.value) : std::vector<StoredEvent>{});
                           if (done) done();
                       });
}

}  // namespace harkwell
