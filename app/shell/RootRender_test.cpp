// The main window's root rendered offscreen: the sidebar with its sections
// and the Sessions badge, moving between sections, and the welcome section
// with no row highlighted.
#include <QQmlProperty>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/model/Settings.h"
#include "app/shell/ViewsTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class RootRender : public ::testing::Test, protected ViewsFixture {};

QStringList highlightedRows(QQuickWindow* window) {
    QStringList rows;
    for (QQuickItem* item : sceneItems(window))
        if (item->objectName().startsWith("sidebarRow:") && item->property("highlighted").toBool())
            rows << item->objectName().mid(11);
    return rows;
}

TEST_F(RootRender, SidebarListsTheSectionsAndCountsWaitingSessions) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    EXPECT_EQ(shownNames(window, "sidebarRow:"),
              (QStringList{"overview", "activity", "integrations", "notifications", "settings", "diagnostics"}));
    EXPECT_EQ(highlightedRows(window), QStringList{"overview"});
    const QStringList texts = visibleTexts(window);
    for (const char* title : {"Sessions", "Activity", "Integrations", "Notifications", "Settings & Privacy", "Diagnostics"})
        EXPECT_TRUE(texts.contains(title)) << title;
    QQuickItem* badge = shownItem(window, "attentionBadge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(texts.contains("2"));

    // Choosing a row shows its screen afresh; the demo goes on.
    click(window, shownItem(window, "sidebarRow:activity"));
    settle(200);
    EXPECT_EQ(model().navigation().section(), SidebarSection::activity);
    EXPECT_EQ(highlightedRows(window), QStringList{"activity"});
    EXPECT_TRUE(shownItem(window, "activityView"));
    EXPECT_FALSE(shownItem(window, "overviewView"));
    click(window, shownItem(window, "sidebarRow:integrations"));
    settle(200);
    EXPECT_EQ(model().navigation().section(), SidebarSection::integrations);
    EXPECT_TRUE(visibleTexts(window).contains("Integrations"));

    // With no session waiting the badge goes.
    model().exitDemo();
    settle(100);
    EXPECT_FALSE(shownItem(window, "attentionBadge"));
}

TEST_F(RootRender, WelcomeSectionHighlightsNoRow) {
    QQuickWindow* window = launch({}, "");
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "root-welcome");
    EXPECT_EQ(model().navigation().section(), SidebarSection::welcome);
    EXPECT_TRUE(highlightedRows(window).isEmpty());
    EXPECT_EQ(shownNames(window, "sidebarRow:").size(), 6);  // the welcome has no row
    EXPECT_TRUE(visibleTexts(window).contains("Welcome"));
    // Choosing a row leaves the welcome for good.
    click(window, shownItem(window, "sidebarRow:overview"));
    settle(200);
    EXPECT_EQ(highlightedRows(window), QStringList{"overview"});
    EXPECT_TRUE(model().settings().store().boolean(SettingsKey::welcomeSeen, false));
}

TEST_F(RootRender, OpenIntegrationsFromTheEmptyList) {
    QQuickWindow* window = launch();
    ASSERT_TRUE(window);
    QQuickItem* open = shownControl(window, "Open Integrations");
    click(window, open);
    settle(200);
    EXPECT_EQ(model().navigation().section(), SidebarSection::integrations);
    EXPECT_EQ(highlightedRows(window), QStringList{"integrations"});
}

}  // namespace
}  // namespace harkwell
