#pragma once
// One asynchronous D-Bus call with a short time-out: a peer that never
// answers must not hold the app (a blocking QtDBus call would wait 25 s).

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>

class QObject;

namespace harkwell {

// Sends `message` and hands its reply (or error) to `done` from the event
// loop, never from inside this call, even when the call failed at once (no
// bus). With a `context`, nothing is handed over once it is gone.
void callAsync(const QDBusConnection& connection, const QDBusMessage& message, int timeoutMs, QObject* context,
               std::function<void(const QDBusMessage&)> done);

}  // namespace harkwell
