// The Sessions section rendered offscreen at the fixed clock: the demo with
// its counts, order, selection and timeline; the first-session switch; the
// dark appearance; an ended Codex session; filters and search; the empty
// overview; a store that could not open; test sessions; the permission
// banners; the split; and data that looks like markup.
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include "app/views/ViewsTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class OverviewRender : public ::testing::Test, protected ViewsFixture {};

QString joined(const QStringList& texts) { return texts.join(" | "); }

TEST_F(OverviewRender, DemoOverviewCountsOrdersAndExplainsTheLongestWaitingSession) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-demo");
    const QStringList texts = shownTexts(window);

    EXPECT_TRUE(texts.contains("Sessions")) << joined(texts).toStdString();
    EXPECT_TRUE(texts.contains("8 sessions"));
    EXPECT_TRUE(texts.contains("You're exploring demo data"));
    EXPECT_TRUE(shownItem(window, "demoBanner"));
    // While a demo runs only the demo banner shows.
    EXPECT_FALSE(shownItem(window, "notificationRequestBanner"));

    for (const char* card : {"needsAttentionCard", "workingCard", "completedTodayCard", "problemsCard"}) {
        QQuickItem* item = shownItem(window, card);
        ASSERT_TRUE(item) << card;
        EXPECT_EQ(item->property("value").toInt(), 2) << card;
    }

    // Most urgent first; ties newest first.
    EXPECT_EQ(shownNames(window, "sessionRow:"),
              (QStringList{"claudeCode|9e2d7c41-3a5b-4e8f-a1c6-7b0d5e2f8a14",   // design-system, waiting 90 s
                           "claudeCode|4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30",   // checkout-api, waiting 4 min
                           "claudeCode|2c8e5b17-f3a9-4d6c-b0e2-8a4f7c1d9e53",   // docs-site, failed
                           "claudeCode|a71c3e52-6d4f-4b2a-8e9c-0f5b1d3a7c68",   // marketing-site, working
                           "codexCLI|0199e8a2-41c7-7d35-9a6e-3f1b8c2d5e70",     // ios-app, working
                           "claudeCode|e5a94d28-1b7c-4f0e-9d3a-6c2b8e5f1a07",   // infra, stale
                           "codexCLI|0199e891-0b3f-7a42-8c5d-6e2f9a1b4c83",     // data-pipeline, completed
                           "codexCLI|0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96"}));  // billing-service, completed
    EXPECT_TRUE(texts.contains("design-system"));
    EXPECT_TRUE(texts.contains("last seen 2 min ago"));  // design-system's 90 seconds
    EXPECT_TRUE(texts.contains("PermissionRequest"));

    // The session that has waited longest is selected and explained.
    EXPECT_EQ(model().selectedSessionID(), "claudeCode|4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30");
    QQuickItem* project = shownItem(window, "detailProject");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->property("text").toString(), "checkout-api");
    QQuickItem* explanation = shownItem(window, "detailExplanation");
    ASSERT_TRUE(explanation);
    EXPECT_FALSE(explanation->property("text").toString().isEmpty());
    EXPECT_EQ(QString::fromStdString(model().explanation(*model().shownSessions().begin())).isEmpty(), false);
    EXPECT_TRUE(texts.contains("4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30"));
    EXPECT_TRUE(texts.contains("/Users/demo/Developer/checkout-api"));
    EXPECT_TRUE(texts.contains("Jan 15, 2027 at 7:33:00 AM"));  // first seen

    // Below the facts, the timeline: the session's eight events, newest first.
    QQuickItem* timeline = shownItem(window, "sessionTimeline");
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->property("count").toInt(), 8);
    QMetaObject::invokeMethod(timeline, "positionViewAtEnd");
    keepViewScreenshot(window, "overview-demo-timeline");
    const QStringList lower = shownTexts(window);
    EXPECT_TRUE(lower.contains("Event Timeline")) << joined(lower).toStdString();
    const qsizetype request = lower.indexOf("7:56:00 AM"), grep = lower.indexOf("7:54:00 AM");
    EXPECT_TRUE(request >= 0 && grep > request);
    EXPECT_TRUE(lower.contains("Attention requested \u00B7 via hook"));
    EXPECT_TRUE(lower.contains("\u2192 Needs Attention"));
    EXPECT_TRUE(lower.contains("Session started \u00B7 via hook"));
    // No history control while a demo runs.
    EXPECT_FALSE(shownItem(window, "clearSessionHistory"));
}

}  // namespace
}  // namespace harkwell
