// The app with the desktop's own services on the test desktop: its tray icon
// in a real tray host (trayer), drawn with every digit of a count above 9,
// a session bus on which no notification server runs, or no session bus at
// all, where every screen says that one thing and offers nothing that opens
// nothing, and a notification server (dunst) that stops and comes back.
#include <QDBusConnection>

#include <gtest/gtest.h>

#include "app/model/Desktop.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/platform/DBusNotificationServer.h"
#include "app/platform/DesktopActions.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/testing/DesktopPrograms.h"
#include "core/capture/SpoolSignal.h"
#include "core/capture/SpoolWriter.h"

namespace harkwell {
namespace {

using namespace testing;

class TrayAndNotificationsDesktopTest : public ::testing::Test, protected WindowFixture {
protected:
    // How wide the count is drawn: the white pixels' extent in the icon.
    static int countWidth(const QImage& icon) {
        int left = icon.width(), right = -1;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (c.red() > 230 && c.green() > 230 && c.blue() > 230) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return right < left ? 0 : right - left + 1;
    }

    // `count` sessions waiting for the user, one more each time.
    void waiting(int count) {
        for (int i = 1; i <= count; ++i)
            spoolAt("waiting-" + std::to_string(i), EventCategory::attentionRequested, 60 + i, AttentionKind::input);
        ingest(app->model());
        ASSERT_TRUE(waitFor([&] { return app->model().sessions().count(SessionStatus::needsAttention) == count; }));
    }
};

TEST_F(TrayAndNotificationsDesktopTest, TheTrayIconDrawsEveryDigitOfItsCount) {
    ASSERT_NO_FATAL_FAILURE(startWithTrayIcon());
    const unsigned long icon = trayIconWindow();
    const std::string file = windowDesktop().folder() + "/tray-icon.png";
    // The icon as trayer shows it, once it shows a count of that width.
    auto drawnWidth = [&](auto enough) {
        int width = 0;
        waitFor([&] {
            windowDesktop().run({"import", "-window", std::to_string(icon), file});
            width = countWidth(QImage(QString::fromStdString(file)));
            return enough(width);
        });
        return width;
    };
    waiting(9);
    const int nine = drawnWidth([](int w) { return w > 0; });
    ASSERT_GT(nine, 0);
    waiting(12);
    // Two digits take clearly more room than one.
    const int twelve = drawnWidth([&](int w) { return w > nine * 1.3; });
    EXPECT_GT(twelve, nine * 1.3) << "9 drawn " << nine << " wide, 12 drawn " << twelve << " wide";
}

TEST_F(TrayAndNotificationsDesktopTest, WithoutANotificationServiceEveryScreenSaysSo) {
    // A bus on which no notification server runs, and no session bus at all
    // (an address nothing listens on, as from a plain terminal): either way
    // there is no notification service. No settings program is installed
    // here to open.
    const std::string noBusAddress = "unix:path=" + windowDesktop().folder() + "/no-session-bus";
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<NotificationServer>()>>> buses{
        {"a bus without a server", [] { return DBusNotificationServer::onSessionBus(); }},
        {"no session bus",
         [&] {
             return std::make_unique<DBusNotificationServer>(
                 QDBusConnection::connectToBus(QString::fromStdString(noBusAddress), "no-session-bus"));
         }},
    };
    const QString none = "No notification service is running on this desktop.";
    for (const auto& [name, server] : buses) {
        SCOPED_TRACE(name);
        app.reset();
        start({}, "", [&](HarkwellAppOptions& o) {
            o.model.notifier = std::make_unique<NotificationService>(server());
            o.model.desktopActions = makeDesktopActions();
        });
        ASSERT_FALSE(app->model().desktop().canOpenNotificationSettings()) << "a settings program is installed here";

        // The first screen says it, once the bus has been asked.
        QQuickWindow* shown = window;
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* row = shownItem(shown, "checklistRow-notifications");
            return row && visibleTexts(shown, row).join(" | ") ==
                              "Notifications | " + none + " Sessions are still tracked here.";
        })) << visibleTexts(window).join(" | ").toStdString();
        // Nothing is left to do here: Continue is the step.
        ASSERT_TRUE(waitForItem("continue"));
        EXPECT_TRUE(item("continue")->property("highlighted").toBool());

        openSection("notifications");
        QQuickItem* section = waitForItem("permissionSection");
        ASSERT_TRUE(section);
        QStringList texts = visibleTexts(window, section);
        EXPECT_TRUE(texts.contains("No notification service running")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(none + " Events are still recorded.")) << texts.join(" | ").toStdString();
        EXPECT_FALSE(item("permissionButton"));
        ASSERT_TRUE(click("sendTestNotification"));
        ASSERT_TRUE(waitFor([&] { return item("testNotificationResult") != nullptr; }));
        EXPECT_EQ(item("testNotificationResult")->property("text").toString().toStdString(),
                  "Not shown: no notification service is running on this desktop.");

        openSection("overview");
        ASSERT_TRUE(waitForItem("notificationSettingsBanner"));
        texts = visibleTexts(window, item("notificationSettingsBanner"));
        EXPECT_EQ(texts.join(" | ").toStdString(), (none + " Sessions are still tracked here.").toStdString());
    }
    app.reset();
    QDBusConnection::disconnectFromBus("no-session-bus");
}

// The result under "Send Test Notification" speaks of the service as it was;
// once the service stops or comes back, a result that says otherwise goes.
TEST_F(TrayAndNotificationsDesktopTest, AResultTheServiceNoLongerBearsOutIsNotShown) {
    DesktopSession& desktop = windowDesktop();
    auto startServer = [&] {
        const pid_t pid = desktop.start({"dunst"});
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return desktop.busNameHasOwner("org.freedesktop.Notifications"); }))
            << "dunst did not take the name";
        return pid;
    };
    pid_t server = startServer();
    start({}, "welcomeSeen=true\n", [](HarkwellAppOptions& o) {
        o.model.notifier = std::make_unique<NotificationService>(DBusNotificationServer::onSessionBus());
    });
    openSection("notifications");
    auto permission = [&] {
        QQuickItem* label = item("permissionLabel");
        return label ? label->property("text").toString() : QString();
    };
    auto result = [&] {
        QQuickItem* label = item("testNotificationResult");
        return label ? label->property("text").toString() : QString();
    };
    auto sendTest = [&](const QString& beginning) {
        EXPECT_TRUE(click("sendTestNotification"));
        EXPECT_TRUE(waitFor([&] { return result().startsWith(beginning); })) << result().toStdString();
    };
    ASSERT_TRUE(waitFor([&] { return permission() == "Allowed"; })) << permission().toStdString();
    sendTest("Test notification sent at ");

    desktop.stop(server);
    ASSERT_TRUE(waitFor([&] { return permission() == "No notification service running"; }))
        << permission().toStdString();
    EXPECT_EQ(result().toStdString(), "") << "still shown beside the stopped service";
    sendTest("Not shown: no notification service is running on this desktop.");

    server = startServer();
    ASSERT_TRUE(waitFor([&] { return permission() == "Allowed"; })) << permission().toStdString();
    EXPECT_EQ(result().toStdString(), "") << "still shown beside the running service";
    sendTest("Test notification sent at ");
    app.reset();
    desktop.stop(server);
}

// The built program started where no session bus can be reached: a
// notification it decides on is not shown because no service runs, which
// its log says, rather than waiting for a permission that never comes.
TEST(NotificationsProgram, WithoutASessionBusNoServiceRuns) {
    DesktopSession& desktop = windowDesktop();
    AppProcess app(desktop, HARKWELL_BINARY_DIR "/app/harkwell",
                   {{"QT_QUICK_BACKEND", "software"},
                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + desktop.folder() + "/no-session-bus"}});
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForLog("app: launch "));
    const HarkwellPaths paths(app.dataFolder());
    const std::string session = "no-bus-" + Uuid::random().string();
    AgentEvent ask = hookEvent(session, EventCategory::attentionRequested, currentDate(), AttentionKind::permission);
    SpoolWriter(paths, SpoolConfiguration{2'097'152, 8, 2.0, 16'384}).append(ask);
    SpoolSignal::post(paths);
    EXPECT_TRUE(app.waitForLog("event=" + ask.id.string() + " provider=claudeCode type=Notification "
                               "category=attentionRequested but not shown: authorization=denied"))
        << app.log();
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace harkwell
