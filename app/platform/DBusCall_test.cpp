// A call on a bus that could not be reached (no session bus at all) still
// answers, with a disconnected error and from the event loop, so nobody
// waits for ever for a reply that QtDBus would never give.
#include "app/platform/DBusCall.h"

#include <QDBusError>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace harkwell {
namespace {

TEST(DBusCall, ABusNeverReachedAnswersDisconnectedFromTheEventLoop) {
    QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/harkwell-bus"),
                                                        QStringLiteral("never-reached"));
    ASSERT_FALSE(bus.isConnected());
    const QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    for (bool withContext : {true, false}) {
        SCOPED_TRACE(withContext ? "with a context" : "without a context");
        auto context = std::make_unique<QObject>();
        std::optional<QDBusMessage> answer;
        callAsync(bus, call, 1000, withContext ? context.get() : nullptr,
                  [&](const QDBusMessage& reply) { answer = reply; });
        EXPECT_FALSE(answer) << "answered from inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10'000)) << "no answer";
        EXPECT_EQ(answer->type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(QDBusError(*answer).type(), QDBusError::Disconnected);
    }
    // Once its context is gone, nothing is handed over.
    auto context = std::make_unique<QObject>();
    bool answered = false;
    callAsync(bus, call, 1000, context.get(), [&](const QDBusMessage&) { answered = true; });
    context.reset();
    // Posted after the answer would have been, so it runs after it.
    bool marker = false;
    QTimer::singleShot(0, [&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 10'000));
    EXPECT_FALSE(answered);
    QDBusConnection::disconnectFromBus(QStringLiteral("never-reached"));
}

}  // namespace
}  // namespace harkwell
