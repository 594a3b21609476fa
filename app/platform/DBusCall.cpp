#include "app/platform/DBusCall.h"

#include <QDBusPendingCallWatcher>

namespace harkwell {

void callAsync(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs, QObject* context,
               std::function<void(const QDBusMessage&)> done) {
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context ? context : watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         done(finished->reply());
                     });
}

}  // namespace harkwell
