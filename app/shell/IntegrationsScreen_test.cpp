// The Integrations screen rendered offscreen over real settings files in a
// scratch home: before and during detection, an agent partly set up and one
// whose settings file is broken, the command-line steps, the health notes,
// the set-up actions of each need with the restore menu, and the editor card.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "app/shell/SetupScreensTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Each test builds its own app over the scratch home from ScreensFixture, so a test sees only the
// files and programs that it writes itself before launch().
class IntegrationsScreenTest : public ::testing::Test, protected ScreensFixture {
protected:
    // Finds a provider's card by the object name "providerCard-" plus the provider key, for
    // example "providerCard-codexCLI". Other lookups pass this card as their scope so they cannot
    // match an item in the other agent's card.
    QQuickItem* card(HarkwellApp& app, const char* provider) {
        return shownItem(app.mainWindow(), QString("providerCard-") + provider);
    }
    // Limits the texts to one card, so that a string both cards show, such as "Unknown" or
    // "Supported (tested)", is counted for one agent only.
    QStringList cardTexts(HarkwellApp& app, const char* provider) {
        return visibleTexts(app.mainWindow(), card(app, provider));
    }
    // Claude Code installed with Harkwell's entries for every event but Stop
    // and SessionEnd; Codex CLI's folder only, its hooks file broken.
    void writeFixture() {
        // Only Claude Code gets a program. Codex CLI gets only its folder from the hooks file
        // below, which is why its card says "Config found, executable not found".
        program(homePath() / ".local/bin/claude");
        // The spec that points at the installed helper is the one a full set-up would write.
        // Trimming a copy of it keeps the other events identical to a real install.
        const HookInstallSpec spec = IntegrationSetup::spec(Provider::claudeCode, paths.installedHelper());
        HookInstallSpec partial = spec;
        // Removing exactly Stop and SessionEnd is what makes the card report "missing Stop,
        // SessionEnd", in that order.
        std::erase_if(partial.events, [](const std::string& e) { return e == "Stop" || e == "SessionEnd"; });
        // The merge goes into a file that already holds a user key ("model"), so the screen reads
        // a file that mixes the user's settings with Harkwell's entries.
        writeText(claudeSettings(), HookConfigMerger::install("{\n  \"model\": \"opus\"\n}\n", partial));
        // The brackets do not balance, so parsing fails. This drives the Codex card's "not valid
        // JSON" error and gives it an empty actions row.
        writeText(codexHooks(), "{ \"hooks\": [ oops }\n");
    }
};

// The buttons of a card's actions row, in order; disabled ones in brackets.
QStringList actionButtons(QQuickWindow* window, QQuickItem* card) {
    QStringList titles;
    // Items are kept in the order sceneItems returns them, and the tests compare that order
    // exactly. Hidden action buttons are skipped, so a button that is present but not visible
    // never counts.
    for (QQuickItem* item : sceneItems(window)) {
        if (!item->objectName().startsWith("setupAction-") || !item->isVisible()) continue;
        bool inside = false;
        // Climbs the parent chain until it reaches the card or runs out of parents. A button
        // belongs to a card only if the card is one of its ancestors, and a null card matches
        // nothing.
        for (QQuickItem* up = item; up && !inside; up = up->parentItem()) inside = up == card;
        if (!inside) continue;
        const QString text = item->property("text").toString();
        // A disabled, highlighted "Set Up…" becomes "[Set Up…]*". An enabled plain "Uninstall…"
        // stays "Uninstall…".
        titles << (item->isEnabled() ? text : "[" + text + "]") +
                      (item->property("highlighted").toBool() ? "*" : "");
    }
    return titles;
}

// Clearing the detections and the install states puts both cards in the state they have before any
// detection pass has finished.
TEST_F(IntegrationsScreenTest, BeforeAndWhileDetecting) {
    auto app = launch();
    AppModel& model = app->model();
    // As before the first pass has finished.
    model.integrations().setDetections({});
    model.integrations().setIntegrationStates({});
    show(*app, SidebarSection::integrations);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "integrations-not-checked");
    EXPECT_EQ(shownItem(window, "screenTitle")->property("text"), "Integrations");
    for (const char* provider : {"claudeCode", "codexCLI"}) {
        const QStringList texts = cardTexts(*app, provider);
        // Streaming the joined texts prints every visible string when the check fails, which shows
        // what the card said instead.
        EXPECT_TRUE(texts.contains("Not checked")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Unknown"));
        EXPECT_TRUE(texts.contains("Last event received: never"));
        // No evidence and no hook-config row without a detection.
        EXPECT_FALSE(texts.join("|").contains("Hook config: "));
    }
    QQuickItem* refresh = shownItem(window, "refreshDetections");
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_TRUE(visibleTexts(window).contains("Refresh"));

    // While a pass is running, the toolbar button is disabled and reads "Detecting…". Each card
    // header shows the same word, which is why the count is three.
    model.integrations().setIsDetecting(true);
    settle();
    keepPicture(window, "integrations-detecting");
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(visibleTexts(window).count("Detecting\u2026"), 3);  // the button and both headers
    // Ending the pass has to enable the same button item again. The test keeps the pointer it got
    // before detection started.
    model.integrations().setIsDetecting(false);
    settle();
    EXPECT_TRUE(refresh->isEnabled());

    // The toolbar button detects again: both cards get their detection.
    const int passes = recorder->detections;
    ASSERT_TRUE(clickOn(window, refresh));
    // Waits for a new pass and for the model to settle. Without the settle condition, the cards
    // could still hold the state they had before the pass.
    ASSERT_TRUE(waitFor([&] { return recorder->detections > passes && IntegrationFixture::settled(model); }));
    settle();
    // The scratch home holds no agent programs or settings in this test, so the new pass reports
    // both agents as not detected.
    EXPECT_TRUE(cardTexts(*app, "claudeCode").contains("Not detected"));
    EXPECT_TRUE(cardTexts(*app, "codexCLI").contains("Not detected"));
}

TEST_F(IntegrationsScreenTest, APartlySetUpAgentAndABrokenSettingsFile) {
    // The files must exist before launch so that the first detection pass reads them.
    writeFixture();
    auto app = launch();
    show(*app, SidebarSection::integrations, 1040, 1500);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "integrations-fixture", true);

    const QStringList claude = cardTexts(*app, "claudeCode");
    EXPECT_TRUE(claude.contains("Claude Code"));
    EXPECT_TRUE(claude.contains("Installed"));
    // The executable row shows the full path under the scratch home, which is the program that
    // writeFixture created.
    EXPECT_TRUE(claude.contains("Executable: " + QString::fromStdString((homePath() / ".local/bin/claude").string())));
    EXPECT_TRUE(claude.contains("Hook config: " + QString::fromStdString(claudeSettings().string())));
    // The missing-events list comes straight from the two events that writeFixture removed.
    EXPECT_TRUE(claude.contains("Partially configured (missing Stop, SessionEnd)")) << claude.join(" | ").toStdString();
    // For a partial set-up, Repair is the highlighted first action and Uninstall follows it. Set
    // Up does not appear.
    EXPECT_EQ(actionButtons(window, card(*app, "claudeCode")), (QStringList{"Repair\u2026*", "Uninstall\u2026"}));
    EXPECT_TRUE(claude.contains("Event coverage"));
    // Claude Code's coverage has eight rows: six tested, one documented and one not available.
    EXPECT_EQ(claude.count("Supported (tested)"), 6);
    EXPECT_EQ(claude.count("Documented, not yet tested"), 1);
    EXPECT_EQ(claude.count("Not available"), 1);

    const QStringList codex = cardTexts(*app, "codexCLI");
    EXPECT_TRUE(codex.contains("Config found, executable not found"));
    EXPECT_TRUE(codex.contains("Config directory: " + QString::fromStdString((homePath() / ".codex").string())));
    EXPECT_TRUE(codex.contains("Unknown"));
    // The error is searched for only inside the Codex card. A lookup across the whole window could
    // find it without proving where it is drawn.
    QQuickItem* error = shownItem(window, "integrationError", card(*app, "codexCLI"));
    ASSERT_TRUE(error);
    const QStringList errorTexts = visibleTexts(window, error);
    ASSERT_EQ(errorTexts.size(), 1);
    // Only the start of the message is checked, because the parser's own detail follows inside the
    // parentheses.
    EXPECT_TRUE(errorTexts[0].startsWith("The file is not valid JSON (")) << errorTexts[0].toStdString();
    // A settings file that cannot be parsed offers no set-up actions at all, not even Uninstall.
    EXPECT_TRUE(actionButtons(window, card(*app, "codexCLI")).isEmpty());
    EXPECT_EQ(codex.count("Supported (tested)"), 6);
    EXPECT_EQ(codex.count("Not available"), 1);
    // No health note for agents that aren't ready, and the editor card comes last.
    EXPECT_FALSE(shownItem(window, "healthNote"));
    const QStringList all = visibleTexts(window);
    // The order of the card titles in the window's texts is used to check the order of the cards
    // on screen.
    EXPECT_LT(all.indexOf("Claude Code"), all.indexOf("Codex CLI"));
    EXPECT_LT(all.indexOf("Codex CLI"), all.indexOf("Editor terminals"));

    // Copy Path puts exactly the path on the clipboard.
    ASSERT_TRUE(clickOn(window, shownItem(window, "copyPath", card(*app, "claudeCode"))));
    // The clipboard is compared with the path's own string, so any extra quoting or trailing text
    // would make the check fail.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), claudeSettings().string());
}

TEST_F(IntegrationsScreenTest, CommandLineStepsNameTheInstalledProgramsAndCopyTheirCommands) {
    auto app = launch();
    show(*app, SidebarSection::integrations, 1040, 1600);
    QQuickWindow* window = app->mainWindow();
    // The steps are collapsed when the screen opens, so no command item is shown until a
    // disclosure is clicked.
    EXPECT_FALSE(shownItem(window, "command"));  // closed at first
    for (const char* provider : {"claudeCode", "codexCLI"})
        ASSERT_TRUE(clickOn(window, shownItem(window, "disclosure", card(*app, provider))));
    settle();
    keepPicture(window, "integrations-steps");

    // Keeps an item only when a shown "command" item exists under that item's parent. This drops
    // commands whose section is hidden, so the list holds what the user sees.
    auto commands = [&](const char* provider) {
        QStringList list;
        for (QQuickItem* item : namedItems(window, "command", card(*app, provider)))
            if (shownItem(window, "command", item->parentItem())) list << item->property("text").toString();
        return list;
    };
    const QStringList claude = commands("claudeCode");
    // Claude Code has four commands. The first copies the helper and the third installs the hooks
    // with --yes, and both paths are single-quoted.
    ASSERT_EQ(claude.size(), 4);
    EXPECT_EQ(claude[0].toStdString(), "'/opt/harkwell/bin/harkwellctl' helper install --from "
                         "'/opt/harkwell/libexec/harkwell/harkwell-hook'");
    EXPECT_EQ(claude[2].toStdString(), "'/opt/harkwell/bin/harkwellctl' hooks install --provider claude --config default --yes");
    const QStringList texts = cardTexts(*app, "claudeCode");
    EXPECT_TRUE(texts.contains("1. Copy the helper to its stable location (~/.local/share/Harkwell/bin), so hooks "
                               "keep working if the app moves:"));
    const QStringList codex = commands("codexCLI");
    // Codex CLI is given only the plan command. Its second step explains what happens after
    // applying with --yes.
    EXPECT_EQ(codex, (QStringList{"'/opt/harkwell/bin/harkwellctl' hooks plan --provider codex --config default"}));
    EXPECT_TRUE(cardTexts(*app, "codexCLI").join("|").contains("2. After applying with --yes, Codex skips"));

    // "Copy" puts exactly the command, quotes included, on the clipboard.
    QQuickItem* copy = nullptr;
    // Takes the first copy button in the Claude card. It is compared with claude[0], so the first
    // copy button must belong to the first command.
    for (QQuickItem* item : namedItems(window, "copyCommand", card(*app, "claudeCode"))) {
        copy = item;
        break;
    }
    ASSERT_TRUE(clickOn(window, copy));
    // The clipboard must hold the command with its single quotes, so that it can be pasted into a
    // shell as it is.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), claude[0]);
}

TEST_F(IntegrationsScreenTest, HealthNotesWhileWaitingAndOnceSilent) {
    program(homePath() / ".local/bin/claude");
    // A full install into an empty settings object, together with the installed helper below, is
    // what makes setupNeed report ready.
    writeText(claudeSettings(), HookConfigMerger::install("{}", IntegrationSetup::spec(Provider::claudeCode,
                                                                                         paths.installedHelper())));
    IntegrationSetup::installHelper(builtHookProgram, paths);
    auto app = launch();
    AppModel& model = app->model();
    ASSERT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);
    // Records the set-up time from the model's current clock, so the notes below measure the time
    // elapsed from this moment.
    model.integrations().noteSetUp(Provider::claudeCode);  // set up at 08:00
    // Two minutes after set-up is still inside the grace period, so the note says it is waiting
    // instead of reporting silence.
    model.setNow(testNow + 2min);
    show(*app, SidebarSection::integrations, 1040, 900);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "integrations-waiting");
    QStringList note = visibleTexts(window, shownItem(window, "healthNote"));
    EXPECT_EQ(note, (QStringList{"Waiting for the first event since setup at 8:00 AM. Start a Claude Code session in "
                                 "a folder you trust to confirm it."}));
    // A ready agent offers Send Test Event instead of Set Up or Repair, and neither button is
    // highlighted.
    EXPECT_EQ(actionButtons(window, card(*app, "claudeCode")), (QStringList{"Send Test Event", "Uninstall\u2026"}));

    // Past the grace period without an event: silent, with what to check.
    clock->set(testNow + 31min);
    model.setNow(testNow + 31min);
    settle();
    keepPicture(window, "integrations-silent");
    note = visibleTexts(window, shownItem(window, "healthNote"));
    EXPECT_EQ(note, (QStringList{
                        "No events since it was set up, 31 min ago.",
                        "If you've used Claude Code since:",
                        "\u2022  Interactive sessions run hooks only in folders you've trusted in Claude Code.",
                        "\u2022  A session that was already running at setup may not pick up the new hooks. Start a "
                        "new one.",
                        "\u2022  Send Test Event checks Harkwell's side. If it works, Claude Code isn't running the "
                        "hooks.",
                    }));
}

TEST_F(IntegrationsScreenTest, ActionsRowPerNeedWithTheRestoreMenuAndTestResult) {
    auto app = launch();
    AppModel& model = app->model();
    show(*app, SidebarSection::integrations, 1040, 1200);
    QQuickWindow* window = app->mainWindow();
    QQuickItem* claude = card(*app, "claudeCode");
    QQuickItem* codex = card(*app, "codexCLI");

    // Needs set-up / needs repair because the program is outdated.
    model.integrations().setIntegrationStates({{Provider::claudeCode, HookInstallState::notConfigured()},
                                {Provider::codexCLI, HookInstallState::installed()}});
    model.integrations().setHelperStatus(HelperStatus::outdated);
    std::vector<ConfigBackup> backups;
    // Thirteen backups, the i-th one i hours older than testNow. Backup 0 is therefore the newest,
    // and one more than the menu can list.
    for (int i = 0; i < 13; ++i)
        backups.push_back({fs::path(paths.backupsDirectory()) / ("hooks.json." + std::to_string(i)),
                           testNow - std::chrono::hours(i)});
    model.integrations().setBackups({{Provider::codexCLI, backups}});
    settle();
    keepPicture(window, "integrations-actions-setup-repair");
    // Claude Code has nothing installed, so it offers only a highlighted Set Up with no Uninstall.
    // It also has no backups, so it has no restore menu.
    EXPECT_EQ(actionButtons(window, claude), (QStringList{"Set Up\u2026*"}));
    EXPECT_EQ(actionButtons(window, codex), (QStringList{"Repair\u2026*", "Uninstall\u2026"}));
    EXPECT_TRUE(visibleTexts(window, codex)
                    .contains("The installed helper is from an older version of Harkwell. Repair replaces it."));
    EXPECT_FALSE(shownItem(window, "restoreMenu", claude));

    // The restore menu: the 12 newest backups, newest first; choosing one opens its review.
    ASSERT_TRUE(clickOn(window, shownItem(window, "restoreMenu", codex)));
    settle();
    QObject* menu = shownItem(window, "restoreMenu", codex)->findChild<QObject*>("restoreMenuItems");
    ASSERT_TRUE(menu);
    // The menu is capped at twelve entries, so the oldest of the thirteen backups is left out.
    EXPECT_EQ(menu->property("count").toInt(), 12);
    keepPicture(window, "integrations-restore-menu");
    QQuickItem* newest = nullptr;
    // itemAt is called through the meta-object to get the delegate at index 0, which must be the
    // newest backup, the one stamped at testNow.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, newest), Q_ARG(int, 0));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->property("text"), "Jan 15, 2027 at 8:00:00 AM");
    ASSERT_TRUE(clickOn(window, newest));
    ASSERT_TRUE(model.integrations().setupReview());
    // Choosing a backup opens a review of a restore action for exactly that backup. Nothing is
    // restored directly from the menu.
    EXPECT_EQ(model.integrations().setupReview()->action, SetupAction::restore(backups[0]));
    // Clearing the review leaves the next part of the test without a review open.
    model.integrations().setSetupReview(std::nullopt);

    // Ready: the test button, "Sending…" while running, then its result; unknown: no buttons.
    model.integrations().setIntegrationStates({{Provider::claudeCode, HookInstallState::installed()}});
    model.integrations().setHelperStatus(HelperStatus::current);
    // Marking Claude Code as testing turns its first button into a disabled "Sending…".
    model.integrations().setTestingProviders({Provider::claudeCode});
    // A failed result for Codex CLI is still shown even though its actions row has no buttons.
    model.integrations().setTestEventResults({{Provider::codexCLI, TestEventResult{false, "The helper ran, but no event reached "
                                                                           "Harkwell within 5 seconds. Check "
                                                                           "Diagnostics for the helper log."}}});
    settle();
    keepPicture(window, "integrations-actions-ready-unknown");
    EXPECT_EQ(actionButtons(window, claude), (QStringList{"[Sending\u2026]", "Uninstall\u2026"}));
    EXPECT_TRUE(actionButtons(window, codex).isEmpty());
    // With no button before it, the menu starts the row: where the row's
    // other lines start, not where the buttons that went used to end.
    QQuickItem* restore = shownItem(window, "restoreMenu", codex);
    ASSERT_TRUE(restore);
    QQuickItem* result = shownItem(window, "testEventResult", codex);
    ASSERT_TRUE(result);
    // The left edges are compared in scene coordinates. This catches a menu that is still offset
    // by the width of buttons that are no longer shown.
    EXPECT_EQ(restore->mapToScene({0, 0}).x(), result->mapToScene({0, 0}).x());
    EXPECT_TRUE(visibleTexts(window, codex).contains("The helper ran, but no event reached Harkwell within 5 seconds. "
                                                   "Check Diagnostics for the helper log."));
    // Once testing ends, the same card goes back to an enabled Send Test Event.
    model.integrations().setTestingProviders({});
    settle();
    EXPECT_EQ(actionButtons(window, claude), (QStringList{"Send Test Event", "Uninstall\u2026"}));
}

TEST_F(IntegrationsScreenTest, WithoutAHookProgramSetUpAndRepairWaitAndSayWhy) {
    auto app = launch({"harkwell"}, [&](HarkwellAppOptions& o) {
        // Pointing the bundled helper at a file that does not exist leaves nothing to install,
        // which is the condition that disables Set Up and Repair.
        o.model.bundledHelper = (homePath() / "no-such-hook").string();
    });
    show(*app, SidebarSection::integrations, 1040, 1000);
    QQuickWindow* window = app->mainWindow();
    app->model().integrations().setIntegrationStates({{Provider::claudeCode, HookInstallState::notConfigured()},
                                       {Provider::codexCLI, HookInstallState::installed()}});
    app->model().integrations().setHelperStatus(HelperStatus::current);
    settle();
    keepPicture(window, "integrations-no-helper");
    // Set Up stays highlighted while it is disabled, so the brackets and the star appear together.
    EXPECT_EQ(actionButtons(window, card(*app, "claudeCode")), (QStringList{"[Set Up\u2026]*"}));
    const QString why = "Set Up and Repair need the app built by scripts/build-app.sh, which contains the helper to install.";
    EXPECT_TRUE(cardTexts(*app, "claudeCode").contains(why));
    // Only beside Set Up and Repair.
    EXPECT_FALSE(cardTexts(*app, "codexCLI").contains(why));
}

TEST_F(IntegrationsScreenTest, EditorCardWithOneEditorInstalledAndOneMissingTheExtension) {
    auto app = launch();
    QQuickWindow* window = app->mainWindow();
    show(*app, SidebarSection::integrations, 1040, 1400);
    // Before any editor program exists, the card says that no editor was found.
    EXPECT_TRUE(visibleTexts(window).contains("No VS Code-based editor found on this computer."));

    // Two editor programs are created, but only the ~/.vscode extensions folder gets a Harkwell
    // extension. This yields one installed and one missing.
    program(editorBin / "code");
    program(editorBin / "cursor");
    fs::create_directories(homePath() / ".vscode/extensions/harkwell.harkwell-0.3.0");
    // The card reads the editors when it appears.
    show(*app, SidebarSection::overview);
    show(*app, SidebarSection::integrations, 1040, 1400);
    QQuickItem* editorCard = shownItem(window, "editorExtensionCard");
    keepPicture(window, "integrations-editors");
    const QStringList texts = visibleTexts(window, editorCard);
    EXPECT_TRUE(texts.contains("Editor terminals"));
    EXPECT_FALSE(texts.contains("No VS Code-based editor found on this computer."));
    EXPECT_LT(texts.indexOf("VS Code"), texts.indexOf("Cursor"));
    // Only one row reports the extension as installed, so the Cursor row must show its install
    // button instead.
    EXPECT_EQ(texts.count("Extension installed"), 1);
    EXPECT_TRUE(texts.contains("Install in Cursor\u2026"));
    // Both ends at the card's trailing edge: what is drawn on the VS Code
    // row ends where the Cursor row's button ends.
    QQuickItem* install = shownItem(window, "installExtension-com.todesktop.230313mzl4w4u92");
    ASSERT_TRUE(install);
    // The scene x of the button's right edge, rounded, is the edge that the VS Code row's drawing
    // should reach.
    const int buttonEnd = qRound(install->mapToScene({install->width(), 0}).x());
    QQuickItem* vsCodeRow = shownItem(window, "editorRow-com.microsoft.VSCode", editorCard);
    ASSERT_TRUE(vsCodeRow);
    const QRect row = windowRect(vsCodeRow);
    const QImage picture = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Samples the background at the middle of the row's top line and takes it as the row's empty
    // colour.
    const QRgb background = picture.pixel(row.left() + row.width() / 2, row.top());
    int drawnEnd = row.left();
    // A pixel counts as drawn when its gray or green differs from the background by more than 40.
    // For example, gray 200 on a background of 250 differs by 50 and counts. drawnEnd keeps the
    // rightmost x that counted.
    for (int y = row.top(); y < row.bottom(); ++y)
        for (int x = row.left(); x < row.right(); ++x)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(background)) > 40 ||
                qAbs(qGreen(picture.pixel(x, y)) - qGreen(background)) > 40)
                drawnEnd = std::max(drawnEnd, x);
    // Up to 6 pixels of difference are allowed to cover anti-aliasing and rounding at the edges.
    EXPECT_NEAR(drawnEnd, buttonEnd, 6) << "the label ends at " << drawnEnd << ", the button at " << buttonEnd;
    ASSERT_TRUE(clickOn(window, shownItem(window, "installExtension-com.todesktop.230313mzl4w4u92")));
    // The desktop recorder must hold exactly one start call: the Cursor program with an --open-url
    // to its extension page.
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"start:" + (editorBin / "cursor").string() +
                                                         " --open-url cursor:extension/harkwell.harkwell"}));
}

}  // namespace
}  // namespace harkwell
