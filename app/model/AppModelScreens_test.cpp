// What the set-up, settings and welcome screens reach through the model's
// desktop and integrations: the installed editors from real files in a
// scratch home, the folders and programs the screens name, and the desktop's
// actions.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/DateStyles.h"
#include "app/model/Desktop.h"
#include "app/model/Integrations.h"
#include "app/model/Notifications.h"
#include "app/model/SetupReviewModel.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/platform/FakeDesktopActions.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::IntegrationFixture;
using testing::waitFor;
using testing::writeText;

// Tests the screens' model parts against a fake desktop-actions object and a scratch bin folder:
// the installed-editor rows and the programs they start, the folders the screens name, the
// desktop's settings, reveal, trust and clipboard actions, and the restore review's text. The
// fixture hands each model the same fake. Each test reads back the strings the fake records in
// calls, and flips the fake's trusted, hasSettings and revealOpens flags to steer the model. The
// editor search path holds only bin, so program() decides which editors count as installed.
class ScreensModelTest : public ::testing::Test, protected IntegrationFixture {
protected:
    // Shared with every model built from screenOptions. Its calls list records each action as a
    // string such as "start:", "settings:" or "reveal:" followed by the arguments.
    std::shared_ptr<testing::FakeDesktopActions> actions = std::make_shared<testing::FakeDesktopActions>();
    // The only folder on the editor search path, inside the fixture's scratch dir, so programs
    // elsewhere on the machine are never found.
    fs::path bin = fs::path(dir.filePath("bin").toStdString());

    AppModelOptions screenOptions() {
        AppModelOptions o = options();
        o.desktopActions = actions;
        o.editorSearchPath = std::vector<std::string>{bin.string()};
        // A fixed folder the model must report back unchanged, as FoldersAndProgramsTheScreensName
        // checks.
        o.appProgramFolder = "/opt/harkwell/bin";
        return o;
    }
    // Writes an empty program under the given name into bin, which makes the editor with that
    // executable count as installed.
    void program(const std::string& name) const { testing::writeProgram(bin / name, ""); }
};

TEST_F(ScreensModelTest, InstalledEditorsInTableOrderWithTheirExtension) {
    AppModel model(screenOptions());
    Integrations& integrations = model.integrations();
    // With bin still empty, the refresh finds no editors, so the list starts empty.
    integrations.refreshEditors();
    EXPECT_TRUE(integrations.editorRows().empty());
    program("codium");
    program("code");
    program("cursor");
    // A plain text file under an editor's executable name is not taken as its program, so that
    // editor is left out of the rows.
    writeText(bin / "windsurf", "not executable");
    // Any case of the extension's folder name counts.
    fs::create_directories(fs::path(home) / ".vscode/extensions/Harkwell.Harkwell-1.2.0");
    // A folder for a different extension under the second editor's extensions folder does not
    // count as its extension.
    fs::create_directories(fs::path(home) / ".cursor/extensions/harkwell.other-1.0.0");
    integrations.refreshEditors();
    const std::vector<EditorRow>& editors = integrations.editorRows();
    // Rows follow the editor table's order, not the order in which the programs were written.
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0].name, "VS Code");
    EXPECT_TRUE(editors[0].hasExtension);
    EXPECT_EQ(editors[1].name, "Cursor");
    EXPECT_FALSE(editors[1].hasExtension);
    EXPECT_EQ(editors[1].bundleIdentifier, "com.todesktop.230313mzl4w4u92");
    EXPECT_EQ(editors[2].name, "VSCodium");

    // Row 1 is the second editor, which is installed. Its program is started with --open-url and
    // its extension page address, and that is the only call expected below.
    integrations.openEditorExtensionPage(1);
    integrations.openEditorExtensionPage(3);  // no such row: nothing to start
    model.desktop().openEditorExtensionPage("com.exafunction.windsurf");  // not installed: nothing to start
    model.desktop().openEditorExtensionPage("com.example.unknown");
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"start:" + (bin / "cursor").string() + " --open-url cursor:extension/harkwell.harkwell"}));
}

TEST_F(ScreensModelTest, FoldersAndProgramsTheScreensName) {
    AppModel model(screenOptions());
    const Desktop& desktop = model.desktop();
    EXPECT_EQ(desktop.home(), home);
    EXPECT_EQ(model.integrations().home(), home);
    EXPECT_EQ(desktop.dataFolder(), this->paths.home);
    // Reading the folder through Qt's property system checks the dataFolder property the screens
    // bind to.
    EXPECT_EQ(desktop.property("dataFolder").toString().toStdString(), this->paths.home);
    EXPECT_EQ(model.integrations().appProgramFolder(), "/opt/harkwell/bin");
}

TEST_F(ScreensModelTest, DesktopActionsClipboardAndAccessibility) {
    AppModel model(screenOptions());
    Desktop& desktop = model.desktop();
    // The fake starts untrusted, and setUpScreens reads trust only once, when the model is built.
    EXPECT_FALSE(desktop.accessibilityTrusted());
    QSignalSpy trust(&desktop, &Desktop::accessibilityTrustedChanged);
    actions->trusted = true;
    // The fake is read again. The value moves from false to true, so the change signal fires
    // exactly once.
    desktop.refreshAccessibilityTrust();
    EXPECT_TRUE(desktop.accessibilityTrusted());
    EXPECT_EQ(trust.count(), 1);

    // Whether there is a settings program to open is announced again with
    // each reading of the permission.
    QSignalSpy canOpen(&desktop, &Desktop::canOpenNotificationSettingsChanged);
    // This asks the fake on each call, so it follows hasSettings directly.
    EXPECT_TRUE(desktop.canOpenNotificationSettings());
    actions->hasSettings = false;
    // Setting the authorization counts as a new reading of the permission, so the can-open signal
    // fires once even though only the fake's flag changed.
    model.notifications().setAuthorization(NotificationAuthorization::denied);
    EXPECT_EQ(canOpen.count(), 1);
    EXPECT_FALSE(desktop.canOpenNotificationSettings());
    actions->hasSettings = true;

    desktop.openNotificationSettings();
    desktop.openAccessibilitySettings();
    // A path with a space and a quote reaches the fake as one unchanged string.
    desktop.revealInFiles("/tmp/a folder/it's");
    // An empty path is dropped before it reaches the desktop actions, so it adds no call.
    desktop.revealInFiles("");
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"settings:notifications", "settings:accessibility",
                                                         "reveal:/tmp/a folder/it's"}));
    EXPECT_EQ(desktop.missedRevealPath(), "");
    // A reveal that nothing could show is kept, with its path, until the next one.
    QSignalSpy missed(&desktop, &Desktop::missedRevealChanged);
    // With revealOpens false, the fake reports that the reveal showed nothing.
    actions->revealOpens = false;
    desktop.revealInFiles("/work/shop");
    EXPECT_EQ(desktop.missedRevealPath(), "/work/shop");
    desktop.revealInFiles("/work/other");
    EXPECT_EQ(desktop.missedRevealPath(), "/work/other");
    actions->revealOpens = true;
    desktop.revealInFiles("/work/shop");
    EXPECT_EQ(desktop.missedRevealPath(), "");
    // Three changes: set to /work/shop, replaced by /work/other, then cleared by the reveal that
    // opened.
    EXPECT_EQ(missed.count(), 3);
    // copyText writes only when a GUI application is running, and the test reads the text back
    // from that same clipboard.
    desktop.copyText("'/opt/harkwell/bin/harkwellctl' hooks plan");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "'/opt/harkwell/bin/harkwellctl' hooks plan");
}

TEST_F(ScreensModelTest, ARestoreReviewCarriesItsBackupsMomentAndWhetherTheFileExists) {
    AppModel model(screenOptions());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    const SetupReviewModel& sheet = *integrations.review();
    // A failed review offers its settings file only when the file is there.
    auto failNow = [&] {
        SetupReview failed = *integrations.setupReview();
        failed.phase = SetupPhase::failed("broken");
        integrations.setSetupReview(failed);
    };
    integrations.beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    // The backup's moment, formatted as the intro would show it. A set-up review has no backup, so
    // its intro must not contain it.
    const QString backupMoment = DateStyles::abbreviatedDateStandardTime(dateFromUnixSeconds(1'700'000'000));
    EXPECT_FALSE(sheet.intro().contains(backupMoment));
    failNow();
    // No settings file exists yet, so the failed review's leading footer action is present but
    // disabled.
    ASSERT_TRUE(sheet.footer().leading);
    EXPECT_FALSE(sheet.footer().leading->enabled);

    // Writing the settings file before the restore review lets its failed phase offer that file.
    writeText(claudeSettings(), "{}\n");
    const ConfigBackup backup{fs::path(paths.backupsDirectory()) / "settings.json.bak", dateFromUnixSeconds(1'700'000'000)};
    writeText(backup.url, "{\"model\": \"opus\"}\n");
    integrations.beginSetup(SetupAction::restore(backup), Provider::claudeCode);
    // The intro names the backup's moment as soon as the restore begins, before the plan is ready.
    EXPECT_TRUE(sheet.intro().contains(backupMoment)) << sheet.intro().toStdString();
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    failNow();
    ASSERT_TRUE(sheet.footer().leading);
    EXPECT_TRUE(sheet.footer().leading->enabled);
}

}  // namespace
}  // namespace harkwell
