// An ingestion pass on the Sessions screen rendered offscreen: the rows it
// changed are drawn anew where they now belong, new sessions appear, the
// selected session's detail and timeline follow, and nothing is rebuilt.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/shell/ViewsTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

class PassRender : public ::testing::Test, protected ViewsFixture {};

QString caption(QQuickWindow* window, const QString& storageID) {
    QQuickItem* row = shownItem(window, "sessionRow:" + storageID);
    QQuickItem* text = row ? shownItem(window, "sessionRowCaption", row) : nullptr;
    return text ? text->property("text").toString() : QString();
}

TEST_F(PassRender, APassRedrawsTheRowsItChangedAndAddsTheNewOnes) {
    spool(event(Provider::claudeCode, "shop", EventCategory::promptSubmitted, "UserPromptSubmit", 300, "/work/shop"));
    spool(event(Provider::claudeCode, "bill", EventCategory::turnCompleted, "Stop", 600, "/work/billing"));
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    ASSERT_EQ(model().navigation().selectedSessionID(), "claudeCode|shop");
    EXPECT_EQ(shownNames(window, "sessionRow:"), (QStringList{"claudeCode|shop", "claudeCode|bill"}));
    EXPECT_TRUE(caption(window, "claudeCode|shop").startsWith("UserPromptSubmit")) << caption(window, "claudeCode|shop").toStdString();
    // The selected session's events load after the window shows; the pass
    // below must find them loaded.
    EXPECT_TRUE(waitFor([&] { return shownItem(window, "sessionTimeline")->property("count").toInt() == 1; }));

    QSignalSpy resets(model().sessions().visibleModel(), &QAbstractItemModel::modelReset);
    QSignalSpy timelineResets(model().sessions().selectedEventsModel(),
                              &QAbstractItemModel::modelReset);
    // The bill session waits now, and a new one starts working.
    spool(event(Provider::claudeCode, "bill", EventCategory::attentionRequested, "PermissionRequest", 20, "/work/billing"));
    spool(event(Provider::claudeCode, "atlas", EventCategory::promptSubmitted, "UserPromptSubmit", 10, "/work/atlas"));
    spool(event(Provider::claudeCode, "shop", EventCategory::activity, "PostToolUse", 5, "/work/shop"));
    ingest(model());
    settle(150);
    keepViewScreenshot(window, "overview-after-a-pass");

    EXPECT_EQ(shownNames(window, "sessionRow:"),
              (QStringList{"claudeCode|bill", "claudeCode|shop", "claudeCode|atlas"}));
    EXPECT_TRUE(caption(window, "claudeCode|bill").startsWith("PermissionRequest")) << caption(window, "claudeCode|bill").toStdString();
    EXPECT_TRUE(caption(window, "claudeCode|shop").startsWith("PostToolUse")) << caption(window, "claudeCode|shop").toStdString();
    EXPECT_TRUE(visibleTexts(window).contains("3 sessions"));
    EXPECT_EQ(resets.count(), 0);

    // The selected session's detail and timeline, without starting afresh.
    EXPECT_EQ(shownItem(window, "detailStatus")->property("status").toInt(), static_cast<int>(Sessions::Status::Working));
    EXPECT_EQ(shownItem(window, "sessionTimeline")->property("count").toInt(), 2);
    EXPECT_EQ(timelineResets.count(), 0);

    // The detail's header grows with a longer sentence: its top stays in view.
    AgentEvent end = event(Provider::claudeCode, "shop", EventCategory::sessionEnded, "SessionEnd", 2, "/work/shop");
    end.detail.endReason = "prompt_input_exit";
    spool(end);
    ingest(model());
    settle(150);
    keepViewScreenshot(window, "overview-after-a-pass-ended");
    EXPECT_TRUE(visibleTexts(window).contains("Ended (prompt_input_exit) \u2014 turn completion and session end are tracked separately"));
    EXPECT_TRUE(visibleTexts(window, shownItem(window, "sessionDetail")).contains("shop"));
    QQuickItem* title = shownItem(window, "detailProject");
    ASSERT_TRUE(title);
    EXPECT_GE(title->mapToScene(QPointF(0, 0)).y(), shownItem(window, "sessionTimeline")->mapToScene(QPointF(0, 0)).y())
        << "the title stays below the top of the detail";
}

}  // namespace
}  // namespace harkwell
