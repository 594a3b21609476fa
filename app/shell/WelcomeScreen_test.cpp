// The welcome and diagnostics screens rendered offscreen: the checklist
// before detection, with one agent to set up and with everything settled,
// its one prominent button and where each leads; the diagnostics report's
// first frame, the report, and copying it.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/shell/SetupScreensTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Each test launches the app through ScreensFixture, so the desktop requests are recorded rather
// than carried out, the shortcut service accepts choices while hotKeyAccepts holds, and any QML
// warning about the app's files fails the test when the fixture is destroyed.
class WelcomeScreenTest : public ::testing::Test, protected ScreensFixture {
protected:
    // Checklist rows are named "checklistRow-" followed by a provider or "notifications". This
    // returns the first one whose ancestors are all visible, or null, which the callers' ASSERTs
    // turn into a failure.
    static QQuickItem* row(QQuickWindow* window, const QString& name) {
        return shownItem(window, "checklistRow-" + name);
    }
    // Every visible button of the screen that stands out.
    static QStringList prominent(QQuickWindow* window) {
        // Collects the text of each highlighted QQuickButton whose own chain of parents is
        // visible, in depth-first scene order. A screen with one clear next step yields exactly
        // one title.
        QStringList titles;
        for (QQuickItem* item : sceneItems(window)) {
            if (!item->inherits("QQuickButton") || !item->property("highlighted").toBool()) continue;
            if (!shownItem(window, item->objectName()) || !item->isVisible()) continue;
            bool visible = true;
            for (QQuickItem* up = item; visible && up; up = up->parentItem()) visible = up->isVisible();
            if (visible) titles << item->property("text").toString();
        }
        return titles;
    }
};

// Empty detections and states, with authorization not yet determined, are what the welcome screen
// shows as both agents still being checked. The 1000-pixel height lets the whole checklist lay out
// inside the window.
TEST_F(WelcomeScreenTest, BeforeDetectionBothAgentsAreBeingChecked) {
    auto app = launch();
    AppModel& model = app->model();
    ASSERT_EQ(model.navigation().section(), SidebarSection::welcome);  // first launch
    model.integrations().setDetections({});
    model.integrations().setIntegrationStates({});
    model.notifications().setAuthorization(NotificationAuthorization::notDetermined);
    show(*app, SidebarSection::welcome, 1040, 1000);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "welcome-before-detection");
    const QStringList texts = visibleTexts(window);
    // The title is made of several text items ("Welcome to ", "Hark", "well"), and visibleTexts
    // gives one entry per item, so each piece is looked for on its own.
    for (const char* text : {"Welcome", "Welcome to ", "Hark", "well", "Know which coding agent needs you.",
                             "Every session in one list", "An alert when needed", "Private by design",
                             "Event metadata only, never prompts or code, and it stays on this computer.",
                             "Get set up", "You can change these later in Integrations and Notifications."})
        EXPECT_TRUE(texts.contains(text)) << text;
    for (const char* provider : {"claudeCode", "codexCLI"}) {
        QQuickItem* agent = row(window, provider);
        ASSERT_TRUE(agent);
        // Passing the row as root limits the texts to that row, so "Checking…" is proven for each
        // agent separately.
        EXPECT_TRUE(visibleTexts(window, agent).contains("Checking\u2026"));
        EXPECT_TRUE(shownItem(window, "checkingIndicator", agent));
        EXPECT_FALSE(shownItem(window, "checklistAction", agent));
    }
    // Nobody can be the next step but the notifications.
    EXPECT_EQ(prominent(window), (QStringList{"Enable Notifications"}));
    // clickOn fails when the button is missing, hidden or disabled, so this also proves the button
    // can be clicked.
    ASSERT_TRUE(clickOn(window, shownItem(window, "notificationAction")));
    // Without a notification service nothing changes.
    EXPECT_EQ(model.notifications().authorization(), NotificationAuthorization::notDetermined);
}

// A claude program in ~/.local/bin makes Claude Code found. A hooks.json that is not valid JSON
// makes Codex a problem row. A denied authorization gives the notifications row its "no service"
// text and action.
TEST_F(WelcomeScreenTest, OneAgentToSetUpLeadsThroughItsReview) {
    program(homePath() / ".local/bin/claude");
    fs::create_directories(homePath() / ".codex");
    writeText(codexHooks(), "{ broken");
    auto app = launch();
    AppModel& model = app->model();
    model.notifications().setAuthorization(NotificationAuthorization::denied);
    show(*app, SidebarSection::welcome, 1040, 1000);
    QQuickWindow* window = app->mainWindow();
    // With readme set, a cropped copy at three quarters of the width also goes to
    // $HARKWELL_SCREENSHOTS_DIR.
    keepPicture(window, "welcome-one-to-set-up", true);

    QQuickItem* claude = row(window, "claudeCode");
    QStringList texts = visibleTexts(window, claude);
    // Comparing whole lists also checks the order, which is depth-first scene order.
    EXPECT_EQ(texts, (QStringList{"Claude Code",
                                  "Found on this computer. Set Up shows the exact change to its settings before "
                                  "saving it.",
                                  "Reports permission requests, finished turns, failures and session end.",
                                  "Set Up\u2026"}));
    // A settings file that can't be read: a problem, with the way to the details.
    QQuickItem* codex = row(window, "codexCLI");
    EXPECT_EQ(visibleTexts(window, codex),
              (QStringList{"Codex CLI", "Its settings file can't be read safely, so Harkwell won't change it.",
                           "Show Details"}));
    // The status icon is matched by the symbol name the row gives it.
    EXPECT_EQ(shownItem(window, "statusIcon", codex)->property("name"), "exclamationmark.triangle.fill");
    EXPECT_EQ(visibleTexts(window, row(window, "notifications")),
              (QStringList{"Notifications",
                           "No notification service is running on this desktop. Sessions are still tracked here.",
                           "Open Notification Settings"}));
    // Only the first unfinished step is highlighted: Set Up, even though Codex has a problem and
    // the notifications still need attention.
    EXPECT_EQ(prominent(window), (QStringList{"Set Up\u2026"}));

    // Set Up opens the review; applying it moves the row on.
    ASSERT_TRUE(clickOn(window, shownItem(window, "checklistAction", claude)));
    // Apply is clicked only once the review has reached its ready phase. Waiting for done, and
    // then for the model to settle, makes sure the row is read after the new detection rather than
    // before it.
    ASSERT_TRUE(IntegrationFixture::waitPhase(model, SetupPhase::Kind::ready));
    settle();
    ASSERT_TRUE(clickOn(window, shownItem(window, "sheetButton-apply")));
    ASSERT_TRUE(IntegrationFixture::waitPhase(model, SetupPhase::Kind::done));
    ASSERT_TRUE(clickOn(window, shownItem(window, "sheetButton-done")));
    ASSERT_TRUE(IntegrationFixture::waitSettled(model));
    settle();
    // Index 1 is the row's status line, which comes after the agent's name.
    EXPECT_EQ(visibleTexts(window, row(window, "claudeCode"))[1],
              "Set up. Start a Claude Code session in a folder you trust to confirm it.");
    // Now the notifications are next.
    EXPECT_EQ(prominent(window), (QStringList{"Open Notification Settings"}));
    ASSERT_TRUE(clickOn(window, shownItem(window, "notificationAction")));
    // The fake desktop records the request to open notification settings rather than opening them.
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"settings:notifications"}));

    // "Show Details" leads to the integrations, and the welcome is seen.
    ASSERT_TRUE(clickOn(window, shownItem(window, "showDetails", row(window, "codexCLI"))));
    EXPECT_EQ(model.navigation().section(), SidebarSection::integrations);
    // The default of false means a missing key fails this check, so the flag must really have been
    // stored.
    EXPECT_TRUE(model.settings().store().boolean(SettingsKey::welcomeSeen, false));
}

// The Claude settings already hold the merged hook spec for the installed helper, and the helper
// is installed. An event 300 seconds before the fixed clock makes Claude Code "Ready".
TEST_F(WelcomeScreenTest, EverythingSettledMakesContinueTheStep) {
    program(homePath() / ".local/bin/claude");
    writeText(claudeSettings(),
              HookConfigMerger::install("{}", IntegrationSetup::spec(Provider::claudeCode, paths.installedHelper())));
    IntegrationSetup::installHelper(builtHookProgram, paths);
    spoolAt("live", EventCategory::promptSubmitted, 300);
    auto app = launch();
    AppModel& model = app->model();
    ingest(model);
    // Detected again once the live event is stored, as the next launch would.
    const int passes = recorder->detections;
    model.integrations().refreshDetections();
    ASSERT_TRUE(waitFor([&] { return recorder->detections > passes && IntegrationFixture::settled(model); }));
    model.notifications().setAuthorization(NotificationAuthorization::authorized);
    show(*app, SidebarSection::welcome, 1040, 1000);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "welcome-settled");
    // The clock is fixed at testNow, so 300 s before it reads as "5 min ago".
    EXPECT_EQ(visibleTexts(window, row(window, "claudeCode"))[1], "Ready. Last event 5 min ago.");
    EXPECT_EQ(visibleTexts(window, row(window, "codexCLI")), (QStringList{"Codex CLI", "Not found on this computer."}));
    EXPECT_EQ(shownItem(window, "statusIcon", row(window, "codexCLI"))->property("name"), "minus.circle");
    EXPECT_EQ(visibleTexts(window, row(window, "notifications")),
              (QStringList{"Notifications", "On. Banners name the agent and the project, never your prompt."}));
    EXPECT_EQ(prominent(window), (QStringList{"Continue"}));

    // Still checking the permission: nothing to do but continue.
    model.notifications().setAuthorization(NotificationAuthorization::unknown);
    settle();
    EXPECT_TRUE(visibleTexts(window, row(window, "notifications")).contains("Checking\u2026"));
    EXPECT_EQ(prominent(window), (QStringList{"Continue"}));

    // Leaving through the screen's own buttons replaces the screen without a
    // QML warning (such as a binding loop in the root's screen loader).
    ASSERT_TRUE(clickOn(window, shownItem(window, "continue")));
    EXPECT_EQ(model.navigation().section(), SidebarSection::overview);
    settle();
    EXPECT_TRUE(shownItem(window, "overviewView"));
    model.navigation().setSection(SidebarSection::welcome);
    settle();
    ASSERT_TRUE(clickOn(window, shownItem(window, "exploreDemo")));
    EXPECT_TRUE(model.sessions().demoActive());
    EXPECT_EQ(model.navigation().section(), SidebarSection::overview);
    settle();
    EXPECT_TRUE(shownItem(window, "overviewView"));
    EXPECT_TRUE(qmlWarnings.warnings().isEmpty()) << qmlWarnings.joined();
}

// bundledHelper points at a file that does not exist, so Set Up stays the highlighted step but is
// disabled, with a tooltip saying why.
TEST_F(WelcomeScreenTest, WithoutAHookProgramTheNextStepWaitsDisabled) {
    fs::create_directories(homePath() / ".claude");
    auto app = launch({"harkwell"}, [&](HarkwellAppOptions& o) {
        o.model.bundledHelper = (homePath() / "no-such-hook").string();
    });
    show(*app, SidebarSection::welcome, 1040, 1000);
    QQuickWindow* window = app->mainWindow();
    QQuickItem* setUp = shownItem(window, "checklistAction", row(window, "claudeCode"));
    ASSERT_TRUE(setUp);
    EXPECT_TRUE(setUp->property("highlighted").toBool());
    EXPECT_FALSE(setUp->isEnabled());
    QString toolTip;
    // The tooltip's text is held by the button's attached ToolTip object, which is found among its
    // children by class name.
    for (QObject* child : setUp->children())
        if (QByteArray(child->metaObject()->className()).contains("ToolTipAttached")) toolTip = child->property("text").toString();
    EXPECT_EQ(toolTip, "Needs the app built by scripts/build-app.sh, which contains the helper to install.");
}

class DiagnosticsScreenTest : public ::testing::Test, protected ScreensFixture {};

// The section is set without settle(), so the first check sees the frame before the report has
// been built.
TEST_F(DiagnosticsScreenTest, LoadingFirstThenTheReportWhichCopiesAndStaysASnapshot) {
    auto app = launch();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    window->resize(1040, 660);
    // The first frame, before the report has been built.
    model.navigation().setSection(SidebarSection::diagnostics);
    QQuickItem* report = shownItem(window, "diagnosticsReport");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->property("text"), "Loading\u2026");
    EXPECT_FALSE(shownItem(window, "copyDiagnostics")->isEnabled());
    keepPicture(window, "diagnostics-loading");

    // The report is built after that first frame, so the test waits for its text to change.
    ASSERT_TRUE(waitFor([&] { return report->property("text") != "Loading\u2026"; }));
    settle();
    keepPicture(window, "diagnostics-report", true);
    const QString text = report->property("text").toString();
    EXPECT_TRUE(text.startsWith("Harkwell diagnostics (sanitized)")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("Linux")) << text.toStdString();
    EXPECT_TRUE(visibleTexts(window).contains(
        "Sanitized diagnostics contain versions, counts, and states only \u2014 no event payloads, prompts, or tokens."));
    QQuickItem* copy = shownItem(window, "copyDiagnostics");
    EXPECT_TRUE(copy->isEnabled());
    // The clipboard is first set to other text, so the equality afterwards proves that Copy wrote
    // the report.
    QGuiApplication::clipboard()->setText("something else");
    ASSERT_TRUE(clickOn(window, copy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // A snapshot: new events change it only on Refresh.
    spoolAt("s1", EventCategory::promptSubmitted, 10);
    ingest(model);
    settle();
    EXPECT_EQ(report->property("text").toString(), text);
    ASSERT_TRUE(clickOn(window, shownItem(window, "refreshDiagnostics")));
    EXPECT_NE(report->property("text").toString(), text);
}

}  // namespace
}  // namespace harkwell
