// The permission, the notification records of ingestion passes, the test
// notification and the reminders: while a session keeps waiting, a nudge per
// reminder interval, at most three per waiting period.
#include "app/model/Notifications.h"

#include <QLocale>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/model/PropertyValues.h"
#include "app/model/QmlEnumTable.h"
#include "app/model/Sequence.h"
#include "app/model/Sessions.h"
#include "core/sessions/ReminderPolicy.h"

namespace harkwell {
namespace {

constexpr QmlEnumTable<NotificationAuthorization, Notifications::Authorization, 5> authorizationForms{{
    {NotificationAuthorization::unknown, Notifications::Authorization::Unknown},
    {NotificationAuthorization::notDetermined, Notifications::Authorization::NotDetermined},
    {NotificationAuthorization::denied, Notifications::Authorization::Denied},
    {NotificationAuthorization::authorized, Notifications::Authorization::Authorized},
    {NotificationAuthorization::provisional, Notifications::Authorization::Provisional},
}};
static_assert(pairsAllCases(authorizationForms));

// Why a notification was not shown, one sentence per state: a state's
// label does not read as part of a sentence ("checking…."). Denied on Linux
// means that no notification server runs, and the result says so.
std::string notShownText(NotificationAuthorization authorization) {
    switch (authorization) {
        case NotificationAuthorization::unknown:
            return "Not shown: Harkwell is still checking for a notification service.";
        case NotificationAuthorization::notDetermined:
            return "Not shown: notification permission is not requested yet.";
        case NotificationAuthorization::denied: return "Not shown: no notification service is running on this desktop.";
        case NotificationAuthorization::authorized:
        case NotificationAuthorization::provisional:
            // Allowed, but the app was given no service to show it with.
            return "Not shown: Harkwell has no notification service.";
    }
    return {};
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

Notifications::Notifications(NotificationsContext context, QObject* parent)
    : QObject(parent),
      log_(context.log),
      clock_(std::move(context.clock)),
      calendar_(std::move(context.calendar)),
      sessions_(context.sessions),
      modelNow_(std::move(context.modelNow)),
      preferences_(std::move(context.preferences)),
      reminderMinutes_(std::move(context.reminderMinutes)),
      service_(std::move(context.service)) {
    // Clicks open their session, each in its own main-thread task; a server
    // that comes or goes changes the permission.
    if (service_) {
        service_->setOnOpenSession([this](const std::string& sessionID) {
            QTimer::singleShot(0, this, [this, sessionID] { emit sessionClicked(sessionID); });
        });
        service_->setOnServerChanged([this] { refresh(); });
    }
}

Notifications::~Notifications() = default;

void Notifications::appendLog(std::string_view message) const { log_.append(message, clock_->now()); }

void Notifications::setAuthorization(NotificationAuthorization value) {
    const std::optional<std::string> shown = shownResult();
    assignNotifying(this, authorization_, value, &Notifications::authorizationChanged);
    if (shownResult() != shown) emit lastResultChanged();
}

void Notifications::setLastResult(std::optional<std::string> value) {
    const std::optional<std::string> shown = shownResult();
    lastResultUnder_ = authorization_;
    // The same text set again may show again.
    if (!assignNotifying(this, lastResult_, std::move(value), &Notifications::lastResultChanged) &&
        shownResult() != shown)
        emit lastResultChanged();
}

std::optional<std::string> Notifications::shownResult() const {
    // Allowed and allowed quietly say the same about a result; every state
    // that holds notifications back has a reason of its own.
    const bool contradicted = allowsDelivery(lastResultUnder_)
                                  ? !allowsDelivery(authorization_)
                                  : authorization_ != lastResultUnder_;
    return contradicted ? std::nullopt : lastResult_;
}

void Notifications::setReminderProgress(std::map<std::string, ReminderProgress> value) {
    assignNotifying(this, reminderProgress_, std::move(value), &Notifications::reminderProgressChanged);
}

NotificationAuthorization Notifications::authorizationOf(Authorization value) {
    return fromQmlForm(authorizationForms, value).value_or(NotificationAuthorization::unknown);
}

Notifications::Authorization Notifications::qmlAuthorization() const {
    return qmlForm(authorizationForms, authorization_);
}
QString Notifications::qmlAuthorizationLabel() const { return qtext(label(authorization_)); }
QString Notifications::qmlLastResult() const {
    const std::optional<std::string> shown = shownResult();
    return shown ? qtext(*shown) : QString();
}

std::string Notifications::timeOfDayText() const {
    const DateComponents now = calendar_->components(clock_->now());
    const QLocale locale;
    return locale.toString(QTime(now.hour, now.minute, std::min(now.second, 59)), timeFormatWithoutZone(locale))
        .toStdString();
}

// ---------------------------------------------------------------- permission

void Notifications::refresh(std::function<void()> done) {
    if (!service_) {
        setAuthorization(NotificationAuthorization::unknown);
        if (done) done();
        return;
    }
    ++authorizationReads_;
    service_->authorization([this, done = std::move(done)](NotificationAuthorization value) {
        setAuthorization(value);
        --authorizationReads_;
        if (done) done();
        if (authorizationReads_ == 0) {
            for (auto& waiting : std::exchange(authorizationWaiters_, {})) waiting();
        }
    });
}

void Notifications::whenAuthorizationRead(std::function<void()> then) {
    if (authorizationReads_ == 0) return then();
    authorizationWaiters_.push_back(std::move(then));
}

void Notifications::requestPermission(std::function<void()> done) {
    if (!service_) {
        if (done) done();
        return;
    }
    service_->requestAuthorization(
        [this, done = std::move(done)](bool granted, std::optional<NotificationError> error) mutable {
            if (error) appendLog("app: notification permission request failed: " + error->detail);
            else appendLog(std::string("app: notification permission requested granted=") + (granted ? "true" : "false"));
            refresh([this, done = std::move(done)] {
                appendLog("app: notification authorization=" + std::string(rawValue(authorization_)));
                if (done) done();
            });
        });
}

// ---------------------------------------------------------------- records of a pass

void Notifications::deliver(std::vector<NotificationRecord> records) {
    // The permission is the one held here: read at start-up and again
    // whenever the service hears the server come, go or change, so a pass
    // asks the bus nothing. A read under way (the server just changed) is
    // awaited; then the records follow one after another, each delivery
    // awaited before the next.
    std::vector<DeliveryQueue::Item> items;
    items.reserve(records.size() + 1);
    items.push_back([this](bool, DeliveryQueue::Finished finished) {
        whenAuthorizationRead([finished = std::move(finished)] { finished(false); });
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

void Notifications::handle(const NotificationRecord& record, const std::optional<NotificationError>& unresponsive,
                           std::function<void(std::optional<NotificationError>)> done) {
    const NotificationDecision& decision = record.decision;
    if (decision.kind == NotificationDecision::Kind::notApplicable || !decision.content) return done(std::nullopt);
    const NotificationContent& content = *decision.content;
    const std::string description = eventDescription(record.event);
    const std::string kind(rawValue(content.kind));

    if (decision.kind == NotificationDecision::Kind::suppressed) {
        appendLog("app: notification suppressed reason=" +
             std::string(rawValue(decision.suppression.value_or(NotificationSuppression::disabled))) + " kind=" + kind +
             " " + description);
        return done(std::nullopt);
    }
    if (!allowsDelivery(authorization_) || !service_) {
        setLastResult(notShownText(authorization_));
        appendLog("app: notification classified kind=" + kind + " " + description +
             " but not shown: authorization=" + std::string(rawValue(authorization_)));
        return done(std::nullopt);
    }
    auto failed = [this, kind, description](const NotificationError& error) {
        setLastResult("Delivery failed: " + error.description);
        appendLog("app: notification delivery failed kind=" + kind + " " + description + " error=" + error.detail);
    };
    if (unresponsive) {
        failed(NotificationService::notSentAfter(*unresponsive));
        return done(std::nullopt);
    }
    service_->deliver(content, [this, failed, kind, description, title = content.title,
                                done = std::move(done)](std::optional<NotificationError> error) {
        if (error) {
            failed(*error);
        } else {
            const int64_t shown = service_->deliveredNotificationCount();
            setLastResult("Delivered \u201C" + title + "\u201D at " + timeOfDayText() + ".");
            appendLog("app: notification delivered kind=" + kind + " " + description + " title=\"" + title +
                 "\" deliveredInCenter=" + std::to_string(shown));
        }
        done(error && error->noReply ? error : std::nullopt);
    });
}

// ---------------------------------------------------------------- test notification

void Notifications::sendTest(std::function<void()> done) {
    refresh([this, done = std::move(done)]() mutable {
        if (!allowsDelivery(authorization_) || !service_) {
            setLastResult(notShownText(authorization_));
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
        content.playSound = preferences_().playSound;
        service_->deliver(content, [this, done = std::move(done)](std::optional<NotificationError> error) {
            if (error) {
                setLastResult("Test notification failed: " + error->description);
            } else {
                setLastResult("Test notification sent at " + timeOfDayText() + ".");
                appendLog("app: test notification delivered");
            }
            if (done) done();
        });
    });
}

// ---------------------------------------------------------------- reminders

void Notifications::sendDueReminders(std::function<void()> done) {
    const int64_t minutes = reminderMinutes_();
    if (minutes < 1) {
        setReminderProgress({});
        if (done) done();
        return;
    }
    const double interval = static_cast<double>(minutes) * 60.0;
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
    pass->sessions = sessions_.stored();
    runInSequence(
        pass->sessions.size(),
        [this, pass, interval](size_t index, std::function<void()> next) {
            const SessionSnapshot& session = pass->sessions[index];
            if (session.status != SessionStatus::needsAttention || session.sessionEnded) return next();
            const std::string key = session.id();
            const Date now = modelNow_();
            ReminderProgress entry;
            auto known = reminderProgress_.find(key);
            if (known != reminderProgress_.end() && known->second.since == session.statusSince) {
                entry = known->second;
            } else {
                // A period first counted late takes what it already earned as
                // sent: no burst of catch-up reminders.
                entry = {session.statusSince, ReminderPolicy::earned(secondsBetween(session.statusSince, now), interval)};
            }
            // Preferences and the clock are read afresh for each session.
            auto content = ReminderPolicy::due(session, entry.sent, interval, preferences_(), now, *calendar_);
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

void Notifications::deliverReminder(const NotificationContent& content, const SessionSnapshot& session,
                                    const std::optional<NotificationError>& unresponsive,
                                    std::function<void(std::optional<NotificationError>)> done) {
    if (!allowsDelivery(authorization_) || !service_) return done(std::nullopt);
    auto failed = [this, sessionID = session.id()](const NotificationError& error) {
        appendLog("app: reminder delivery failed session=" + sessionID + " error=" + error.detail);
    };
    if (unresponsive) {
        failed(NotificationService::notSentAfter(*unresponsive));
        return done(std::nullopt);
    }
    service_->deliver(content, [this, failed, sessionID = session.id(), done = std::move(done)](
                                   std::optional<NotificationError> error) {
        if (error) failed(*error);
        else appendLog("app: notification delivered kind=reminder session=" + sessionID);
        done(error && error->noReply ? error : std::nullopt);
    });
}

}  // namespace harkwell
