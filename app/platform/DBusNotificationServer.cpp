/*
 * Sends requests to the desktop notification service over one D-Bus connection and turns its
 * signals into events. Every request is asynchronous, and its reply goes to a callback. Errors
 * become NotificationServerError values, with a kind chosen from the D-Bus error. attach() binds
 * the object to a connection: it watches who owns the service name, takes ActionInvoked and
 * NotificationClosed from any sender, and asks the bus for the current owner. The remembered owner
 * then filters those signals. A generation counter shared by attach() and onOwnerChanged() keeps a
 * late answer to that first query from overwriting a newer owner.
 */
#include "app/platform/DBusNotificationServer.h"

#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include "app/platform/DBusCall.h"
#include "app/platform/QtValues.h"
#include "app/platform/SessionBus.h"

namespace harkwell {
namespace {

const QString serverName = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
const QString serverInterface = QStringLiteral("org.freedesktop.Notifications");
const QString busName = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// The name is compared as a string before the QDBusError type is consulted, so NameHasNoOwner
// counts as noServer. Any type not listed, for example AccessDenied, falls to refused.
NotificationServerError errorOf(const QDBusMessage& reply) {
    NotificationServerError error;
    error.name = reply.errorName().toStdString();
    error.message = reply.errorMessage().toStdString();
    if (error.name == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        error.kind = NotificationServerError::Kind::noServer;
        return error;
    }
    switch (QDBusError(reply).type()) {
        case QDBusError::ServiceUnknown: error.kind = NotificationServerError::Kind::noServer; break;
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut: error.kind = NotificationServerError::Kind::noReply; break;
        case QDBusError::Disconnected:
        case QDBusError::NoServer: error.kind = NotificationServerError::Kind::disconnected; break;
        default: error.kind = NotificationServerError::Kind::refused; break;
    }
    return error;
}

// Anything but a method return counts as failure, an invalid message included, not only an
// ErrorMessage.
bool isError(const QDBusMessage& reply) { return reply.type() != QDBusMessage::ReplyMessage; }

}  // namespace

// QtDBus takes time-outs as int milliseconds, so the default of 5000 ms becomes timeoutMs_ = 5000.
DBusNotificationServer::DBusNotificationServer(QDBusConnection connection, std::chrono::milliseconds timeout,
                                               QObject* parent)
    : QObject(parent), connection_(std::move(connection)), timeoutMs_(static_cast<int>(timeout.count())) {
    // watcher_ is still null here, so attach() has nothing old to disconnect on this first pass.
    attach(connection_);
}

DBusNotificationServer::~DBusNotificationServer() = default;

void DBusNotificationServer::attach(QDBusConnection connection) {
    // The old subscriptions were made on connection_, so they must be dropped before connection_
    // is replaced below.
    if (watcher_) {
        connection_.disconnect(QString(), serverPath, serverInterface, QStringLiteral("ActionInvoked"), this,
                               SLOT(onActionInvoked(uint, QString, QDBusMessage)));
        connection_.disconnect(QString(), serverPath, serverInterface, QStringLiteral("NotificationClosed"), this,
                               SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
        delete watcher_;
    }
    connection_ = std::move(connection);
    // The bump makes any GetNameOwner reply still in flight from the old connection fail the
    // generation check. Clearing owner_ makes fromServer() refuse every signal until the new owner
    // is known.
    ++ownerGeneration_;
    owner_.clear();
    watcher_ = new QDBusServiceWatcher(serverName, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusNotificationServer::onOwnerChanged);
    // Signals from any sender reach the slots; fromServer() alone decides
    // which count, against the owner this object tracks itself.
    connection_.connect(QString(), serverPath, serverInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    connection_.connect(QString(), serverPath, serverInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(uint, uint, QDBusMessage)));

    const quint64 generation = ownerGeneration_;
    call(QDBusMessage::createMethodCall(busName, busPath, busName, QStringLiteral("GetNameOwner")) << serverName,
         [this, generation](const QDBusMessage& reply) {
             // A reply that arrives after a later attach or owner change is dropped. So is an
             // error such as NameHasNoOwner, which leaves owner_ empty while nobody owns the name.
             if (generation != ownerGeneration_ || isError(reply) || reply.arguments().isEmpty()) return;
             owner_ = reply.arguments().constFirst().toString();
         });
}

std::unique_ptr<NotificationServer> DBusNotificationServer::onSessionBus(SessionBus& bus) {
    // Without a bus every call fails at once as disconnected, so the app
    // says that no notification service runs instead of checking for ever.
    auto server = std::make_unique<DBusNotificationServer>(
        bus.connection().value_or(QDBusConnection(QStringLiteral("harkwell-no-session-bus"))));
    // The server is the context object, so this handler dies with it. On connect, the server moves
    // onto the new connection, and ownerChanged lets the app check presence again.
    if (!bus.connection()) {
        QObject::connect(&bus, &SessionBus::connected, server.get(), [&bus, server = server.get()] {
            server->attach(*bus.connection());
            if (server->events_.ownerChanged) server->events_.ownerChanged();
        });
    }
    return server;
}

// Takes Qt's default session connection in whatever state it is, connected or not.
std::unique_ptr<NotificationServer> DBusNotificationServer::onSessionBus() {
    return std::make_unique<DBusNotificationServer>(QDBusConnection::sessionBus());
}

void DBusNotificationServer::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done) {
    callAsync(connection_, message, timeoutMs_, this, std::move(done));
}

// Presence takes two steps: NameHasOwner true gives running; otherwise ListActivatableNames
// decides between activatable and absent. A failure at either step gives absent together with the
// error.
void DBusNotificationServer::presence(std::function<void(PresenceResult)> done) {
    call(QDBusMessage::createMethodCall(busName, busPath, busName, QStringLiteral("NameHasOwner")) << serverName,
         [this, done = std::move(done)](const QDBusMessage& reply) mutable {
             if (isError(reply)) return done({ServerPresence::absent, errorOf(reply)});
             // An empty answer or false falls through to the activation check rather than counting
             // as absent.
             if (!reply.arguments().isEmpty() && reply.arguments().constFirst().toBool())
                 return done({ServerPresence::running, std::nullopt});
             call(QDBusMessage::createMethodCall(busName, busPath, busName, QStringLiteral("ListActivatableNames")),
                  [done = std::move(done)](const QDBusMessage& names) {
                      if (isError(names)) return done({ServerPresence::absent, errorOf(names)});
                      const bool activatable = !names.arguments().isEmpty() &&
                                               names.arguments().constFirst().toStringList().contains(serverName);
                      done({activatable ? ServerPresence::activatable : ServerPresence::absent, std::nullopt});
                  });
         });
}

void DBusNotificationServer::capabilities(std::function<void(CapabilitiesResult)> done) {
    call(QDBusMessage::createMethodCall(serverName, serverPath, serverInterface, QStringLiteral("GetCapabilities")),
         [done = std::move(done)](const QDBusMessage& reply) {
             // The reply carries no capability list here; on success an answer without arguments
             // yields an empty list and no error.
             if (isError(reply)) return done({{}, errorOf(reply)});
             CapabilitiesResult result;
             if (!reply.arguments().isEmpty())
                 for (const QString& capability : reply.arguments().constFirst().toStringList())
                     result.capabilities.push_back(capability.toStdString());
             done(std::move(result));
         });
}

void DBusNotificationServer::notify(const NotificationRequest& request, std::function<void(NotifyResult)> done) {
    QVariantMap hints;
    // desktop-entry is always sent. Exactly one of sound-name and suppress-sound is set, so a
    // request without a sound stays silent.
    hints.insert(QStringLiteral("desktop-entry"), qtext(request.desktopEntry));
    if (request.soundName) hints.insert(QStringLiteral("sound-name"), qtext(*request.soundName));
    else hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage message =
        QDBusMessage::createMethodCall(serverName, serverPath, serverInterface, QStringLiteral("Notify"));
    // Arguments follow the Notify signature: replaces_id 0 asks for a new notification, the icon
    // is empty, and the actions are key/label pairs, here "default" shown as "Open". The trailing
    // -1 leaves the expiry to the server.
    message << qtext(request.appName) << 0u << QString() << qtext(request.summary) << qtext(request.body)
            << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << -1;
    call(message, [done = std::move(done)](const QDBusMessage& reply) {
        if (isError(reply)) return done({std::nullopt, errorOf(reply)});
        bool ok = false;
        // An empty reply or a first argument that is not a number fails here. An id of 0 that
        // converts cleanly is passed on as is.
        const uint id = reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt(&ok);
        if (!ok) {
            return done({std::nullopt, NotificationServerError{NotificationServerError::Kind::refused,
                                                               "org.freedesktop.DBus.Error.InvalidSignature",
                                                               "Notify answered without a notification id"}});
        }
        done({id, std::nullopt});
    });
}

bool DBusNotificationServer::fromServer(const QDBusMessage& message) const {
    // Compares the sender's unique name with the tracked owner; while the owner is empty, every
    // signal is refused.
    return !owner_.isEmpty() && message.service() == owner_;
}

void DBusNotificationServer::onActionInvoked(uint id, const QString& action, const QDBusMessage& message) {
    if (!fromServer(message) || !events_.actionInvoked) return;
    events_.actionInvoked(id, action.toStdString());
}

// The close reason is received but not passed on; events_.closed gets only the id.
void DBusNotificationServer::onNotificationClosed(uint id, uint, const QDBusMessage& message) {
    if (!fromServer(message) || !events_.closed) return;
    events_.closed(id);
}

void DBusNotificationServer::onOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    // newOwner is empty when the service leaves, which blocks signals until a new owner appears.
    // The bump also voids the first owner query if it is still pending.
    ++ownerGeneration_;
    owner_ = newOwner;
    if (events_.ownerChanged) events_.ownerChanged();
}

}  // namespace harkwell
