// The Activity section rendered offscreen at the fixed clock: the demo's
// events with their diagnostic fields and the agent filter, the empty list,
// and clearing the whole history after the confirmation.
#include <QQmlProperty>

#include <gtest/gtest.h>

#include "app/model/Sessions.h"
#include "app/model/SettingChoices.h"
#include "app/shell/ViewsTestSupport.h"

namespace harkwell {
namespace {

using namespace testing;

// Mixes ViewsFixture in as a protected base, so its helpers (launch, shownItem, model, spool,
// settle...) are called unqualified inside each test.
class ActivityRender : public ::testing::Test, protected ViewsFixture {};

TEST_F(ActivityRender, DemoEventsWithTheirDiagnosticFields) {
    // ASSERT stops the test when launch gives no window, since every later step uses it.
    QQuickWindow* window = launch({"--dev-demo", "--dev-section", "activity"});
    ASSERT_TRUE(window);
    ASSERT_TRUE(shownItem(window, "activityView"));
    keepViewScreenshot(window, "activity-demo", true);
    QStringList texts = visibleTexts(window);
    // The expected count comes from the model's demo list rather than a fixed number, so the test
    // still holds if the demo data changes; the cast matches the size to the int that the list's
    // count property gives.
    const int demoEvents = static_cast<int>(model().sessions().demo()->events.size());
    EXPECT_TRUE(texts.contains(QString::number(demoEvents) + " sample events")) << joined(texts);
    EXPECT_TRUE(texts.contains("You're exploring demo data"));
    EXPECT_FALSE(shownItem(window, "clearAllHistory"));  // nothing deletes history during a demo
    QQuickItem* list = shownItem(window, "activityList");
    ASSERT_TRUE(list);
    // The list shows every demo event here because the agent picker starts at index 0, every
    // agent, as checked further down.
    EXPECT_EQ(list->property("count").toInt(), demoEvents);
    // Newest first: marketing-site's Bash run 40 seconds ago, with its date.
    EXPECT_TRUE(texts.contains("marketing-site"));
    // The newest row shows its time stamp twice, once with its day and once as a time alone, and
    // both come from the fixed clock the section renders at.
    EXPECT_TRUE(texts.contains("Jan 15, 2027 at 7:59:20 AM"));
    EXPECT_TRUE(texts.contains("7:59:20 AM"));
    EXPECT_TRUE(texts.contains("Activity \u00B7 via hook"));
    // Diagnostic fields stay hidden until the switch below is clicked, so no field line is among
    // the texts yet.
    EXPECT_FALSE(texts.contains("origin: demo"));

    click(window, shownItem(window, "showDiagnosticFields"));
    settle(200);
    keepViewScreenshot(window, "activity-demo-diagnostics");
    texts = visibleTexts(window);
    // The newest event's fields are one text item with one field per line; value(0) gives an empty
    // string when no text holds "adapterVersion: ", and the ASSERT below catches that.
    const QString fields = texts.filter("adapterVersion: ").value(0);
    ASSERT_FALSE(fields.isEmpty()) << joined(texts);
    const QStringList lines = fields.split('\n');
    // The newest event's fields, in their fixed order.
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("id: ")) << fields.toStdString();
    // mid(4) skips the four characters of "id: ", so the id itself must already be upper case.
    EXPECT_EQ(lines[0].mid(4), lines[0].mid(4).toUpper());
    EXPECT_EQ(lines[1], "sessionID: a71c3e52-6d4f-4b2a-8e9c-0f5b1d3a7c68");
    EXPECT_EQ(lines[2], "channel: hook");
    EXPECT_EQ(lines[3], "origin: demo");
    EXPECT_EQ(lines[4], "cwd: /Users/demo/Developer/marketing-site");
    EXPECT_EQ(lines[5], "toolName: Bash");
    EXPECT_TRUE(lines[6].startsWith("adapterVersion: "));
    // The effect is checked as the last line whatever the count, while the ASSERT on at least
    // seven lines guards the fixed indexes 0 to 6.
    EXPECT_EQ(lines.last(), "effect: confirmed");

    // Only Codex's events, picked from the agent picker.
    auto* choices = qobject_cast<SettingChoices*>(shownItem(window, "activityProvider")->property("choices").value<QObject*>());
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->currentIndex(), 0);  // every agent
    choices->pick(2);
    EXPECT_EQ(choices->currentIndex(), 2);
    settle(200);
    keepViewScreenshot(window, "activity-demo-codex");
    int codex = 0;
    // Each comparison adds 1 when true, so codex ends as the number of demo events from the Codex
    // agent that index 2 picks.
    for (const StoredEvent& stored : model().sessions().demo()->events) codex += stored.event.provider == Provider::codexCLI;
    EXPECT_EQ(list->property("count").toInt(), codex);
    texts = visibleTexts(window);
    EXPECT_FALSE(texts.contains("Claude"));
    // Filtering changes the list's count but not the subtitle, which still counts every demo
    // event.
    EXPECT_TRUE(texts.contains(QString::number(demoEvents) + " sample events"));  // the subtitle counts them all
}

TEST_F(ActivityRender, EmptyListSaysSoAndOffersNoClearing) {
    // Without --dev-demo the store is empty here, so the section has nothing to list.
    QQuickWindow* window = launch({"--dev-section", "activity"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "activity-empty");
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("0 stored events")) << joined(texts);
    EXPECT_TRUE(texts.contains("No Events"));
    EXPECT_TRUE(texts.contains("Events appear here as supported agents report them."));
    QQuickItem* clear = shownItem(window, "clearAllHistory");
    ASSERT_TRUE(clear);
    // The button is shown even with nothing to clear, but it is disabled.
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(ActivityRender, ClearingAllHistoryAsksThenEmptiesTheList) {
    // Two events go to the spool before launch, one in a Claude Code session and one Codex notify
    // event with origin test, so both are there when the section opens.
    AgentEvent one = event(Provider::claudeCode, "a", EventCategory::promptSubmitted, "UserPromptSubmit", 90);
    AgentEvent orphan = event(Provider::codexCLI, "", EventCategory::informational, "Notify", 30, std::nullopt);
    orphan.sessionID.reset();  // no session: listed all the same
    orphan.channel = EventChannel::notify;
    orphan.origin = EventOrigin::test;
    spool(one);
    spool(orphan);
    QQuickWindow* window = launch({"--dev-section", "activity"});
    ASSERT_TRUE(window);
    click(window, shownItem(window, "showDiagnosticFields"));
    settle(150);
    keepViewScreenshot(window, "activity-stored");
    QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("2 stored events")) << joined(texts);
    // The orphan event has no cwd and no session, so its row falls back to these texts, and its
    // origin is shown upper case.
    EXPECT_TRUE(texts.contains("Project unavailable"));
    EXPECT_TRUE(texts.contains("TEST"));
    EXPECT_TRUE(texts.contains("Informational \u00B7 via notify"));
    EXPECT_TRUE(texts.contains("No session ID"));
    // The orphan's field block is found by its origin line; fields with no value are left out
    // rather than printed empty, and its effect reads noSession.
    const QString orphanFields = texts.filter("origin: test").value(0);
    EXPECT_FALSE(orphanFields.contains("sessionID:"));
    EXPECT_FALSE(orphanFields.contains("cwd:"));
    EXPECT_TRUE(orphanFields.contains("effect: noSession"));

    QQuickItem* clear = shownItem(window, "clearAllHistory");
    // With two stored events the button is enabled; it is clicked right after, so the combined
    // ASSERT guards both the pointer and its state.
    ASSERT_TRUE(clear && clear->isEnabled());
    click(window, clear);
    settle(200);
    keepViewScreenshot(window, "activity-clear-confirmation");
    texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Clear all Harkwell history?"));
    EXPECT_TRUE(texts.contains(
        "Deletes every stored event and session snapshot. Coding agents and their configuration are not affected."));
    click(window, shownItem(window, "confirmationAction"));
    // Clearing may finish after the click returns, so waitFor polls the model until no stored
    // event is left, and a false result fails the test.
    ASSERT_TRUE(waitFor([&] { return model().sessions().storedEventCount() == 0; }));
    settle(200);
    keepViewScreenshot(window, "activity-cleared");
    texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("0 stored events"));
    EXPECT_TRUE(texts.contains("No Events"));
    // Once the list is empty the button is disabled again, as in the empty-store test.
    EXPECT_FALSE(shownItem(window, "clearAllHistory")->isEnabled());
    // The screen's own switch outlives the clearing while the screen stays.
    EXPECT_TRUE(QQmlProperty::read(shownItem(window, "activityView"), "showDiagnosticFields").toBool());
}

}  // namespace
}  // namespace harkwell
