// The tray item and its panel, rendered offscreen over a real model: the
// count in the icon, the tooltip, the panel's content and actions, the
// context menu, the setting that shows the item, and a desktop without a tray.
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/shell/MenuBarItem.h"

#include <QMenu>
#include <QQmlProperty>

#include <gtest/gtest.h>

#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/shell/IslandController.h"
#include "app/platform/QtValues.h"
#include "app/shell/ShellTestSupport.h"
#include "app/views/MenuBarRules.h"

namespace harkwell {
namespace {

using namespace testing;

// Helpers that read the tray's context menu as text and find its actions.
class MenuBarItemTest : public ::testing::Test, protected ShellFixture {
protected:
    QStringList menuTexts(QMenu* menu) {
        // Emitting aboutToShow runs fillMenu, because the menu is only built when that signal
        // fires.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Separators become "-" and disabled actions are put in brackets, so one list can
            // compare the whole menu.
            if (action->isSeparator()) texts << "-";
            else texts << (action->isEnabled() ? action->text() : "[" + action->text() + "]");
        }
        return texts;
    }
    // Returns the first action whose text starts with `prefix`, or null if none does.
    QAction* action(QMenu* menu, const QString& prefix) {
        for (QAction* a : menu->actions())
            if (a->text().startsWith(prefix)) return a;
        return nullptr;
    }
};

TEST_F(MenuBarItemTest, TheIconCountAndTooltipFollowTheSessions) {
    auto app = makeApp();
    EXPECT_TRUE(tray->visible);
    EXPECT_EQ(tray->toolTip, "Harkwell");
    // With nobody waiting the tooltip is the plain app name and the image is the one drawn for a
    // count of 0.
    EXPECT_EQ(tray->image, MenuBarLabel::image(0, 22));

    spoolAt("a", EventCategory::attentionRequested, 60, AttentionKind::input);
    spoolAt("b", EventCategory::attentionRequested, 30, AttentionKind::permission);
    ingest(app->model());
    EXPECT_EQ(tray->toolTip, "Harkwell: 2 sessions need attention");
    EXPECT_EQ(tray->image, MenuBarLabel::image(2, 22));
    EXPECT_NE(tray->image, MenuBarLabel::image(0, 22));
    // Different counts draw different images, so the number really is painted into the icon.
    EXPECT_NE(MenuBarLabel::image(2, 22), MenuBarLabel::image(12, 22));

    // Completing both turns brings the count back to 0, and the plain tooltip and image return.
    spoolAt("a", EventCategory::turnCompleted, 10);
    spoolAt("b", EventCategory::turnCompleted, 10);
    ingest(app->model());
    EXPECT_EQ(tray->toolTip, "Harkwell");
    EXPECT_EQ(tray->image, MenuBarLabel::image(0, 22));
}

TEST_F(MenuBarItemTest, TheSettingShowsAndHidesTheItemAndKeepsOneSurface) {
    auto app = makeApp();
    AppModel& model = app->model();
    // The Island is on first, so turning the tray item off is accepted here.
    model.settings().setShowIsland(true);
    model.settings().setShowMenuBarItem(false);
    EXPECT_FALSE(tray->visible);
    model.settings().setShowMenuBarItem(true);
    EXPECT_TRUE(tray->visible);
    // Off while the Island is off: the Island comes on instead.
    model.settings().setShowIsland(false);
    // With the Island off, turning the item off turns the Island on instead, so one surface always
    // stays.
    model.settings().setShowMenuBarItem(false);
    EXPECT_TRUE(model.settings().showIsland());
    EXPECT_TRUE(app->island()->panel()->isVisible());
}

TEST_F(MenuBarItemTest, WithoutATrayHostItLogsOnceAndTheWindowStaysReachable) {
    // The fake tray reports no host before the app is made.
    tray->available = false;
    auto app = makeApp();
    app->model().settings().setShowMenuBarItem(false);
    // Turning the setting off and on runs updateVisibility again; the single log line shows the
    // message is written only once.
    app->model().settings().setShowMenuBarItem(true);
    EXPECT_EQ(logCount("app: tray item not shown: no tray host"), 1);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    // Closing the main window and asking the model to open it again shows that it stays reachable
    // without a tray.
    app->mainWindow()->close();
    app->model().openMainWindow();
    EXPECT_TRUE(app->mainWindow()->isVisible());
}

TEST_F(MenuBarItemTest, AClickOpensThePanelNextToTheIconWithTheWaitingSessions) {
    // Gives the fake icon a place, so the panel is placed under it rather than at the pointer.
    tray->geometry = QRect(1200, 0, 24, 24);
    // Four waiting sessions with third arguments of 500, 400, 300 and 200; the panel is expected
    // to show only the first three.
    for (int i = 1; i <= 4; ++i)
        spoolAt("wait" + std::to_string(i), EventCategory::attentionRequested, 600 - i * 100, AttentionKind::input,
                "/work/waiting-" + std::to_string(i));
    // Two working sessions and one completed one give the expected counts of 4, 2 and 1.
    spoolAt("busy1", EventCategory::promptSubmitted, 20, std::nullopt, "/work/busy-1");
    spoolAt("busy2", EventCategory::promptSubmitted, 20, std::nullopt, "/work/busy-2");
    spoolAt("done", EventCategory::turnCompleted, 20, std::nullopt, "/work/done");
    auto app = makeApp();
    ingest(app->model());

    // A click on the fake icon emits clicked, which runs togglePanel.
    static_cast<testing::FakeTrayIcon&>(app->menuBar().icon()).click();
    QQuickWindow* panel = app->menuBar().panel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->width(), 320);
    // Under the icon, kept on the screen (the offscreen one is narrower than the icon's x).
    const QRect screen = panel->screen()->availableGeometry();
    // Centred under the 24-wide icon at x 1200 (1212 − 160) and 28 down, but moved left when the
    // screen's right edge would cut the 320-wide panel.
    EXPECT_EQ(panel->position(), QPoint(std::min(1212 - 160, screen.right() + 1 - 320), 28));
    EXPECT_TRUE(panel->flags() & Qt::FramelessWindowHint);
    // settle lets the QML lay out before texts are read and the screenshot is kept.
    settle();
    keepScreenshot(panel, "panel-waiting");

    const QStringList texts = visibleTexts(panel);
    const std::string all = texts.join(" | ").toStdString();
    for (QString expected : {"Hark", "well", "Needs Attention", "4", "Working", "2", "Completed Today", "1",
                             "waiting-1", "waiting-2", "waiting-3", "Go to Next Waiting Agent", "Ctrl+Alt+K",
                             "Pause notifications", "Open Harkwell", "Quit Harkwell", "9 min ago"})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " not in " << all;
    // Only the three that wait longest; nothing says more exist.
    EXPECT_FALSE(texts.contains("waiting-4")) << all;
    // With sessions waiting, neither the empty message nor either note is shown.
    EXPECT_FALSE(texts.contains("No session needs attention.")) << all;
    EXPECT_FALSE(texts.join(" ").contains("events since setup")) << all;
    EXPECT_FALSE(texts.join(" ").contains("Notifications are off")) << all;

    // Another click closes it.
    static_cast<testing::FakeTrayIcon&>(app->menuBar().icon()).click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MenuBarItemTest, ThePanelWithNobodyWaitingAndItsNotes) {
    auto app = makeApp();
    // The hot key is off and nobody waits, so no "Go to Next Waiting Agent" action is expected.
    app->model().settings().setNextWaitingHotKey(HotKeyChoice::off);
    app->menuBar().openPanel();
    QQuickWindow* panel = app->menuBar().panel();
    ASSERT_TRUE(panel);
    settle();
    QStringList texts = visibleTexts(panel);
    EXPECT_TRUE(texts.contains("No session needs attention."));
    EXPECT_FALSE(texts.contains("Go to Next Waiting Agent"));

    // Both agents silent: only the first is named. Notifications not asked for yet.
    QObject* view = panel->findChild<QObject*>("menuBarView");
    ASSERT_TRUE(view);
    // The view's silentProviderLine is set directly to the text built for both providers; only the
    // first, Claude Code, is named in it.
    view->setProperty("silentProviderLine", qtext(*silentProviderLine({Provider::claudeCode, Provider::codexCLI})));
    // An undetermined authorisation shows the notifications-off note; setting it to unknown below
    // hides it again.
    app->model().notifications().setAuthorization(NotificationAuthorization::notDetermined);
    settle();
    keepScreenshot(panel, "panel-empty-with-notes");
    texts = visibleTexts(panel);
    EXPECT_TRUE(texts.contains("No Claude Code events since setup. Open Harkwell \u203a Integrations."))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.join(" ").contains("Codex"));
    EXPECT_TRUE(texts.contains("Notifications are off. Open Harkwell \u203a Notifications to enable them."));
    app->model().notifications().setAuthorization(NotificationAuthorization::unknown);
    settle();
    EXPECT_FALSE(visibleTexts(panel).join(" ").contains("Notifications are off"));
}

TEST_F(MenuBarItemTest, PanelActionsPauseRevealAndOpenTheMainWindow) {
    spoolAt("w", EventCategory::attentionRequested, 60, AttentionKind::input, "/work/waiting-here");
    // The main window starts hidden here, which the later visibility check needs.
    auto app = makeApp({"harkwell"}, false);
    ingest(app->model());
    app->menuBar().openPanel();
    QQuickWindow* panel = app->menuBar().panel();
    settle();

    QQuickItem* pause = nullptr;
    QQuickItem* row = nullptr;
    // The pause switch and the session row are found by type, and the row also by its
    // projectLabel.
    for (QQuickItem* o : testing::sceneItems(panel)) {
        if (o->inherits("QQuickSwitch")) pause = o;
        if (o->inherits("QQuickItemDelegate") && o->property("projectLabel").toString() == "waiting-here") row = o;
    }
    ASSERT_TRUE(pause && row);
    // Sets checked and then invokes toggled, as a user's toggle would do.
    pause->setProperty("checked", true);
    ASSERT_TRUE(QMetaObject::invokeMethod(pause, "toggled"));
    // The pause reaches both the settings' preferences and the store's stored preferences.
    EXPECT_TRUE(app->model().settings().preferences().paused);
    EXPECT_TRUE(app->model().settings().store().notificationPreferences().paused);

    EXPECT_FALSE(app->mainWindow()->isVisible());
    // Clicking the row opens the main window and selects the session by an ID of the form
    // provider|session, in the overview section.
    QMetaObject::invokeMethod(row, "clicked");
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->model().navigation().selectedSessionID(), "claudeCode|w");
    EXPECT_EQ(app->model().navigation().section(), SidebarSection::overview);
}

TEST_F(MenuBarItemTest, TheDemoRowEndsTheDemoAndSoDoesClosingTheMainWindow) {
    auto app = makeApp();
    app->model().exploreDemo();
    ASSERT_TRUE(app->model().sessions().demoActive());
    app->menuBar().openPanel();
    QQuickWindow* panel = app->menuBar().panel();
    settle();
    keepScreenshot(panel, "panel-demo");
    const QStringList texts = visibleTexts(panel);
    EXPECT_TRUE(texts.contains("Showing demo data")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Exit Demo"));
    QQuickItem* exit = nullptr;
    for (QQuickItem* item : testing::sceneItems(panel))
        if (item->inherits("QQuickButton") && item->property("text").toString() == "Exit Demo") exit = item;
    ASSERT_TRUE(exit);
    // The panel's Exit Demo button ends the demo, and after settling the demo line is gone.
    QMetaObject::invokeMethod(exit, "clicked");
    EXPECT_FALSE(app->model().sessions().demoActive());
    settle();
    EXPECT_FALSE(visibleTexts(panel).contains("Showing demo data"));

    // A demo started again ends when the main window closes.
    app->model().exploreDemo();
    app->mainWindow()->close();
    EXPECT_FALSE(app->model().sessions().demoActive());
}

TEST_F(MenuBarItemTest, TheContextMenuOffersThePanelsActions) {
    // A folder named "a&b" is expected as "a&&b" in the action text, the doubled '&' standing for
    // a literal '&'; the third argument 120 shows as "2 min ago".
    spoolAt("w", EventCategory::attentionRequested, 120, AttentionKind::input, "/work/a&b");
    auto app = makeApp({"harkwell"}, false);
    ingest(app->model());
    ASSERT_TRUE(tray->menu);
    // The expected order: the waiting row, the next-agent action with its hot key after a tab,
    // then pause, open and quit with separators between.
    EXPECT_EQ(menuTexts(tray->menu), (QStringList{"Claude Code: a&&b \u2014 2 min ago",
                                                  "Go to Next Waiting Agent\tCtrl+Alt+K", "-",
                                                  "Pause notifications", "-", "Open Harkwell", "Quit Harkwell"}));
    // Triggering actions found by prefix shows that each menu entry is wired to the model.
    action(tray->menu, "Pause")->trigger();
    EXPECT_TRUE(app->model().settings().preferences().paused);
    action(tray->menu, "Claude Code")->trigger();
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->model().navigation().selectedSessionID(), "claudeCode|w");
}

// Folder names are outside text: a right-to-left override in one must not
// reorder what the tray menu, its panel and the Island show, and a
// right-to-left name is isolated from the fixed text around it.
TEST_F(MenuBarItemTest, OutsideTextCannotReorderTheTrayOrTheIsland) {
    const QString shalom = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
    // U+2068 and U+2069 are the first-strong isolate and pop-directional isolate marks around a
    // right-to-left name.
    const QString isolatedShalom = QChar(0x2068) + shalom + QChar(0x2069);
    // The folder name holds U+202E, the right-to-left override; every surface is expected to show
    // it removed as "evilgnp.exe".
    spoolAt("evil", EventCategory::attentionRequested, 120, AttentionKind::input, "/work/evil\u202Egnp.exe");
    spoolAt("rtl", EventCategory::attentionRequested, 60, AttentionKind::input, "/work/" + shalom.toStdString());
    auto app = makeApp({"harkwell", "--dev-island-open"}, false);
    ingest(app->model());
    // True only if no text holds U+202E.
    auto noControl = [](const QStringList& texts) {
        for (const QString& text : texts)
            if (text.contains(QChar(0x202E))) return false;
        return true;
    };

    ASSERT_TRUE(tray->menu);
    const QStringList menu = menuTexts(tray->menu);
    EXPECT_TRUE(menu.contains("Claude Code: evilgnp.exe \u2014 2 min ago")) << menu.join(" | ").toStdString();
    EXPECT_TRUE(menu.contains("Claude Code: " + isolatedShalom + " \u2014 1 min ago")) << menu.join(" | ").toStdString();

    static_cast<testing::FakeTrayIcon&>(app->menuBar().icon()).click();
    QQuickWindow* panel = app->menuBar().panel();
    ASSERT_TRUE(panel && panel->isVisible());
    settle();
    const QStringList shown = visibleTexts(panel);
    EXPECT_TRUE(shown.contains("evilgnp.exe")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(isolatedShalom)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(noControl(shown));

    // The Island is switched on after ingesting, and its rows must meet the same rules as the menu
    // and the panel.
    app->model().settings().setShowIsland(true);
    ASSERT_TRUE(app->island());
    settle();
    const QStringList island = visibleTexts(app->island()->panel());
    EXPECT_TRUE(island.contains("evilgnp.exe")) << island.join(" | ").toStdString();
    EXPECT_TRUE(island.contains(isolatedShalom)) << island.join(" | ").toStdString();
    EXPECT_TRUE(noControl(island));
}

}  // namespace
}  // namespace harkwell
