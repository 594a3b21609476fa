// The Sessions section rendered offscreen at the fixed clock: the demo with
// its counts, order, selection and timeline; the first-session switch; the
// dark appearance; an ended Codex session; filters and search; the empty
// overview; a store that could not open or a log that cannot be written;
// test sessions; the permission banners; the split; and data that looks like
// markup.
#include <QClipboard>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/SettingChoices.h"
#include "app/model/Settings.h"
#include "app/qml/types/Appearance.h"
#include "app/shell/ViewsTestSupport.h"
#include "store/IngestionEngine.h"

namespace harkwell {
namespace {

using namespace testing;

class OverviewRender : public ::testing::Test, protected ViewsFixture {};

TEST_F(OverviewRender, DemoOverviewCountsOrdersAndExplainsTheLongestWaitingSession) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-demo", true);
    const QStringList texts = visibleTexts(window);

    EXPECT_TRUE(texts.contains("Sessions")) << joined(texts);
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
    // design-system's caption: its last event, seen 90 seconds ago, after 7.5 minutes.
    EXPECT_TRUE(texts.contains("PermissionRequest  \u00B7  last seen 2 min ago  \u00B7  7m 30s"));

    // The session that has waited longest is selected and explained.
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30");
    QQuickItem* project = shownItem(window, "detailProject");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->property("text").toString(), "checkout-api");
    QQuickItem* explanation = shownItem(window, "detailExplanation");
    ASSERT_TRUE(explanation);
    EXPECT_FALSE(explanation->property("text").toString().isEmpty());
    EXPECT_EQ(QString::fromStdString(model().sessions().explanation(*model().sessions().shownSessions().begin())).isEmpty(), false);
    EXPECT_TRUE(texts.contains("4b0f6a1e-8c2d-4f3a-9b5e-1d7c2a9e6f30"));
    EXPECT_TRUE(texts.contains("/Users/demo/Developer/checkout-api"));
    EXPECT_TRUE(texts.contains("Jan 15, 2027 at 7:33:00 AM"));  // first seen

    // Below the facts, the timeline: the session's eight events, newest first.
    QQuickItem* timeline = shownItem(window, "sessionTimeline");
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->property("count").toInt(), 8);
    const QStringList lower = scrolledToEnd(window, timeline, "overview-demo-timeline");
    EXPECT_TRUE(lower.contains("Event Timeline")) << joined(lower);
    const qsizetype request = lower.indexOf("7:56:00 AM"), grep = lower.indexOf("7:54:00 AM");
    EXPECT_TRUE(request >= 0 && grep > request);
    EXPECT_TRUE(lower.contains("Attention requested \u00B7 via hook"));
    EXPECT_TRUE(lower.contains("\u2192 Needs Attention"));
    EXPECT_TRUE(lower.contains("Session started \u00B7 via hook"));
    // No history control while a demo runs.
    EXPECT_FALSE(shownItem(window, "clearSessionHistory"));
}

TEST_F(OverviewRender, FirstSessionSwitchSelectsTheTopRow) {
    spool(event(Provider::claudeCode, "done", EventCategory::turnCompleted, "Stop", 600, "/work/finished"));
    spool(event(Provider::claudeCode, "asks", EventCategory::attentionRequested, "Notification", 120, "/work/waiting"));
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-first-session");
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|asks");  // the most urgent row
    EXPECT_EQ(shownNames(window, "sessionRow:"), (QStringList{"claudeCode|asks", "claudeCode|done"}));
    ASSERT_TRUE(shownItem(window, "detailProject"));
    EXPECT_EQ(shownItem(window, "detailProject")->property("text").toString(), "waiting");
    EXPECT_EQ(shownItem(window, "detailStatus")->property("status").toInt(), static_cast<int>(Sessions::Status::NeedsAttention));
    EXPECT_TRUE(visibleTexts(window).contains("2 sessions"));
    EXPECT_FALSE(shownItem(window, "noSessionSelected"));

    // The arrow keys move the selection through the rows, and stop at the ends.
    click(window, shownItem(window, "sessionRow:claudeCode|asks"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|done");
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|done");
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|asks");
}

TEST_F(OverviewRender, DarkAppearanceDrawsTheWholeScreenDark) {
    QQuickWindow* window = launch({"--dev-demo", "--dev-appearance", "dark"});
    ASSERT_TRUE(window);
    const QImage picture = keepViewScreenshot(window, "overview-dark");
    EXPECT_TRUE(app->appearance().dark());
    // The list, the detail and the sidebar are all dark.
    for (QPoint at : {QPoint(300, 640), QPoint(900, 640), QPoint(100, 500)})
        EXPECT_LT(QColor(picture.pixel(at)).lightnessF(), 0.3) << at.x() << "," << at.y();
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("8 sessions"));
    EXPECT_TRUE(texts.contains("checkout-api"));
}

TEST_F(OverviewRender, EndedCodexSessionShowsItsAgentEndAndTimeline) {
    const std::string id = "0199e86d-7e15-7c08-b4a9-1d3e5f7a2b96";
    AgentEvent start = event(Provider::codexCLI, id, EventCategory::sessionStarted, "SessionStart", 900, "/work/billing");
    start.detail.sessionSource = "startup";
    start.tty = "pts/3";
    AgentEvent prompt = event(Provider::codexCLI, id, EventCategory::promptSubmitted, "UserPromptSubmit", 840, "/work/billing");
    AgentEvent stop = event(Provider::codexCLI, id, EventCategory::turnCompleted, "Stop", 600, "/work/billing");
    AgentEvent end = event(Provider::codexCLI, id, EventCategory::sessionEnded, "SessionEnd", 540, "/work/billing");
    end.detail.endReason = "other";
    for (const AgentEvent& e : {start, prompt, stop, end}) spool(e);
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-ended-codex");
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Codex")) << joined(texts);       // the row's badge
    EXPECT_TRUE(texts.contains("Codex CLI"));   // the detail's agent
    EXPECT_TRUE(texts.contains("billing"));
    EXPECT_TRUE(texts.contains("pts/3"));
    EXPECT_TRUE(texts.contains("Ended (other) \u2014 turn completion and session end are tracked separately"));
    EXPECT_TRUE(texts.contains("6m"));          // observed span, in the row and the facts
    EXPECT_TRUE(texts.contains("SessionEnd"));
    EXPECT_EQ(shownItem(window, "detailStatus")->property("status").toInt(), static_cast<int>(Sessions::Status::Completed));
    QQuickItem* timeline = shownItem(window, "sessionTimeline");
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->property("count").toInt(), 4);
    const QStringList lower = scrolledToEnd(window, timeline, "overview-ended-codex-timeline");
    EXPECT_TRUE(lower.contains("Session ended \u00B7 via hook")) << joined(lower);
    EXPECT_TRUE(lower.contains("other"));  // the end reason as the event's detail
    EXPECT_TRUE(lower.contains("startup"));
    // Outside a demo, the session's history can be cleared.
    EXPECT_TRUE(shownItem(window, "clearSessionHistory"));
}

TEST_F(OverviewRender, EverySegmentOfTheStatusFilterStoresItsFilterAndAloneShowsChosen) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    const std::vector<std::pair<const char*, StatusFilter>> segments{
        {"all", StatusFilter::all},
        {"needsAttention", StatusFilter::needsAttention},
        {"working", StatusFilter::working},
        {"completed", StatusFilter::completed},
        {"problems", StatusFilter::problems},
    };
    for (const auto& [name, filter] : segments) {
        click(window, shownItem(window, QStringLiteral("segment:%1").arg(name)));
        EXPECT_EQ(model().sessions().statusFilter(), filter) << name;
        for (const auto& [other, unused] : segments)
            EXPECT_EQ(shownItem(window, QStringLiteral("segment:%1").arg(other))->property("checked").toBool(),
                      std::string_view(other) == name)
                << other << " after choosing " << name;
    }
}

TEST_F(OverviewRender, ProblemsFilterAndAFruitlessSearchKeepTheSubtitleAndTheDetail) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    click(window, shownItem(window, "segment:problems"));
    settle(150);
    keepViewScreenshot(window, "overview-problems");
    EXPECT_EQ(model().sessions().statusFilter(), StatusFilter::problems);
    EXPECT_EQ(shownNames(window, "sessionRow:"),
              (QStringList{"claudeCode|2c8e5b17-f3a9-4d6c-b0e2-8a4f7c1d9e53",     // docs-site, failed
                           "claudeCode|e5a94d28-1b7c-4f0e-9d3a-6c2b8e5f1a07"}));  // infra, stale
    QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("8 sessions"));
    // The selected session stays in the detail though the list hides it.
    EXPECT_EQ(shownItem(window, "detailProject")->property("text").toString(), "checkout-api");
    for (const char* card : {"needsAttentionCard", "workingCard", "completedTodayCard", "problemsCard"})
        EXPECT_EQ(shownItem(window, card)->property("value").toInt(), 2) << card;

    // The agent picker narrows the list to the agent picked and shows the
    // stored filter, also one set elsewhere.
    QQuickItem* providerPicker = shownItem(window, "providerFilter");
    auto* providers = qobject_cast<SettingChoices*>(providerPicker->property("choices").value<QObject*>());
    ASSERT_TRUE(providers);
    EXPECT_EQ(providerPicker->property("displayText").toString(), "All Providers");
    providers->pick(2);
    EXPECT_EQ(model().sessions().providerFilter(), Provider::codexCLI);
    settle(150);
    EXPECT_EQ(shownNames(window, "sessionRow:"), QStringList{});  // both problems are Claude Code's
    EXPECT_EQ(providerPicker->property("displayText").toString(), "Codex CLI");
    model().sessions().setProviderFilter(std::nullopt);
    EXPECT_EQ(providerPicker->property("displayText").toString(), "All Providers");

    click(window, shownItem(window, "segment:all"));
    click(window, shownItem(window, "sessionSearch"));
    typeText(window, "  NOTHING-like-this ");
    settle(150);
    keepViewScreenshot(window, "overview-search-nothing");
    EXPECT_EQ(model().sessions().searchText(), "  NOTHING-like-this ");
    texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("8 sessions")) << joined(texts);
    EXPECT_TRUE(texts.contains("No Matching Sessions"));
    EXPECT_TRUE(texts.contains("Change the filters or search to see more sessions."));
    EXPECT_FALSE(texts.contains("Explore Demo Data"));
    EXPECT_TRUE(shownNames(window, "sessionRow:").isEmpty());

    // A search matches the session identifier, trimmed and in any case.
    QQuickItem* search = shownItem(window, "sessionSearch");
    QQmlProperty::write(search, "text", "");
    typeText(window, " 0199E8A2 ");
    settle(150);
    EXPECT_EQ(shownNames(window, "sessionRow:"), QStringList{"codexCLI|0199e8a2-41c7-7d35-9a6e-3f1b8c2d5e70"});
}

TEST_F(OverviewRender, EmptyOverviewOffersIntegrationsAndTheDemo) {
    QQuickWindow* window = launch();
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-empty");
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("0 sessions"));
    EXPECT_TRUE(texts.contains("No Sessions Yet"));
    EXPECT_TRUE(texts.contains("Set up Claude Code or Codex in Integrations, and their sessions appear here as they "
                               "run. To look around first, explore the demo data."));
    EXPECT_TRUE(texts.contains("Open Integrations"));
    EXPECT_TRUE(texts.contains("Explore Demo Data"));
    EXPECT_TRUE(texts.contains("No Session Selected"));
    EXPECT_TRUE(texts.contains("Select a session to see why Harkwell shows its status."));
    for (const char* card : {"needsAttentionCard", "workingCard", "completedTodayCard", "problemsCard"})
        EXPECT_EQ(shownItem(window, card)->property("value").toInt(), 0) << card;

    QQuickItem* demo = shownControl(window, "Explore Demo Data");
    click(window, demo);
    settle(200);
    EXPECT_TRUE(model().sessions().demoActive());
    EXPECT_EQ(shownNames(window, "sessionRow:").size(), 8);
    EXPECT_EQ(shownItem(window, "detailProject")->property("text").toString(), "checkout-api");
}

// What went wrong at launch shows in the red strip above a screen that
// works as usual: a store that could not open, or a logs folder that takes
// no log (the log can't say so itself).
TEST_F(OverviewRender, AProblemAtLaunchShowsTheRedStrip) {
    struct Case {
        std::string name;
        std::function<void()> plant;
        std::function<QString()> error;
        QString expected;  // the start of the text shown
        QString screenshot;
    };
    const Case cases[] = {
        {"a store that could not open",
         // A folder where the database file belongs: SQLite cannot open it.
         [&] { QDir().mkpath(QString::fromStdString(paths.databaseFile())); },
         [&] { return QString::fromStdString(model().startupError().value_or("")); },
         "Local event store could not be opened: ", "overview-store-failed"},
        {"a logs folder that is a link",
         [&] {
             QDir().mkpath(QString::fromStdString(paths.home));
             QDir().mkpath(dir.filePath("elsewhere"));
             QFile::link(dir.filePath("elsewhere"), QString::fromStdString(paths.logsDirectory()));
         },
         [&] { return QString::fromStdString(model().logFolderError().value_or("")); },
         QString::fromStdString("Harkwell writes no log: " + paths.logsDirectory() + " is a symbolic link"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        QDir(QString::fromStdString(paths.home)).removeRecursively();
        c.plant();
        QQuickWindow* window = launch();
        ASSERT_TRUE(window);
        if (!c.screenshot.isEmpty()) keepViewScreenshot(window, c.screenshot);
        QQuickItem* strip = shownItem(window, "errorStrip");
        ASSERT_TRUE(strip);
        const QStringList texts = visibleTexts(window);
        const QString error = c.error();
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
        EXPECT_TRUE(texts.contains(error)) << joined(texts);
        // The rest of the screen works as usual.
        EXPECT_TRUE(texts.contains("0 sessions"));
        EXPECT_TRUE(texts.contains("No Sessions Yet"));
    }
}

TEST_F(OverviewRender, TestSessionsCarryTheirBadgeAndLeaveWithTheSwitch) {
    AgentEvent test = event(Provider::claudeCode, "probe", EventCategory::attentionRequested, "Notification", 60,
                            "/work/probe");
    test.origin = EventOrigin::test;
    spool(test);
    QQuickWindow* window = launch();
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-test-session");
    EXPECT_EQ(shownNames(window, "sessionRow:"), QStringList{"claudeCode|probe"});
    EXPECT_TRUE(visibleTexts(window).contains("TEST"));
    EXPECT_EQ(shownItem(window, "needsAttentionCard")->property("value").toInt(), 1);

    click(window, shownItem(window, "showTestSessions"));
    settle(150);
    keepViewScreenshot(window, "overview-test-session-hidden");
    EXPECT_FALSE(model().sessions().showTestSessions());
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("1 session"));  // the subtitle counts before the switch
    EXPECT_TRUE(texts.contains("No Matching Sessions"));
    EXPECT_FALSE(texts.contains("Open Integrations"));
    EXPECT_EQ(shownItem(window, "needsAttentionCard")->property("value").toInt(), 0);
}

TEST_F(OverviewRender, PermissionBannersAskFirstThenPointToTheSettings) {
    QQuickWindow* window = launch();
    ASSERT_TRUE(window);
    // No notification service in this run: the permission stays unknown and no banner shows.
    EXPECT_FALSE(shownItem(window, "notificationRequestBanner"));
    EXPECT_FALSE(shownItem(window, "notificationSettingsBanner"));

    model().notifications().setAuthorization(NotificationAuthorization::notDetermined);
    settle(150);
    keepViewScreenshot(window, "overview-banner-request");
    EXPECT_TRUE(shownItem(window, "notificationRequestBanner"));
    QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Get notified when an agent needs you"));
    EXPECT_TRUE(texts.contains("Enable Notifications"));

    model().notifications().setAuthorization(NotificationAuthorization::denied);
    settle(150);
    keepViewScreenshot(window, "overview-banner-settings");
    EXPECT_FALSE(shownItem(window, "notificationRequestBanner"));
    ASSERT_TRUE(shownItem(window, "notificationSettingsBanner"));
    texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("No notification service is running on this desktop. Sessions are still tracked here."));
    QQuickItem* open = shownControl(window, "Open Notification Settings");
    click(window, open);
    EXPECT_EQ(desktop->calls, std::vector<std::string>{"settings:notifications"});
    // A desktop without a settings program: nothing to open, no button.
    desktop->hasSettings = false;
    model().notifications().setAuthorization(NotificationAuthorization::notDetermined);
    model().notifications().setAuthorization(NotificationAuthorization::denied);
    settle(50);
    ASSERT_TRUE(shownItem(window, "notificationSettingsBanner"));
    EXPECT_FALSE(shownControl(window, "Open Notification Settings"));

    for (auto quiet : {NotificationAuthorization::authorized, NotificationAuthorization::provisional}) {
        model().notifications().setAuthorization(quiet);
        settle(50);
        EXPECT_FALSE(shownItem(window, "notificationRequestBanner"));
        EXPECT_FALSE(shownItem(window, "notificationSettingsBanner"));
    }
}

TEST_F(OverviewRender, SplitKeepsItsWidthWithinTheWindowAndADragStoresIt) {
    QQuickWindow* window = launch({"--dev-demo"});
    ASSERT_TRUE(window);
    QQuickItem* list = shownItem(window, "splitLeadingPane");
    ASSERT_TRUE(list);
    keepViewScreenshot(window, "split-default");
    EXPECT_EQ(shownItem(window, "rootView")->size(), QSizeF(1040, 660));
    EXPECT_EQ(list->width(), 420);

    const QSize defaultSize = window->size();
    window->resize(window->minimumSize());
    settle(200);
    keepViewScreenshot(window, "split-minimum");
    // The detail's content wraps inside its narrower pane.
    const auto right = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), 1)).right(); };
    for (const char* name : {"detailExplanation", "detailFacts"})
        EXPECT_LE(right(shownItem(window, name)), right(shownItem(window, "splitTrailingPane"))) << name;
    EXPECT_EQ(list->width(), 340);  // the detail gets less than its 360: the list keeps its minimum
    EXPECT_TRUE(shownItem(window, "splitTrailingPane")->width() < 360);
    EXPECT_TRUE(visibleTexts(window).contains("checkout-api"));
    window->resize(defaultSize);
    settle(200);
    EXPECT_EQ(list->width(), 420);  // resizing never changed the stored width

    // A drag of 50 points to the right, then far beyond the limit.
    QQuickItem* handle = shownItem(window, "splitHandle");
    ASSERT_TRUE(handle);
    const QPoint grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    for (int dx = 10; dx <= 50; dx += 10) QTest::mouseMove(window, grip + QPoint(dx, 0));
    settle(50);
    const double widest = shownItem(window, "sessionSplit")->width() - 360;  // the detail keeps its minimum
    EXPECT_LT(widest, 470);
    EXPECT_EQ(list->width(), widest);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + QPoint(50, 0));
    EXPECT_EQ(model().settings().store().string("sessionListWidth"), QString::number(widest).toStdString());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip + QPoint(50, 0));
    for (int dx = 40; dx >= -300; dx -= 20) QTest::mouseMove(window, grip + QPoint(dx, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + QPoint(-300, 0));
    settle(50);
    EXPECT_EQ(list->width(), 340);
    EXPECT_EQ(model().settings().store().string("sessionListWidth"), "340");
}

TEST_F(OverviewRender, AStoredWidthThatIsNoNumberGivesTheDefault) {
    QQuickWindow* window = launch({"--dev-demo"}, "welcomeSeen=true\nsessionListWidth=nan\n");
    ASSERT_TRUE(window);
    EXPECT_EQ(shownItem(window, "splitLeadingPane")->width(), 420);
    app.reset();
    window = launch({"--dev-demo"}, "welcomeSeen=true\nsessionListWidth=380\n");
    EXPECT_EQ(shownItem(window, "splitLeadingPane")->width(), 380);
}

// A folder name is outside text: a right-to-left override in it must not
// reorder what the list, the detail and its timeline show.
TEST_F(OverviewRender, AFolderNameCannotReorderWhatIsShown) {
    spool(event(Provider::claudeCode, "evil", EventCategory::attentionRequested, "Notification", 60,
                "/work/evil\u202Egnp.exe"));
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    const QStringList texts = visibleTexts(window);
    const std::string all = texts.join(" | ").toStdString();
    EXPECT_GE(texts.count("evilgnp.exe"), 2) << all;  // the row and the detail's title
    EXPECT_TRUE(texts.contains("/work/evilgnp.exe")) << all;
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
}

TEST_F(OverviewRender, FolderAndIdentifiersThatLookLikeMarkupShowAsTheirCharacters) {
    const QString markup = R"(<b>x</b><img src="file:///etc/hosts">)";
    AgentEvent e = event(Provider::claudeCode, markup.toStdString(), EventCategory::attentionRequested, "Notification",
                         60, "/work/" + markup.toStdString());
    e.detail.toolName = "<b>Bash</b>";
    // The spool no longer takes identifiers like these (the hook never writes
    // them), but a store written before, or by hand, may hold them.
    IngestionEngine(paths).ingest({e}, NotificationPreferences::defaults(), testNow, FixedOffsetCalendar());
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    keepViewScreenshot(window, "overview-markup");
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains(markup)) << joined(texts);            // the session ID
    EXPECT_TRUE(texts.contains("/work/" + markup));                               // the path
    EXPECT_TRUE(texts.contains(R"(hosts">)"));                                     // its last component
    // Every text on screen that holds markup is drawn as plain text, every
    // character of it: its drawn width is the width of all its characters.
    int checked = 0;
    for (QQuickItem* item : sceneItems(window)) {
        const QString text = item->property("text").toString();
        if (!item->isVisible() || !text.contains('<')) continue;
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit")) continue;
        EXPECT_EQ(item->property("textFormat").toInt(), 0) << text.toStdString();  // PlainText
        if (item->inherits("QQuickText") && item->property("elide").toInt() == 0 &&
            item->property("lineCount").toInt() == 1) {
            const QFontMetricsF metrics(item->property("font").value<QFont>());
            EXPECT_NEAR(item->property("contentWidth").toDouble(), metrics.horizontalAdvance(text), 1.0)
                << text.toStdString();
        }
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

TEST_F(OverviewRender, DetailCopiesRevealsJumpsAndClearsItsSession) {
    QTemporaryDir project;
    AgentEvent e = event(Provider::claudeCode, "here", EventCategory::attentionRequested, "Notification", 60,
                         project.path().toStdString());
    e.tty = "pts/987";
    spool(e);
    spool(event(Provider::claudeCode, "gone", EventCategory::turnCompleted, "Stop", 300, "/nonexistent/harkwell/gone"));
    QQuickWindow* window = launch({"--dev-select-first-session"});
    ASSERT_TRUE(window);
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|here");

    // The folder exists: revealing is offered, checked off the main thread.
    QQuickItem* reveal = shownItem(window, "revealButton");
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(waitFor([&] { return reveal->isEnabled(); }, 10'000));
    click(window, reveal);
    EXPECT_EQ(desktop->calls, std::vector<std::string>{"reveal:" + project.path().toStdString()});
    QQuickItem* copy = shownControl(window, "Copy Path");
    click(window, copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), project.path());

    // Show in Terminal: this session's outcome appears under the button.
    click(window, shownItem(window, "showInTerminal"));
    ASSERT_TRUE(waitFor([&] { return shownItem(window, "jumpMessage") != nullptr; }, 10'000));
    keepViewScreenshot(window, "detail-jump-message");
    const QString message = shownItem(window, "jumpMessage")->property("text").toString();
    EXPECT_EQ(message.toStdString(), model().navigation().terminalJump()->result.message());

    // Another session: its folder is gone (no reveal), and the message was not for it.
    click(window, shownItem(window, "sessionRow:claudeCode|gone"));
    settle(300);
    EXPECT_EQ(model().navigation().selectedSessionID(), "claudeCode|gone");
    EXPECT_FALSE(shownItem(window, "jumpMessage"));
    EXPECT_FALSE(shownItem(window, "revealButton")->isEnabled());
    EXPECT_FALSE(shownItem(window, "showInTerminal")->isEnabled());  // no terminal reported
    click(window, shownItem(window, "sessionRow:claudeCode|here"));
    settle(300);
    EXPECT_TRUE(shownItem(window, "jumpMessage"));  // still the latest jump

    // Clearing the session's history asks first, then the placeholder takes its place.
    QQuickItem* timeline = shownItem(window, "sessionTimeline");
    QMetaObject::invokeMethod(timeline, "positionViewAtEnd");
    settle(100);
    click(window, shownItem(window, "clearSessionHistory"));
    settle(200);
    keepViewScreenshot(window, "detail-clear-confirmation");
    QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("Clear history for this session?")) << joined(texts);
    EXPECT_TRUE(texts.contains("This deletes Harkwell's stored events for this session. It does not affect the coding agent."));
    click(window, shownItem(window, "confirmationAction"));
    ASSERT_TRUE(waitFor([&] { return model().sessions().stored().size() == 1; }));
    settle(200);
    keepViewScreenshot(window, "detail-cleared");
    EXPECT_FALSE(model().navigation().selectedSessionID());
    EXPECT_TRUE(visibleTexts(window).contains("No Session Selected"));
    EXPECT_EQ(shownNames(window, "sessionRow:"), QStringList{"claudeCode|gone"});
}

}  // namespace
}  // namespace harkwell
