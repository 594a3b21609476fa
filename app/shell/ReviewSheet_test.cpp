// The set-up review sheet rendered offscreen over real settings files: its
// phases (loading, ready for a new file and for a repair of the hook program
// only, applying, done with a backup and a test event, failed), uninstall and
// restore, and the diff view on its own.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/model/Integrations.h"
#include "app/model/SetupReviewModel.h"
#include "app/qml/types/Appearance.h"
#include "app/qml/types/QmlFiles.h"
#include "app/shell/SetupScreensTestSupport.h"
#include "app/style/Style.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

class ReviewSheetTest : public ::testing::Test, protected ScreensFixture {
protected:
    std::unique_ptr<HarkwellApp> launchOnIntegrations() {
        auto app = launch();
        show(*app, SidebarSection::integrations);
        return app;
    }
    // The sheet's own item (in the window's overlay) while it is shown.
    static QQuickItem* sheet(QQuickWindow* window) {
        QQuickItem* up = shownItem(window, "sheetTitle");
        while (up && !up->inherits("QQuickPopupItem")) up = up->parentItem();
        return up && up->isVisible() ? up : nullptr;
    }
    static QStringList sheetTexts(QQuickWindow* window) {
        QQuickItem* root = sheet(window);
        return root ? visibleTexts(window, root) : QStringList{};
    }
    // The footer's buttons in order; disabled ones in brackets.
    static QStringList footer(QQuickWindow* window) {
        QStringList titles;
        for (QQuickItem* item : sceneItems(window)) {
            if (!item->objectName().startsWith("sheetButton-") || !item->isVisible()) continue;
            const QString text = item->property("text").toString();
            titles << (item->isEnabled() ? text : "[" + text + "]");
        }
        return titles;
    }
    static QQuickItem* footerButton(QQuickWindow* window, const QString& role) {
        return shownItem(window, "sheetButton-" + role);
    }
    // Waits for the shown review to reach the phase, then for the sheet to redraw.
    ::testing::AssertionResult reach(AppModel& model, SetupPhase::Kind phase) {
        auto result = IntegrationFixture::waitPhase(model, phase);
        settle();
        return result;
    }
};

TEST_F(ReviewSheetTest, LoadingThenReadyForAFileThatDoesNotExistYet) {
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    EXPECT_FALSE(sheet(window));

    // Loading, as the model shows it until the plan arrives.
    SetupReview loading;
    loading.id = Uuid::random();
    loading.configURL = claudeSettings();
    loading.copiesHelper = true;
    model.integrations().setSetupReview(loading);
    settle();
    keepPicture(window, "review-loading");
    EXPECT_TRUE(sheetTexts(window).contains("Preparing the preview\u2026"));
    EXPECT_EQ(footer(window), (QStringList{"Cancel", "[Set Up]"}));
    ASSERT_TRUE(clickOn(window, footerButton(window, "cancel")));
    EXPECT_FALSE(model.integrations().setupReview());

    // The button opens the review; the plan creates the file.
    ASSERT_TRUE(clickOn(window, shownItem(window, "setupAction-setUp", shownItem(window, "providerCard-claudeCode"))));
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    keepPicture(window, "review-ready-new-file", true);
    const QStringList texts = sheetTexts(window);
    EXPECT_TRUE(texts.contains("Set Up Claude Code"));
    EXPECT_TRUE(texts.contains("Harkwell adds its hook entries to Claude Code's settings so the agent reports what "
                               "it's doing. Your other settings and hooks stay as they are. Review the change, then "
                               "choose Set Up."));
    // The data folder is not under the scratch home, so its path is shown whole.
    EXPECT_TRUE(texts.contains("Copy the helper to " + QString::fromStdString(paths.installedHelper()) +
                               ", where the hooks run it."));
    EXPECT_TRUE(texts.contains("Change ~/.claude/settings.json:"));
    EXPECT_TRUE(texts.contains("The file doesn't exist yet, so Harkwell creates it."));
    EXPECT_TRUE(texts.contains("Claude Code runs hooks in interactive sessions only in folders you've trusted."));
    // Every line of the new file is added under its one hunk's "⋯" row; no
    // file header row.
    const auto added = namedItems(window, "diffLine-added");
    EXPECT_GT(added.size(), 10u);
    EXPECT_TRUE(namedItems(window, "diffLine-removed").empty());
    EXPECT_EQ(namedItems(window, "diffLine-skipped").size(), 1u);
    for (QQuickItem* line : sceneItems(window))
        EXPECT_FALSE(line->objectName().startsWith("diffLine") && line->property("text").toString().startsWith("+++"));
    EXPECT_EQ(footer(window), (QStringList{"Cancel", "Set Up"}));
}

// Turns the mouse wheel over the item's centre, as a person scrolls it.
void turnWheel(QQuickWindow* window, QQuickItem* over, int notches) {
    const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &wheel);
    settle();
}

TEST_F(ReviewSheetTest, EveryReviewShowsItsChangeFromTheTop) {
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    // The diff's own scrolling view, and where its first row (its hunk's
    // "⋯") is drawn in it.
    auto diffScroll = [&] {
        for (QQuickItem* item : namedItems(window, "diffView"))
            for (QQuickItem* inside : item->findChildren<QQuickItem*>())
                if (inside->inherits("QQuickFlickable") && inside->isVisible()) return inside;
        return static_cast<QQuickItem*>(nullptr);
    };
    auto firstLineOffset = [&] {
        QQuickItem* view = diffScroll();
        const auto lines = namedItems(window, "diffLine-skipped");
        if (!view || lines.empty()) return -1.0;
        return lines.front()->mapToItem(view, QPointF(0, 0)).y();
    };

    // The first review of a new file (longer than the block), scrolled down
    // by the wheel, then cancelled.
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    ASSERT_TRUE(diffScroll());
    ASSERT_EQ(firstLineOffset(), 0);
    turnWheel(window, diffScroll(), 4);
    ASSERT_LT(firstLineOffset(), -40) << "the wheel did not scroll the change";
    ASSERT_TRUE(clickOn(window, footerButton(window, "cancel")));

    // The next review, of the other agent and of the same one again: its change starts at its top.
    for (Provider provider : {Provider::codexCLI, Provider::claudeCode}) {
        SCOPED_TRACE(displayName(provider));
        model.integrations().beginSetup(SetupAction::setUp(), provider);
        ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
        keepPicture(window, QString("review-again-") + (provider == Provider::codexCLI ? "codex" : "claude"));
        EXPECT_EQ(firstLineOffset(), 0);
        turnWheel(window, diffScroll(), 4);
        ASSERT_TRUE(clickOn(window, footerButton(window, "cancel")));
    }

    // A review begun while another is shown replaces it, also from its top.
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    turnWheel(window, diffScroll(), 4);
    ASSERT_LT(firstLineOffset(), -40);
    model.integrations().beginSetup(SetupAction::setUp(), Provider::codexCLI);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    EXPECT_EQ(firstLineOffset(), 0);
}

TEST_F(ReviewSheetTest, ARepairOfTheHookProgramOnlyChangesNoFile) {
    writeText(claudeSettings(), HookConfigMerger::install("{}", IntegrationSetup::spec(Provider::claudeCode,
                                                                                         paths.installedHelper())));
    // An older hook program at the installed place.
    fs::create_directories(fs::path(paths.binDirectory()));
    program(paths.installedHelper());
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    ASSERT_EQ(model.integrations().helperStatus(), HelperStatus::outdated);
    ASSERT_TRUE(clickOn(window, shownItem(window, "setupAction-repair", shownItem(window, "providerCard-claudeCode"))));
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    keepPicture(window, "review-ready-helper-only");
    const QStringList texts = sheetTexts(window);
    EXPECT_TRUE(texts.contains("Repair Claude Code"));
    EXPECT_TRUE(texts.contains("~/.claude/settings.json already has the right entries. Nothing in it changes."));
    EXPECT_TRUE(texts.contains("Copy the helper to " + QString::fromStdString(paths.installedHelper()) +
                               ", where the hooks run it."));
    EXPECT_FALSE(shownItem(window, "diffView"));
    // The copy is the work: the action is enabled.
    EXPECT_EQ(footer(window), (QStringList{"Cancel", "Repair"}));
}

TEST_F(ReviewSheetTest, ApplyingThenDoneWithABackupAndATestEvent) {
    program(homePath() / ".local/bin/claude");
    writeText(claudeSettings(), "{\n  \"model\": \"opus\"\n}\n");
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    ASSERT_TRUE(clickOn(window, shownItem(window, "setupAction-setUp", shownItem(window, "providerCard-claudeCode"))));
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    EXPECT_FALSE(namedItems(window, "diffLine-removed").empty());
    EXPECT_TRUE(sheetTexts(window).contains("A copy of the current file is saved to " +
                                            QString::fromStdString(paths.backupsDirectory()) +
                                            " first, so you can restore it later."));

    // Applying, as the model shows it while the change is written.
    SetupReview applying = *model.integrations().setupReview();
    const SetupReview ready = applying;
    applying.phase = SetupPhase::applying();
    model.integrations().setSetupReview(applying);
    settle();
    keepPicture(window, "review-applying");
    EXPECT_TRUE(sheetTexts(window).contains("Applying\u2026"));
    EXPECT_EQ(footer(window), (QStringList{"[Cancel]", "[Set Up]"}));
    model.integrations().setSetupReview(ready);
    settle();

    ASSERT_TRUE(clickOn(window, footerButton(window, "apply")));
    ASSERT_TRUE(reach(model, SetupPhase::Kind::done));
    ASSERT_TRUE(IntegrationFixture::waitSettled(model));
    settle();
    keepPicture(window, "review-done");
    const auto backup = model.integrations().setupReview()->phase.outcome.backupPath;
    ASSERT_TRUE(backup);
    QStringList texts = sheetTexts(window);
    EXPECT_TRUE(texts.contains("Claude Code is set up."));
    EXPECT_TRUE(texts.contains("Backup: " + QString::fromStdString(*backup)));
    EXPECT_EQ(footer(window), (QStringList{"Done"}));
    ASSERT_TRUE(clickOn(window, shownItem(window, "showBackup")));
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"reveal:" + *backup}));

    // The test event: "Sending…" while it runs, then its result under the button.
    // The event can be received within the click's own wait, so the button is
    // read at the moment the model says the agent is being tested (the
    // sheet's bindings were connected first and have already run).
    QQuickItem* test = shownItem(window, "sendTestEvent");
    std::optional<std::pair<QString, bool>> whileSending;
    const auto watch = QObject::connect(&model.integrations(), &Integrations::testingProvidersChanged, [&] {
        if (model.integrations().testingProviders().count(Provider::claudeCode) && !whileSending)
            whileSending = std::make_pair(test->property("text").toString(), test->isEnabled());
    });
    ASSERT_TRUE(clickOn(window, test));
    ASSERT_TRUE(waitFor([&] { return model.integrations().testEventResults().contains(Provider::claudeCode); }));
    QObject::disconnect(watch);
    ASSERT_TRUE(whileSending);
    EXPECT_EQ(whileSending->first, "Sending\u2026");
    EXPECT_FALSE(whileSending->second);
    settle();
    keepPicture(window, "review-done-tested");
    EXPECT_EQ(test->property("text"), "Send Test Event");
    texts = sheetTexts(window);
    EXPECT_TRUE(texts.join("|").contains("Test event received in ")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.join("|").contains(" ms. The next Claude Code event will arrive the same way."));

    ASSERT_TRUE(clickOn(window, footerButton(window, "done")));
    EXPECT_FALSE(model.integrations().setupReview());
    settle();
    EXPECT_FALSE(sheet(window));
}

TEST_F(ReviewSheetTest, FailedThenReviewAgain) {
    writeText(claudeSettings(), "{ \"model\": ");
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::failed));
    keepPicture(window, "review-failed");
    const QStringList texts = sheetTexts(window);
    EXPECT_TRUE(texts.join("|").contains("The file is not valid JSON (")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("The settings file was not changed. Fix the problem, then choose Review Again."));
    EXPECT_EQ(footer(window), (QStringList{"Show File in Files", "Close", "Review Again"}));
    ASSERT_TRUE(clickOn(window, footerButton(window, "showFile")));
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"reveal:" + claudeSettings().string()}));

    writeText(claudeSettings(), "{}\n");
    ASSERT_TRUE(clickOn(window, footerButton(window, "reviewAgain")));
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    ASSERT_TRUE(clickOn(window, footerButton(window, "cancel")));
    EXPECT_FALSE(model.integrations().setupReview());

    // A settings file that isn't there can't be shown.
    fs::remove(claudeSettings());
    SetupReview missing;
    missing.id = Uuid::random();
    missing.configURL = claudeSettings();
    missing.phase = SetupPhase::failed("Permission denied");
    model.integrations().setSetupReview(missing);
    settle();
    EXPECT_EQ(footer(window), (QStringList{"[Show File in Files]", "Close", "Review Again"}));
    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model.integrations().setupReview());
}

TEST_F(ReviewSheetTest, UninstallIsDestructiveAndARestoreThatChangesNothingWaits) {
    writeText(claudeSettings(), HookConfigMerger::install("{}", IntegrationSetup::spec(Provider::claudeCode,
                                                                                         paths.installedHelper())));
    auto app = launchOnIntegrations();
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    model.integrations().beginSetup(SetupAction::uninstall(), Provider::claudeCode);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    keepPicture(window, "review-uninstall");
    QStringList texts = sheetTexts(window);
    EXPECT_TRUE(texts.contains("Uninstall Claude Code"));
    EXPECT_FALSE(texts.join("|").contains("trusted"));  // no after note
    QQuickItem* apply = footerButton(window, "apply");
    EXPECT_EQ(apply->property("text"), "Uninstall");
    // Its title in red while it can be pressed (as dark as it takes to read
    // on the button), dimmed like any control while it can't.
    QObject* palette = qvariant_cast<QObject*>(apply->property("palette"));
    ASSERT_TRUE(palette);
    const QColor red = qvariant_cast<QObject*>(palette->property("active"))->property("buttonText").value<QColor>();
    EXPECT_NEAR(red.hue(), style::statusColor(SessionStatus::failed, false).hue(), 2);
    EXPECT_GE(style::contrastRatio(red, app->appearance().button()), 4.5);
    EXPECT_EQ(qvariant_cast<QObject*>(palette->property("disabled"))->property("buttonText").value<QColor>(),
              app->appearance().disabledText());

    const ConfigBackup same{fs::path(paths.backupsDirectory()) / "settings.json.same", testNow - 1h};
    writeText(same.url, readText(claudeSettings()));
    model.integrations().beginSetup(SetupAction::restore(same), Provider::claudeCode);
    ASSERT_TRUE(reach(model, SetupPhase::Kind::ready));
    keepPicture(window, "review-restore-unchanged");
    texts = sheetTexts(window);
    EXPECT_TRUE(texts.contains("Restore settings.json"));
    EXPECT_TRUE(texts.contains("This puts back the copy Harkwell saved on Jan 15, 2027 at 7:00:00 AM. The current "
                               "file is backed up first, so you can undo it."));
    EXPECT_TRUE(texts.contains("~/.claude/settings.json already matches this backup. Nothing in it changes."));
    EXPECT_EQ(footer(window), (QStringList{"Cancel", "[Restore]"}));
}

// The diff view on its own, in a window of the sheet's width.
class DiffViewTest : public ReviewSheetTest {
protected:
    struct Shown {
        std::unique_ptr<QQuickWindow> window;
        QQuickItem* view = nullptr;
    };
    Shown render(HarkwellApp& app, const QString& diff) {
        Shown shown;
        shown.window = std::make_unique<QQuickWindow>();
        shown.window->resize(640, 240);
        QQmlComponent component(&app.engine(), QmlFiles::url("setup/DiffView.qml"));
        shown.view = qobject_cast<QQuickItem*>(component.create(app.engine().rootContext()));
        EXPECT_TRUE(shown.view) << component.errorString().toStdString();
        if (!shown.view) return shown;
        shown.view->setParent(shown.window.get());
        shown.view->setParentItem(shown.window->contentItem());
        shown.view->setWidth(600);
        shown.view->setX(20);
        shown.view->setY(20);
        // The lines of a review whose plan has this diff, as the sheet hands them on.
        SetupReview review;
        review.id = Uuid::random();
        review.configURL = claudeSettings();
        review.plan = ConfigChangePlan{claudeSettings(), std::nullopt, "{}\n", diff.toStdString()};
        review.phase = SetupPhase::ready();
        app.model().integrations().setSetupReview(review);
        shown.view->setProperty("lines", QVariant::fromValue(app.model().integrations().review()->diffLines()));
        shown.window->show();
        settle();
        return shown;
    }
    static std::vector<QQuickItem*> rows(QQuickWindow* window) {
        std::vector<QQuickItem*> list;
        for (QQuickItem* item : sceneItems(window))
            if (item->objectName().startsWith("diffLine-")) list.push_back(item);
        return list;
    }
};

TEST_F(DiffViewTest, AHunkAWrappedLongLineAndAnEmptyDiff) {
    auto app = launch();
    const QString longLine = "+  \"command\": \"" + QString("x").repeated(300) + "\"";
    QString diff = "--- a\n+++ a\n@@ -1,4 +1,4 @@\n {\n-  \"a\": 1,\n--- kept\n" + longLine + "\n }\n";
    Shown shown = render(*app, diff);
    ASSERT_TRUE(shown.view);
    QImage picture = shown.window->grabWindow();
    picture.save(QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/setup-screens/diff-hunk.png"));
    const auto lines = rows(shown.window.get());
    // The one hunk's header is a "⋯" row, also where the hunk starts at the
    // file's first line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]->objectName(), "diffLine-skipped");
    EXPECT_EQ(lines[0]->property("text"), "\u22EF");
    EXPECT_EQ(lines[0]->property("color").value<QColor>(), app->appearance().secondaryText());
    EXPECT_EQ(lines[1]->objectName(), "diffLine-context");
    EXPECT_EQ(lines[1]->property("text"), " {");
    EXPECT_EQ(lines[2]->objectName(), "diffLine-removed");
    // A removed line whose own text starts with "--" is kept.
    EXPECT_EQ(lines[3]->objectName(), "diffLine-removed");
    EXPECT_EQ(lines[3]->property("text"), "--- kept");
    EXPECT_EQ(lines[4]->objectName(), "diffLine-added");
    // The long added line wraps, and its band grows with it.
    EXPECT_GT(lines[4]->height(), 2.5 * lines[1]->height());
    EXPECT_EQ(lines[4]->parentItem()->height(), lines[4]->height());
    EXPECT_EQ(lines[5]->property("text"), " }");
    EXPECT_EQ(lines[6]->property("text"), " ");  // the final line feed
    // What it needs, between 120 and 200.
    EXPECT_GT(shown.view->height(), 120);
    EXPECT_LT(shown.view->height(), 200);

    // More than fits: the block stays 200 high and scrolls.
    for (int i = 0; i < 12; ++i) diff += "+  \"line\": " + QString::number(i) + "\n";
    Shown tall = render(*app, diff);
    EXPECT_EQ(tall.view->height(), 200);

    // Two hunks: a "⋯" row for each.
    Shown gaps = render(*app, "--- a\n+++ a\n@@ -4,3 +4,3 @@\n a\n-b\n+c\n@@ -20,1 +20,1 @@\n-d\n+e\n");
    const auto gapRows = rows(gaps.window.get());
    QStringList shownRows;
    for (QQuickItem* row : gapRows) shownRows << row->property("text").toString();
    EXPECT_EQ(shownRows, (QStringList{"\u22EF", " a", "-b", "+c", "\u22EF", "-d", "+e", " "}));
    EXPECT_EQ(gapRows[0]->objectName(), "diffLine-skipped");
    EXPECT_EQ(gapRows[4]->objectName(), "diffLine-skipped");

    Shown empty = render(*app, "");
    const auto blank = rows(empty.window.get());
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0]->property("text"), " ");
    EXPECT_EQ(empty.view->height(), 120);
    empty.window->grabWindow().save(QStringLiteral(HARKWELL_BINARY_DIR "/artifacts/setup-screens/diff-empty.png"));
}

}  // namespace
}  // namespace harkwell
