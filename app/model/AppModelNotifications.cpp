// Desktop notifications: the permission, the notification records of an
// ingestion pass and the test notification.
#include "app/model/AppModelInternal.h"

#include <QLocale>
#include <QTime>

#include <utility>

#include "app/model/Settings.h"

namespace harkwell {
namespace {

// "Not shown: notification permission is not requested yet." Denied on Linux
// means that no notification server runs, and the result says so.
std::string notShownText(NotificationAuthorization authorization) {
    if (authorization == NotificationAuthorization::denied)
        return "Not shown: no notification service is running on this desktop.";
    return "Not shown: notification permission is " + qtext(label(authorization)).toLower().toStdString() + ".";
}

std::string eventDescription(const AgentEvent& event) {
    return "event=" + event.id.string() + " provider=" + std::string(rawValue(event.provider)) +
           " type=" + event.eventType + " category=" + std::string(rawValue(event.category));
}

// The locale's time of day with seconds and without the zone: its long time
// format with the zone fields ('t') dropped, quoted literals kept.
QString timeFormatWithoutZone(const QLocale& locale) {
    QString format;
    bool quoted = false;
    for (QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        format += c;
    }
    return format.simplified();
}

}  // namespace

std::string AppModel::timeOfDayText() const {
    const DateComponents now = calendar_->components(clock_->now());
    const QLocale locale;
    return locale.toString(QTime(now.hour, now.minute, std::min(now.second, 59)), timeFormatWithoutZone(locale))
        .toStdString();
}

QString AppModel::qmlNotificationAuthorizationLabel() const { return qtext(label(notificationAuthorization_)); }

void AppModel::refreshAuthorization(std::function<void()> done) {
    if (!notifier_) {
        setNotificationAuthorization(NotificationAuthorization::unknown);
        if (done) done();
        return;
    }
    ++authorizationReads_;
    notifier_->authorization([this, done = std::move(done)](NotificationAuthorization value) {
        setNotificationAuthorization(value);
        --authorizationReads_;
        if (done) done();
        if (authorizationReads_ == 0) {
            for (auto& waiting : std::exchange(authorizationWaiters_, {})) waiting();
        }
    });
}

void AppModel::whenAuthorizationRead(std::function<void()> then) {
    if (authorizationReads_ == 0) return then();
    authorizationWaiters_.push_back(std::move(then));
}

void AppModel::requestNotificationPermission(std::function<void()> done) {
    if (!notifier_) {
        if (done) done();
        return;
    }
    notifier_->requestAuthorization(
        [this, done = std::move(done)](bool granted, std::optional<NotificationError> error) mutable {
            if (error) appendLog("app: notification permission request failed: " + error->detail);
            else appendLog(std::string("app: notification permission requested granted=") + (granted ? "true" : "false"));
            refreshAuthorization([this, done = std::move(done)] {
                appendLog("app: notification authorization=" + std::string(rawValue(notificationAuthorization_)));
                if (done) done();
            });
        });
}

void AppModel::handle(const NotificationRecord& record, const std::optional<NotificationError>& unresponsive,
                      std::function<void(std::optional<NotificationError>)> done) {
    const NotificationDecision& decision = record.decision;
    if (decision.kind == NotificationDecision::Kind::notApplicable || !decision.content) return done(std::nullopt);
    const NotificationContent& content = *decision.content;
    const std::string description = eventDescription(record.event);
    const std::string kind(rawValue(content.kind));

    if (decision.kind == NotificationDecision::Kind::suppressed) {
        appendLog("app: notification suppressed reason=" +
                  std::string(rawValue(decision.suppression.value_or(NotificationSuppression::disabled))) +
                  " kind=" + kind + " " + description);
        return done(std::nullopt);
    }
    if (!allowsDelivery(notificationAuthorization_) || !notifier_) {
        setLastNotificationResult(notShownText(notificationAuthorization_));
        appendLog("app: notification classified kind=" + kind + " " + description +
                  " but not shown: authorization=" + std::string(rawValue(notificationAuthorization_)));
        return done(std::nullopt);
    }
    auto failed = [this, kind, description](const NotificationError& error) {
        setLastNotificationResult("Delivery failed: " + error.description);
        appendLog("app: notification delivery failed kind=" + kind + " " + description + " error=" + error.detail);
    };
    if (unresponsive) {
        failed(NotificationService::notSentAfter(*unresponsive));
        return done(std::nullopt);
    }
    notifier_->deliver(content, [this, failed, kind, description, title = content.title,
                                 done = std::move(done)](std::optional<NotificationError> error) {
        if (error) {
            failed(*error);
        } else {
            const int64_t shown = notifier_->deliveredNotificationCount();
            setLastNotificationResult("Delivered \u201C" + title + "\u201D at " + timeOfDayText() + ".");
            appendLog("app: notification delivered kind=" + kind + " " + description + " title=\"" + title +
                      "\" deliveredInCenter=" + std::to_string(shown));
        }
        done(error && error->noReply ? error : std::nullopt);
    });
}

void AppModel::sendTestNotification(std::function<void()> done) {
    refreshAuthorization([this, done = std::move(done)]() mutable {
        if (!allowsDelivery(notificationAuthorization_) || !notifier_) {
            setLastNotificationResult(notShownText(notificationAuthorization_));
            if (done) done();
            return;
        }
        NotificationContent content;
        content.kind = NotificationKind::attention;
        content.title = "Harkwell test notification";
        content.body = "Notifications are working. No coding agent was contacted.";
        content.sessionStorageID = "test";
        content.eventID = Uuid::random();
        content.dedupeKey = "test";
        content.playSound = settings_->playSound();
        notifier_->deliver(content, [this, done = std::move(done)](std::optional<NotificationError> error) {
            if (error) {
                setLastNotificationResult("Test notification failed: " + error->description);
            } else {
                setLastNotificationResult("Test notification sent at " + timeOfDayText() + ".");
                appendLog("app: test notification delivered");
            }
            if (done) done();
        });
    });
}

}  // namespace harkwell
