// Reminders: while a session keeps waiting, a nudge per reminder interval, at
// most three per waiting period.
#include "app/model/AppModelInternal.h"

#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "core/sessions/ReminderPolicy.h"

namespace harkwell {

void AppModel::setReminderProgress(std::map<std::string, ReminderProgress> value) {
    assign(reminderProgress_, std::move(value), &AppModel::reminderProgressChanged);
}

void AppModel::sendDueReminders(std::function<void()> done) {
    if (settings_->reminderMinutes() < 1) {
        setReminderProgress({});
        if (done) done();
        return;
    }
    const double interval = static_cast<double>(settings_->reminderMinutes()) * 60.0;
    struct Pass {
        // The list as it was when the pass began: a reload during a delivery
        // does not change what this pass walks.
        std::vector<SessionSnapshot> sessions;
        std::map<std::string, ReminderProgress> progress;
        // Set once a reminder of this pass got no answer in time: the server
        // is not asked again before the next pass.
        std::optional<NotificationError> unresponsive;
    };
    auto pass = std::make_shared<Pass>();
    pass->sessions = sessions_->stored();
    runInSequence(
        pass->sessions.size(),
        [this, pass, interval](size_t index, std::function<void()> next) {
            const SessionSnapshot& session = pass->sessions[index];
            if (session.status != SessionStatus::needsAttention || session.sessionEnded) return next();
            const std::string key = session.id();
            ReminderProgress entry;
            auto known = reminderProgress_.find(key);
            if (known != reminderProgress_.end() && known->second.since == session.statusSince) {
                entry = known->second;
            } else {
                // A period first counted late takes what it already earned as
                // sent: no burst of catch-up reminders.
                entry = {session.statusSince,
                         ReminderPolicy::earned(secondsBetween(session.statusSince, now_), interval)};
            }
            // Preferences and the clock are read afresh for each session.
            auto content = ReminderPolicy::due(session, entry.sent, interval, settings_->preferences(), now_, *calendar_);
            // Counted before delivery, whatever comes of it: a reminder that
            // could not be shown is not saved up for later.
            if (content) ++entry.sent;
            pass->progress[key] = entry;
            if (!content) return next();
            deliverReminder(*content, session, pass->unresponsive,
                            [pass, next = std::move(next)](std::optional<NotificationError> timedOut) {
                                if (timedOut) pass->unresponsive = std::move(timedOut);
                                next();
                            });
        },
        [this, pass, done = std::move(done)] {
            // Sessions no longer waiting drop out here.
            setReminderProgress(std::move(pass->progress));
            if (done) done();
        });
}

void AppModel::deliverReminder(const NotificationContent& content, const SessionSnapshot& session,
                               const std::optional<NotificationError>& unresponsive,
                               std::function<void(std::optional<NotificationError>)> done) {
    if (!allowsDelivery(notificationAuthorization_) || !notifier_) return done(std::nullopt);
    auto failed = [this, sessionID = session.id()](const NotificationError& error) {
        appendLog("app: reminder delivery failed session=" + sessionID + " error=" + error.detail);
    };
    if (unresponsive) {
        failed(NotificationService::notSentAfter(*unresponsive));
        return done(std::nullopt);
    }
    notifier_->deliver(content, [this, failed, sessionID = session.id(), done = std::move(done)](
                                    std::optional<NotificationError> error) {
        if (error) failed(*error);
        else appendLog("app: notification delivered kind=reminder session=" + sessionID);
        done(error && error->noReply ? error : std::nullopt);
    });
}

}  // namespace harkwell
