// The app with the desktop's own services on the test desktop: its tray icon
// in a real tray host (trayer), drawn with every digit of a count above 9,
// and a session bus on which no notification server runs, where every
// screen says that one thing and offers nothing that opens nothing.
#include <gtest/gtest.h>

#include "app/model/Desktop.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/platform/DBusNotificationServer.h"
#include "app/platform/DesktopActions.h"
#include "app/platform/TrayIcon.h"
#include "app/roads/WindowDesktopSupport.h"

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
    start({}, "welcomeSeen=true\n", [](HarkwellAppOptions& o) { o.trayIcon = std::make_unique<QtTrayIcon>(); });
    unsigned long icon = 0;
    ASSERT_TRUE(waitFor([&] { return (icon = trayIconWindow()) != 0; })) << "no tray icon";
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
    // This desktop's bus has no notification server, and no settings program
    // is installed here to open.
    start({}, "welcomeSeen=true\n", [](HarkwellAppOptions& o) {
        if (auto server = DBusNotificationServer::onSessionBus())
            o.model.notifier = std::make_unique<NotificationService>(std::move(server));
        o.model.desktopActions = makeDesktopActions();
    });
    ASSERT_TRUE(app->model().notifications().service());
    ASSERT_TRUE(waitFor([&] { return app->model().notifications().authorization() == NotificationAuthorization::denied; }));
    ASSERT_FALSE(app->model().desktop().canOpenNotificationSettings()) << "a settings program is installed here";
    const QString none = "No notification service is running on this desktop.";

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

    app->model().navigation().setSection(SidebarSection::welcome);
    QQuickItem* row = waitForItem("checklistRow-notifications");
    ASSERT_TRUE(row);
    EXPECT_EQ(visibleTexts(window, row).join(" | ").toStdString(),
              ("Notifications | " + none + " Sessions are still tracked here.").toStdString());
    // Nothing is left to do here: Continue is the step.
    ASSERT_TRUE(waitForItem("continue"));
    EXPECT_TRUE(item("continue")->property("highlighted").toBool());
}

}  // namespace
}  // namespace harkwell
