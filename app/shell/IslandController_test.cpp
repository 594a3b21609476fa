// The Island's window over a real model, rendered offscreen: where it sits
// on an injected screen, collapsed and expanded, the delayed shrink, the
// rebuild on screen changes, and what it shows.
#include "app/model/Navigation.h"
#include "app/shell/IslandController.h"

#include <gtest/gtest.h>

#include "app/model/Settings.h"
#include "app/shell/ShellTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

// ShellFixture provides the spooled events, the injected screens and timers, and the app factory
// that these tests use.
class IslandControllerTest : public ::testing::Test, protected ShellFixture {
protected:
    IslandController* showIsland(HarkwellApp& app) {
        // Switching the setting on is what creates the controller. The test expects app.island()
        // to exist right after that.
        app.model().settings().setShowIsland(true);
        EXPECT_TRUE(app.island());
        return app.island();
    }
};

TEST_F(IslandControllerTest, CollapsedAndExpandedOnTheTopEdgeCentred) {
    spoolAt("wait-a", EventCategory::attentionRequested, 300, AttentionKind::input, "/work/alpha");
    spoolAt("wait-b", EventCategory::attentionRequested, 200, AttentionKind::permission, "/work/beta");
    spoolAt("run", EventCategory::promptSubmitted, 100, std::nullopt, "/work/gamma");
    auto app = makeApp({"harkwell"}, false);
    ingest(app->model());
    IslandController* island = showIsland(*app);
    QQuickWindow* panel = island->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->flags() & Qt::FramelessWindowHint);
    // The collapsed frame is 200×24 at the top edge. Centring puts its left edge at (1280−200)/2 =
    // 540 on the injected screen.
    EXPECT_EQ(panel->geometry(), QRect(540, 0, 200, 24));
    settle();
    keepScreenshot(panel, "island-collapsed");
    QStringList texts = visibleTexts(panel);
    EXPECT_EQ(texts, (QStringList{"2 waiting", "2"}));

    island->presenter()->setHovering(true);
    // The presenter reports its new size through a signal, and processing events lets that report
    // reach the sizer.
    QCoreApplication::processEvents();  // the view reports its new size
    // Growing is applied without waiting. The expanded width 420 is centred at (1280−420)/2 = 430.
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(430, 0));  // grows at once
    EXPECT_EQ(panel->width(), 420);
    settle();
    keepScreenshot(panel, "island-expanded");
    texts = visibleTexts(panel);
    const std::string all = texts.join(" | ").toStdString();
    for (QString expected : {"2 waiting", "alpha", "Needs Attention", "5 min ago", "beta", "gamma", "Working",
                             "2 min ago", "Ctrl+Alt+K next waiting agent", "Open Harkwell"})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " not in " << all;
    EXPECT_LT(texts.indexOf("alpha"), texts.indexOf("beta"));
    EXPECT_LT(texts.indexOf("beta"), texts.indexOf("gamma"));
    // The band plus three rows, the divider and the footer.
    EXPECT_GT(panel->height(), 24 + 3 * 38);

    // The collapse waits for its animation, then takes the small frame.
    const QRect expanded = panel->geometry();
    island->presenter()->setHovering(false);
    QCoreApplication::processEvents();
    // The shrink is delayed, so the expanded frame stays until the shrink timer fires.
    EXPECT_EQ(panel->geometry(), expanded);
    // Firing the injected timers at islandShrinkDelayMs must trigger exactly one timer, the
    // sizer's, which then applies the collapsed frame.
    EXPECT_EQ(timers.fire(islandShrinkDelayMs), 1);
    EXPECT_EQ(panel->geometry(), QRect(540, 0, 200, 24));
}

TEST_F(IslandControllerTest, EightSessionsShowFiveRowsAndThreeMore) {
    for (int i = 0; i < 8; ++i)
        spoolAt("s" + std::to_string(i), EventCategory::promptSubmitted, 100 + i, std::nullopt,
                "/work/project-" + std::to_string(i));
    // --dev-island-open keeps the panel expanded without any hovering.
    auto app = makeApp({"harkwell", "--dev-island-open"}, false);
    ingest(app->model());
    IslandController* island = showIsland(*app);
    EXPECT_TRUE(island->presenter()->expanded());  // pinned open
    settle();
    keepScreenshot(island->panel(), "island-eight-sessions");
    const QStringList texts = visibleTexts(island->panel());
    int rows = 0;
    // Rows are counted by their "project-" names. Eight sessions give five rows, and "3 more" is 8
    // − 5.
    for (const QString& t : texts) rows += t.startsWith("project-") ? 1 : 0;
    EXPECT_EQ(rows, 5) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("3 more in Harkwell"));
    EXPECT_TRUE(texts.contains("8 working"));
}

TEST_F(IslandControllerTest, ALongProjectNameGivesWayToTheStatusAndTheAge) {
    spoolAt("long", EventCategory::attentionRequested, 300, AttentionKind::permission,
            "/work/submodule-alpha-beta-gamma-delta-epsilon");
    spoolAt("short", EventCategory::promptSubmitted, 100, std::nullopt, "/work/beta");
    auto app = makeApp({"harkwell", "--dev-island-open"}, false);
    ingest(app->model());
    IslandController* island = showIsland(*app);
    QQuickWindow* panel = island->panel();
    settle();
    keepScreenshot(panel, "island-long-project");
    QQuickItem* project = shownItem(panel, "islandProject");
    QQuickItem* status = shownItem(panel, "islandStatus");
    QQuickItem* age = shownItem(panel, "islandAge");
    ASSERT_TRUE(project && status && age);
    EXPECT_EQ(project->property("text"), "submodule-alpha-beta-gamma-delta-epsilon");
    EXPECT_TRUE(project->property("truncated").toBool()) << "the name is not elided";
    // The status and the age keep all their width, in that order after
    // the name, inside the panel.
    for (QQuickItem* whole : {status, age}) {
        const std::string text = whole->property("text").toString().toStdString();
        // The half pixel allows for fractional widths against the implicit width.
        EXPECT_GE(whole->width() + 0.5, whole->implicitWidth()) << text << " is cut";
        EXPECT_LE(sceneRect(whole).right(), panel->width()) << text << " is pushed out";
    }
    EXPECT_EQ(status->property("text"), "Needs Attention");
    EXPECT_EQ(age->property("text"), "5 min ago");
    // The project name, the status and the age must not overlap, and they must appear from left to
    // right in that order.
    EXPECT_LE(sceneRect(project).right(), sceneRect(status).left());
    EXPECT_LE(sceneRect(status).right(), sceneRect(age).left());

    // A short name is drawn whole.
    QQuickItem* shortName = nullptr;
    for (QQuickItem* name : namedItems(panel, "islandProject"))
        if (name->property("text") == "beta") shortName = name;
    ASSERT_TRUE(shortName);
    EXPECT_FALSE(shortName->property("truncated").toBool());
}

TEST_F(IslandControllerTest, EmptyIslandSaysSoAndHasNoShortcutWhenItIsOff) {
    auto app = makeApp({"harkwell", "--dev-island-open"}, false);
    // With the shortcut set to off, the footer loses its shortcut line, leaving only the quiet
    // message and "Open Harkwell".
    app->model().settings().setNextWaitingHotKey(HotKeyChoice::off);
    IslandController* island = showIsland(*app);
    settle();
    const QStringList texts = visibleTexts(island->panel());
    EXPECT_EQ(texts, (QStringList{"All quiet", "No agent is working or waiting.", "Open Harkwell"}));
}

TEST_F(IslandControllerTest, AScreenChangeRebuildsCollapsedOnTheNewPrimaryScreen) {
    auto app = makeApp({"harkwell"}, false);
    IslandController* island = showIsland(*app);
    IslandPresenter* first = island->presenter();
    first->setHovering(true);
    QQuickWindow* panel = island->panel();

    // The new primary screen lies left of and above the origin. Centring gives −1920 +
    // (1920−200)/2 = −1060, and the top edge follows the screen's y of −200.
    screens->change(ScreenRecord{{-1920, -200, 1920, 1080}, {-1920, -168, 1920, 1048}, 0, {}, {}, 24});
    // The rebuild runs from a zero-delay timer, so the test waits for the new presenter instead of
    // checking right away.
    ASSERT_TRUE(waitFor([&] { return island->presenter() != first; }));
    // The rebuild creates a new presenter, so the hover set on the first presenter is gone.
    EXPECT_FALSE(island->presenter()->hovering());  // a fresh view
    EXPECT_EQ(island->panel(), panel);               // the same window
    EXPECT_EQ(panel->geometry(), QRect(-1060, -200, 200, 32));

    // No screen at all: nothing changes.
    IslandPresenter* second = island->presenter();
    // With no primary screen, the rebuild returns early and keeps both the presenter and the
    // frame.
    screens->change(std::nullopt);
    settle();
    EXPECT_EQ(island->presenter(), second);
    EXPECT_EQ(panel->geometry(), QRect(-1060, -200, 200, 32));
}

TEST_F(IslandControllerTest, SwitchingOffAndOnReusesTheSamePanelAndContent) {
    auto app = makeApp({"harkwell"}, false);
    IslandController* island = showIsland(*app);
    IslandPresenter* presenter = island->presenter();
    // Switching off only hides the panel. Switching on again must show the same controller with
    // the same presenter.
    app->model().settings().setShowIsland(false);
    EXPECT_FALSE(island->panel()->isVisible());
    app->model().settings().setShowIsland(true);
    EXPECT_EQ(app->island(), island);
    EXPECT_EQ(island->presenter(), presenter);
    EXPECT_TRUE(island->panel()->isVisible());
}

TEST_F(IslandControllerTest, ARowBringsTheSessionUpAndTheFooterOpensTheWindow) {
    spoolAt("w", EventCategory::attentionRequested, 60, AttentionKind::input, "/work/waiting-here");
    auto app = makeApp({"harkwell", "--dev-island-open"}, false);
    ingest(app->model());
    IslandController* island = showIsland(*app);
    settle();
    // bringUp selects the given session in the model's navigation.
    island->presenter()->bringUp("claudeCode|w");
    EXPECT_EQ(app->model().navigation().selectedSessionID(), "claudeCode|w");
    app->mainWindow()->close();
    // Opening from the Island must show the main window again after it was closed.
    island->presenter()->openMainWindow();
    EXPECT_TRUE(app->mainWindow()->isVisible());
}

}  // namespace
}  // namespace harkwell
