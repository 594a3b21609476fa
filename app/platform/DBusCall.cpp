#include "app/platform/DBusCall.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QTimer>

namespace harkwell {

void callAsync(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs, QObject* context,
               std::function<void(const QDBusMessage&)> done) {
    if (!connection.isConnected()) {
        // QtDBus answers a call on a bus it never reached with nothing at
        // all, not even an error, so the caller would wait for ever.
        const QDBusMessage error =
            message.createErrorReply(QDBusError::Disconnected, QStringLiteral("Not connected to D-Bus server"));
        auto answer = [done = std::move(done), error] { done(error); };
        if (context) QTimer::singleShot(0, context, std::move(answer));
        else QTimer::singleShot(0, std::move(answer));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context ? context : watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         done(finished->reply());
                     });
}

}  // namespace harkwell
