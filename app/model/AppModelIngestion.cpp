// Ingestion passes. What a pass changed goes to the sessions part, which
// puts it in place, and its notification records to the notifications part.
#include "app/model/AppModel.h"

#include <QTimer>

#include <chrono>

#include "app/model/Detached.h"
#include "app/model/Integrations.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

// Passes start at most this often. A pass's fixed work (the store's commit,
// the log line, everything that follows the model clock) costs more than a
// few events, and under a burst of hook events every event would otherwise
// get a pass of its own; the wait counts as part of the pass, so requests
// meanwhile coalesce into it. A lone event still starts its pass at once.
constexpr std::chrono::milliseconds passSpacing{20};

}  // namespace

// ---------------------------------------------------------------- ingestion

void AppModel::adoptStore(std::unique_ptr<IngestionEngine> engine) {
    // A pass hands back as many of its events as the activity shows.
    engine->setStoredEventsKept(static_cast<size_t>(Sessions::activityLimit));
    ingestion_ = std::make_unique<IngestionService>(std::move(engine), clock_, calendar_);
    sessions_->useStore(ingestion_.get());
}

void AppModel::ingestNow(const std::string& reason, std::function<void()> done) {
    if (dataFolderLost_ || (!ingestion_ && !storeMayOpenLater_)) {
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
                storeHeldBackBy_ = opened.error;
                // Wakes meanwhile wanted this same try; the next one tries again.
                setIngestRequested(false);
                finishPass(std::move(reason), std::move(done));
                return;
            }
            adoptStore(std::move(opened.engine));
            storeMayOpenLater_ = false;
            setStartupError(std::nullopt);
            appendLog("app: store opened on retry; until then: " + storeHeldBackBy_);
            // What start-up did with the store it did not have, then the pass.
            applyRetention([this, reason = std::move(reason), done = std::move(done)]() mutable {
                sessions_->reload([this, reason = std::move(reason), done = std::move(done)]() mutable {
                    runPass(std::move(reason), std::move(done));
                });
            });
        });
}

void AppModel::runPass(std::string reason, std::function<void()> done) {
    setIngestRequested(false);
    const auto now = std::chrono::steady_clock::now();
    if (lastPassStart_ && now < *lastPassStart_ + passSpacing) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*lastPassStart_ + passSpacing - now);
        QTimer::singleShot(wait, this, [this, reason = std::move(reason), done = std::move(done)]() mutable {
            startPass(std::move(reason), std::move(done));
        });
        return;
    }
    startPass(std::move(reason), std::move(done));
}

void AppModel::startPass(std::string reason, std::function<void()> done) {
    lastPassStart_ = std::chrono::steady_clock::now();
    ingestion_->ingestPending(settings_->preferences(), [this, reason, done](ServiceResult<IngestionOutcome> result) mutable {
        if (!result.ok()) {
            setLastIngestionError(result.error);
            appendLog("app: ingest failed: " + result.error);
            finishPass(std::move(reason), std::move(done));
            return;
        }
        auto outcome = std::make_shared<IngestionOutcome>(std::move(*result.value));
        integrations_->noteLiveEvents(outcome->latestLiveEvent);
        auto afterReload = [this, outcome, reason, done]() mutable {
            // The records wait for the notification server in a queue of their
            // own: a server slow to answer never holds back the next pass.
            if (!outcome->notifications.empty()) notifications_->deliver(std::move(outcome->notifications));
            setLastIngestionError(std::nullopt);
            finishPass(std::move(reason), std::move(done));
        };
        if (outcome->claimedFiles > 0) {
            appendLog("app: ingest reason=" + reason + " segments=" + std::to_string(outcome->claimedFiles) +
                      " new=" + std::to_string(outcome->newEvents) +
                      " duplicateIDs=" + std::to_string(outcome->skippedDuplicateIDs) +
                      " invalidLines=" + std::to_string(outcome->invalidLines));
        }
        sessions_->apply(*outcome, std::move(afterReload));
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

}  // namespace harkwell
