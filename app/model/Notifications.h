#pragma once
// Desktop notifications as the app uses them: the permission, what became of
// the latest notification, the records of ingestion passes waiting for the
// server, the test notification and the reminders of sessions that keep
// waiting. Everything here runs on the main thread; operations that take a
// `done` run it there when finished (it is optional).
//
// Without a notification service (tests, a headless run) the permission
// stays unknown and nothing is shown.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/DeliveryQueue.h"
#include "app/model/NotificationService.h"
#include "app/state/AppEnums.h"
#include "app/state/ReminderProgress.h"
#include "core/capture/Date.h"
#include "core/capture/DiagnosticLog.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/NotificationPreferences.h"
#include "core/sessions/SessionSnapshot.h"
#include "store/IngestionEngine.h"

namespace harkwell {

class Sessions;

// What the notifications are given by the rest of the app.
struct NotificationsContext {
    const DiagnosticLog& log;            // the app log, its lines stamped by `clock`
    std::shared_ptr<const Clock> clock;  // the real time, for result texts
    std::shared_ptr<const Calendar> calendar;
    // The stored sessions reminders walk, and the model clock they age by.
    const Sessions& sessions;
    std::function<Date()> modelNow;
    // The settings, read afresh for every reminder and test notification.
    std::function<NotificationPreferences()> preferences;
    std::function<int64_t()> reminderMinutes;
    std::unique_ptr<NotificationService> service;  // absent: nothing is shown
};

class Notifications final : public QObject {
    Q_OBJECT
    Q_PROPERTY(harkwell::Notifications::Authorization authorization READ qmlAuthorization NOTIFY authorizationChanged)
    Q_PROPERTY(QString authorizationLabel READ qmlAuthorizationLabel NOTIFY authorizationChanged)
    // What became of the latest notification shown or tried; empty before
    // the first, and while the permission read since contradicts it.
    Q_PROPERTY(QString lastResult READ qmlLastResult NOTIFY lastResultChanged)

public:
    // The QML form of NotificationAuthorization (see QmlEnumTable.h).
    enum class Authorization { Unknown, NotDetermined, Denied, Authorized, Provisional };
    Q_ENUM(Authorization)
    // The permission a QML form names; unknown for a number that is no case's form.
    static NotificationAuthorization authorizationOf(Authorization value);

    explicit Notifications(NotificationsContext context, QObject* parent = nullptr);
    ~Notifications() override;

    NotificationService* service() { return service_.get(); }

    NotificationAuthorization authorization() const { return authorization_; }
    void setAuthorization(NotificationAuthorization value);
    const std::optional<std::string>& lastResult() const { return lastResult_; }
    // Set under the permission held now, which the text speaks of.
    void setLastResult(std::optional<std::string> value);
    // The last result unless the permission has changed in a way that
    // contradicts it: a notification delivered while no service runs now,
    // or one held back for a reason that no longer holds.
    std::optional<std::string> shownResult() const;

    // Reads the permission into authorization(); unknown without a service.
    void refresh(std::function<void()> done = {});
    // Runs `then` once no read of the permission is under way: at once, or
    // when the reads under way have answered.
    void whenAuthorizationRead(std::function<void()> then);
    // Asks for the permission and logs the answer; nothing without a service.
    void requestPermission(std::function<void()> done = {});
    // Shows "Harkwell test notification" when the permission allows it.
    void sendTest(std::function<void()> done = {});
    // Hands a pass's records to the delivery queue; the pass does not wait.
    void deliver(std::vector<NotificationRecord> records);
    // Records of earlier passes are still being delivered.
    bool isDelivering() const { return deliveries_.busy(); }
    // One reminder pass over the waiting sessions (the periodic loop's).
    void sendDueReminders(std::function<void()> done = {});
    // Per waiting session (by storage identifier), the period being counted.
    const std::map<std::string, ReminderProgress>& reminderProgress() const { return reminderProgress_; }

    // ---- QML forms
    Authorization qmlAuthorization() const;
    QString qmlAuthorizationLabel() const;
    QString qmlLastResult() const;
    Q_INVOKABLE void refreshNow() { refresh(); }
    Q_INVOKABLE void requestPermissionNow() { requestPermission(); }
    Q_INVOKABLE void sendTestNow() { sendTest(); }

signals:
    void authorizationChanged();
    void lastResultChanged();
    void reminderProgressChanged();
    // A delivered notification was clicked; emitted in a main-thread task of its own.
    void sessionClicked(const std::string& sessionID);

private:
    void appendLog(std::string_view message) const;
    void setReminderProgress(std::map<std::string, ReminderProgress> value);
    // With `unresponsive` set the server is not asked: an earlier delivery
    // got no answer in time, and the delivery fails with that error at once.
    // `done` says whether this one got no answer in time.
    void handle(const NotificationRecord& record, const std::optional<NotificationError>& unresponsive,
                std::function<void(std::optional<NotificationError> timedOut)> done);
    void deliverReminder(const NotificationContent& content, const SessionSnapshot& session,
                         const std::optional<NotificationError>& unresponsive,
                         std::function<void(std::optional<NotificationError> timedOut)> done);
    // The current time of day in the locale's time style, for result texts.
    std::string timeOfDayText() const;

    const DiagnosticLog& log_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const Calendar> calendar_;
    const Sessions& sessions_;
    std::function<Date()> modelNow_;
    std::function<NotificationPreferences()> preferences_;
    std::function<int64_t()> reminderMinutes_;
    std::unique_ptr<NotificationService> service_;

    NotificationAuthorization authorization_ = NotificationAuthorization::unknown;
    std::optional<std::string> lastResult_;
    NotificationAuthorization lastResultUnder_ = NotificationAuthorization::unknown;
    std::map<std::string, ReminderProgress> reminderProgress_;
    DeliveryQueue deliveries_;
    int authorizationReads_ = 0;
    std::vector<std::function<void()>> authorizationWaiters_;
    // The time-out that made the queue's server unresponsive, for the items
    // that fail because of it.
    std::optional<NotificationError> lastTimeOut_;
};

}  // namespace harkwell
