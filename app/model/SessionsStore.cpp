// What reaches the sessions from the store: a pass's changes, reloads, the
// selected session's events, and the history the user or the retention
// setting removes. The database work runs on the ingestion worker; the main
// thread then puts the answers in place.
//
// A pass puts what it changed in place: the sessions it changed go into the
// lists row by row, the events it stored into the activity, their number
// onto the count, and only a selected session it touched is read again. A
// reload reads everything from the store: at start-up, after history was
// removed, when the store was opened anew, and after a reload that failed.
#include <QTimer>

#include <algorithm>

#include "app/model/IngestionService.h"
#include "app/model/Sessions.h"

namespace harkwell {

// ---------------------------------------------------------------- passes

void Sessions::apply(const IngestionOutcome& outcome, std::function<void()> done) {
    // A store opened anew (its file had gone) holds other sessions.
    if (outcome.storeReopened || (outcome.claimedFiles > 0 && reloadIncomplete_)) return reload(std::move(done));
    if (!outcome.changedSessions.empty()) {
        lists_.apply(outcome.changedSessions, listInputs(), clock_->now(), *calendar_);
        emit sessionsChanged();
        publishCounts();
    }
    if (!outcome.storedEvents.empty()) {
        // The store's newest events are the ones shown before and the pass's newest.
        if (addEvents(activity_, outcome.storedEvents, activityLimit)) {
            emit activityChanged();
            if (!demo_) activityModel_.addRows(outcome.storedEvents, activityLimit);
        }
    }
    setStoredEventCount(storedEventCount_ + outcome.newEvents);
    const bool touched = selectedID_ && !demo_ &&
                         std::any_of(outcome.changedSessions.begin(), outcome.changedSessions.end(),
                                     [&](const SessionSnapshot& session) { return session.id() == *selectedID_; });
    if (touched) return loadSelectedEvents(std::move(done));
    if (done) done();
}

void Sessions::reload(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    reloadIncomplete_ = false;
    ingestion_->sessionList([this, done](ServiceResult<std::vector<SessionSnapshot>> sessions) mutable {
        if (sessions.ok()) setSessions(std::move(*sessions.value));
        reloadIncomplete_ = reloadIncomplete_ || !sessions.ok();
        ingestion_->events(std::nullopt, activityLimit, [this, done](ServiceResult<std::vector<StoredEvent>> events) mutable {
            setActivity(events.ok() ? std::move(*events.value) : std::vector<StoredEvent>{});
            reloadIncomplete_ = reloadIncomplete_ || !events.ok();
            ingestion_->eventCount([this, done](ServiceResult<int64_t> count) mutable {
                setStoredEventCount(count.ok() ? *count.value : 0);
                reloadIncomplete_ = reloadIncomplete_ || !count.ok();
                loadSelectedEvents(std::move(done));
            });
        });
    });
}

// ---------------------------------------------------------------- selection

void Sessions::select(std::optional<std::string> sessionID) {
    selectedID_ = std::move(sessionID);
    QTimer::singleShot(0, this, [this] { loadSelectedEvents(); });
}

void Sessions::loadSelectedEvents(std::function<void()> done) {
    auto finish = [this, &done](std::vector<StoredEvent> events, std::optional<std::string> of) {
        setSelectedEvents(std::move(events), std::move(of));
        if (done) done();
    };
    const SessionRow* row = selectedID_ ? lists_.shownRow(*selectedID_) : nullptr;
    const SessionSnapshot* selected = row ? &row->session : nullptr;
    if (!selected) return finish({}, std::nullopt);
    if (demo_) return finish(demo_->eventsFor(selected->key), selected->id());
    if (!ingestion_) return finish({}, std::nullopt);
    ingestion_->events(selected->key, selectedEventsLimit,
                       [this, id = selected->id(), done = std::move(done)](ServiceResult<std::vector<StoredEvent>> events) {
                           if (events.ok()) setSelectedEvents(std::move(*events.value), id);
                           else setSelectedEvents({}, std::nullopt);
                           if (done) done();
                       });
}

// ---------------------------------------------------------------- history

void Sessions::applyRetention(int64_t days, std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    // The line names the days this pass used, even if the setting has moved
    // on by the time the worker answers. Fewer than one day keeps everything
    // (the service itself guards that).
    ingestion_->applyRetention(days, [this, days, done](ServiceResult<int64_t> removed) mutable {
        if (!removed.ok()) {
            appendLog("app: retention failed: " + removed.error);
            if (done) done();
            return;
        }
        if (*removed.value == 0) {
            if (done) done();
            return;
        }
        appendLog("app: retention removed " + std::to_string(*removed.value) + " events older than " +
                  std::to_string(days) + " days");
        reload(std::move(done));
    });
}

void Sessions::deleteSession(const SessionSnapshot& session, std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    ingestion_->deleteSession(session.key, [this, id = session.id(), done](ServiceResult<Done> result) mutable {
        if (!result.ok()) {
            emit historyFailed("Could not clear session: " + result.error);
            if (done) done();
            return;
        }
        appendLog("app: user cleared history for session " + id);
        emit sessionDeleted(id);
        reload(std::move(done));
    });
}

void Sessions::deleteSession(const QString& storageID) {
    const std::string id = storageID.toStdString();
    for (const SessionSnapshot& session : stored()) {
        if (session.id() == id) return deleteSession(session);
    }
}

void Sessions::clearAllHistory(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    ingestion_->deleteAllHistory([this, done](ServiceResult<Done> result) mutable {
        if (!result.ok()) {
            emit historyFailed("Could not clear history: " + result.error);
            if (done) done();
            return;
        }
        appendLog("app: user cleared all history");
        emit historyCleared();
        reload(std::move(done));
    });
}

}  // namespace harkwell
