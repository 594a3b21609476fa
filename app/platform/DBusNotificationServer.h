#pragma once
// org.freedesktop.Notifications over QtDBus. Every call is asynchronous with
// a short time-out: a server that never answers must not hold the app (a
// blocking QtDBus call would wait 25 s).
//
// Clicks are taken only from the unique bus name that owns the server's
// well-known name at that moment; anyone else on the bus can emit a signal
// with the same name.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include "app/platform/NotificationServer.h"

class QDBusServiceWatcher;

namespace harkwell {

class SessionBus;

class DBusNotificationServer final : public QObject, public NotificationServer {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit DBusNotificationServer(QDBusConnection connection,
                                    std::chrono::milliseconds timeout = defaultTimeout,
                                    QObject* parent = nullptr);
    ~DBusNotificationServer() override;

    // The server on the app's session bus. While the bus has not answered
    // (none set, none reached, or silent) it finds no server; once a silent
    // bus answers, it moves onto it and says its owner changed.
    static std::unique_ptr<NotificationServer> onSessionBus(SessionBus& bus);
    // The server on Qt's own session bus connection, as it is.
    static std::unique_ptr<NotificationServer> onSessionBus();

    void setEvents(Events events) override { events_ = std::move(events); }
    void presence(std::function<void(PresenceResult)> done) override;
    void capabilities(std::function<void(CapabilitiesResult)> done) override;
    void notify(const NotificationRequest& request, std::function<void(NotifyResult)> done) override;

    // The unique name that owns the server now; empty while nobody does or
    // before it is known.
    const QString& owner() const { return owner_; }

private slots:
    void onActionInvoked(uint id, const QString& action, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // Watches the server's owner and signals on `connection` from now on.
    void attach(QDBusConnection connection);
    // Sends `message` and hands its reply (or error) to `done` on the main thread.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);
    bool fromServer(const QDBusMessage& message) const;

    QDBusConnection connection_;
    int timeoutMs_;
    Events events_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QString owner_;
    // Bumped by every owner change, so a late answer to the first owner query
    // cannot overwrite a newer owner.
    quint64 ownerGeneration_ = 0;
};

}  // namespace harkwell
