// History: automatic retention, deleting one session's history and clearing
// all of it. The database work runs on the ingestion worker; the main thread
// then logs, adjusts the selection and reloads the lists. Without a store all
// three do nothing.
#include "app/model/AppModelInternal.h"

#include "app/model/Settings.h"

namespace harkwell {

void AppModel::applyRetention(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    // The line names the days this pass used, even if the setting has moved
    // on by the time the worker answers. Fewer than one day keeps everything
    // (the service itself guards that).
    const qint64 days = settings_->retentionDays();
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
        reloadFromStore(std::move(done));
    });
}

void AppModel::deleteSession(const SessionSnapshot& session, std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    ingestion_->deleteSession(session.key, [this, id = session.id(), done](ServiceResult<Done> result) mutable {
        if (!result.ok()) {
            setLastIngestionError("Could not clear session: " + result.error);
            if (done) done();
            return;
        }
        appendLog("app: user cleared history for session " + id);
        if (selectedSessionID_ == id) setSelectedSessionID(std::nullopt);
        reloadFromStore(std::move(done));
    });
}

void AppModel::deleteSession(const QString& storageID) {
    const std::string id = storageID.toStdString();
    for (const SessionSnapshot& session : sessions()) {
        if (session.id() == id) return deleteSession(session);
    }
}

void AppModel::clearAllHistory(std::function<void()> done) {
    if (!ingestion_) {
        if (done) done();
        return;
    }
    ingestion_->deleteAllHistory([this, done](ServiceResult<Done> result) mutable {
        if (!result.ok()) {
            setLastIngestionError("Could not clear history: " + result.error);
            if (done) done();
            return;
        }
        appendLog("app: user cleared all history");
        setSelectedSessionID(std::nullopt);
        reloadFromStore(std::move(done));
    });
}

}  // namespace harkwell
