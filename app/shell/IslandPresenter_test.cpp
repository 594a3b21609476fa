// What the Island shows and when it expands, over a real model and store.
#include "app/qml/types/IslandPresenter.h"

#include <gtest/gtest.h>

#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/shell/ShellTestSupport.h"

namespace harkwell {
namespace {

using testing::ShellFixture;
using testing::Timers;
using testing::waitFor;

class IslandPresenterTest : public ::testing::Test, protected ShellFixture {
protected:
    std::unique_ptr<AppModel> model;
    Timers flashTimers;

    void SetUp() override {
        AppModelOptions o = options();
        o.clock = clock;
        model = std::make_unique<AppModel>(std::move(o));
        ASSERT_TRUE(waitFor([&] { return model->started(); }));
    }
    std::unique_ptr<IslandPresenter> presenter(bool pinnedOpen = false) {
        return std::make_unique<IslandPresenter>(*model, IslandMetrics{false, 24, 0}, pinnedOpen,
                                                 flashTimers.factory()());
    }
    QStringList rowLabels(const IslandPresenter& p) {
        QStringList labels;
        for (const SessionRow& row : p.rows().rows()) labels << QString::fromStdString(row.session.key.sessionID);
        return labels;
    }
};

TEST_F(IslandPresenterTest, EightSessionsShowFiveRowsMostUrgentFirstAndThreeMore) {
    auto p = presenter();
    spoolAt("work-a", EventCategory::promptSubmitted, 50);
    spoolAt("work-b", EventCategory::promptSubmitted, 90);
    spoolAt("work-c", EventCategory::promptSubmitted, 70);
    spoolAt("work-d", EventCategory::promptSubmitted, 60);
    spoolAt("fail", EventCategory::turnFailed, 10);
    spoolAt("wait-new", EventCategory::attentionRequested, 20, AttentionKind::input);
    spoolAt("wait-old", EventCategory::attentionRequested, 300, AttentionKind::permission);
    spoolAt("work-e", EventCategory::promptSubmitted, 80);
    spoolAt("done", EventCategory::turnCompleted, 5);  // never listed
    ingest(*model);

    EXPECT_EQ(p->listedCount(), 8);
    EXPECT_EQ(rowLabels(*p), (QStringList{"wait-old", "wait-new", "fail", "work-b", "work-e"}));
    EXPECT_EQ(p->overflowText(), "3 more in Harkwell");
    EXPECT_EQ(p->summary(), "2 waiting");
    EXPECT_EQ(p->headline(), "2");
    EXPECT_TRUE(p->attention());
    EXPECT_EQ(p->hotKeyFooter(), "Ctrl+Alt+K next waiting agent");
    model->settings().setNextWaitingHotKey(HotKeyChoice::off);
    EXPECT_EQ(p->hotKeyFooter(), "");
}

TEST_F(IslandPresenterTest, QuietWithoutSessionsAndWorkingCountsWhenNobodyWaits) {
    auto p = presenter();
    EXPECT_EQ(p->summary(), "All quiet");
    EXPECT_EQ(p->headline(), "");
    EXPECT_EQ(p->listedCount(), 0);
    EXPECT_EQ(p->overflowText(), "");
    spoolAt("w1", EventCategory::promptSubmitted, 30);
    spoolAt("w2", EventCategory::promptSubmitted, 40);
    ingest(*model);
    EXPECT_EQ(p->summary(), "2 working");
    EXPECT_EQ(p->headline(), "2");
    EXPECT_FALSE(p->attention());
}

TEST_F(IslandPresenterTest, ARiseFlashesForFourSecondsUnlessPausedAndTheFirstValueNever) {
    spoolAt("a", EventCategory::attentionRequested, 100, AttentionKind::input);
    ingest(*model);
    auto p = presenter();
    EXPECT_FALSE(p->flashing());  // the count found at the start
    EXPECT_FALSE(p->expanded());

    spoolAt("b", EventCategory::attentionRequested, 50, AttentionKind::input);
    ingest(*model);
    EXPECT_TRUE(p->flashing());
    EXPECT_TRUE(p->expanded());
    EXPECT_TRUE(flashTimers.pending(4000));

    // A second rise restarts the four seconds: still one pending flash end.
    spoolAt("c", EventCategory::attentionRequested, 40, AttentionKind::input);
    ingest(*model);
    EXPECT_EQ(flashTimers.fire(4000), 1);
    EXPECT_FALSE(p->flashing());
    EXPECT_FALSE(p->expanded());

    // Falling and paused rises never flash.
    spoolAt("c", EventCategory::turnCompleted, 10);
    ingest(*model);
    EXPECT_FALSE(p->flashing());
    model->settings().setNotificationsPaused(true);
    spoolAt("d", EventCategory::attentionRequested, 5, AttentionKind::input);
    ingest(*model);
    EXPECT_FALSE(p->flashing());
    EXPECT_EQ(p->summary(), "3 waiting");
}

TEST_F(IslandPresenterTest, HoverAndPinnedOpenExpandWithTheirCorners) {
    auto p = presenter();
    EXPECT_EQ(p->topRadius(), 12);
    EXPECT_EQ(p->bottomRadius(), 12);
    p->setHovering(true);
    EXPECT_TRUE(p->expanded());
    EXPECT_EQ(p->topRadius(), 20);
    p->setHovering(false);
    EXPECT_FALSE(p->expanded());
    EXPECT_TRUE(presenter(true)->expanded());
}

TEST_F(IslandPresenterTest, TestSessionsAreListedThoughTheBandLeavesThemOut) {
    model->sessions().setShowTestSessions(false);
    AgentEvent e = testing::hookEvent("probe", EventCategory::attentionRequested, testing::testNow - std::chrono::seconds(5),
                                      AttentionKind::input, EventOrigin::test);
    spool(e);
    ingest(*model);
    auto p = presenter();
    EXPECT_EQ(p->listedCount(), 1);
    EXPECT_EQ(p->summary(), "All quiet");
}

}  // namespace
}  // namespace harkwell
