// What the set-up, settings and welcome screens read and call on the model:
// the notification preferences one field at a time (written as given and
// saved at once), the installed editors from real files in a scratch home,
// the folders and programs the screens name, and the desktop's actions.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/DateStyles.h"
#include "app/model/Integrations.h"
#include "app/model/SetupReviewModel.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/platform/FakeDesktopActions.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::IntegrationFixture;
using testing::waitFor;
using testing::writeText;

class ScreensModelTest : public ::testing::Test, protected IntegrationFixture {
protected:
    std::shared_ptr<testing::FakeDesktopActions> actions = std::make_shared<testing::FakeDesktopActions>();
    fs::path bin = fs::path(dir.filePath("bin").toStdString());

    AppModelOptions screenOptions() {
        AppModelOptions o = options();
        o.desktopActions = actions;
        o.editorSearchPath = std::vector<std::string>{bin.string()};
        o.appProgramFolder = "/opt/harkwell/bin";
        return o;
    }
    void program(const std::string& name) const {
        writeText(bin / name, "#!/bin/sh\n");
        fs::permissions(bin / name, fs::perms::owner_all);
    }
    NotificationPreferences stored() const { return PreferenceStore(settingsFile).notificationPreferences(); }
};

TEST_F(ScreensModelTest, EachPreferenceFieldIsSavedAtOnceAndNotified) {
    AppModel model(screenOptions());
    QSignalSpy changed(&model, &AppModel::preferencesChanged);
    model.setNotificationsEnabled(false);
    model.setNotifyOnAttention(false);
    model.setNotifyOnCompletion(false);
    model.setNotifyOnFailure(false);
    model.setPlaySound(false);
    model.setDedupeInterval(120);
    model.setQuietHoursEnabled(true);
    model.setNotificationsPaused(true);
    EXPECT_EQ(changed.count(), 8);
    NotificationPreferences expected = NotificationPreferences::defaults();
    expected.enabled = expected.notifyOnAttention = expected.notifyOnCompletion = expected.notifyOnFailure = false;
    expected.playSound = false;
    expected.dedupeInterval = 120;
    expected.quietHours.enabled = true;
    expected.paused = true;
    EXPECT_EQ(model.preferences(), expected);
    EXPECT_EQ(stored(), expected);
    // The same value again notifies nobody.
    model.setPlaySound(false);
    EXPECT_EQ(changed.count(), 8);
}

TEST_F(ScreensModelTest, QuietHourMinutesAreWrittenAsPickedAndTheOtherStaysAsStored) {
    // An edited file may hold minutes outside one day; they are kept until the user picks a time.
    NotificationPreferences edited = NotificationPreferences::defaults();
    edited.quietHours.startMinute = 1500;
    edited.quietHours.endMinute = -30;
    PreferenceStore(settingsFile).save(edited);
    AppModel model(screenOptions());
    EXPECT_EQ(model.quietHoursStart(), 1500);
    model.setQuietHoursEnd(1439);
    EXPECT_EQ(model.quietHoursStart(), 1500);
    EXPECT_EQ(model.quietHoursEnd(), 1439);
    EXPECT_EQ(stored().quietHours.startMinute, 1500);
    model.setQuietHoursStart(0);
    EXPECT_EQ(stored().quietHours.startMinute, 0);
    EXPECT_EQ(stored().quietHours.endMinute, 1439);
}

TEST_F(ScreensModelTest, InstalledEditorsInTableOrderWithTheirExtension) {
    AppModel model(screenOptions());
    Integrations& integrations = model.integrations();
    integrations.refreshEditors();
    EXPECT_TRUE(integrations.editorRows().empty());
    program("codium");
    program("code");
    program("cursor");
    writeText(bin / "windsurf", "not executable");
    // Any case of the extension's folder name counts.
    fs::create_directories(fs::path(home) / ".vscode/extensions/Harkwell.Harkwell-1.2.0");
    fs::create_directories(fs::path(home) / ".cursor/extensions/harkwell.other-1.0.0");
    integrations.refreshEditors();
    const std::vector<EditorRow>& editors = integrations.editorRows();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0].name, "VS Code");
    EXPECT_TRUE(editors[0].hasExtension);
    EXPECT_EQ(editors[1].name, "Cursor");
    EXPECT_FALSE(editors[1].hasExtension);
    EXPECT_EQ(editors[1].bundleIdentifier, "com.todesktop.230313mzl4w4u92");
    EXPECT_EQ(editors[2].name, "VSCodium");

    integrations.openEditorExtensionPage(1);
    integrations.openEditorExtensionPage(3);  // no such row: nothing to start
    model.openEditorExtensionPage("com.exafunction.windsurf");  // not installed: nothing to start
    model.openEditorExtensionPage("com.example.unknown");
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"start:" + (bin / "cursor").string() + " --open-url cursor:extension/harkwell.harkwell"}));
}

TEST_F(ScreensModelTest, FoldersAndProgramsTheScreensName) {
    AppModel model(screenOptions());
    const QVariantMap paths = model.qmlSetupPaths();
    EXPECT_EQ(paths["home"].toString().toStdString(), home);
    EXPECT_EQ(paths["dataFolder"].toString().toStdString(), this->paths.home);
    EXPECT_EQ(paths["backupsFolder"].toString().toStdString(), this->paths.backupsDirectory());
    EXPECT_EQ(paths["installedHelper"].toString().toStdString(), this->paths.installedHelper());
    EXPECT_EQ(paths["appProgramFolder"], "/opt/harkwell/bin");
}

TEST_F(ScreensModelTest, DesktopActionsClipboardAndAccessibility) {
    AppModel model(screenOptions());
    EXPECT_FALSE(model.accessibilityTrusted());
    QSignalSpy trust(&model, &AppModel::accessibilityTrustedChanged);
    actions->trusted = true;
    model.refreshAccessibilityTrust();
    EXPECT_TRUE(model.accessibilityTrusted());
    EXPECT_EQ(trust.count(), 1);

    model.openNotificationSettings();
    model.openAccessibilitySettings();
    model.revealInFiles("/tmp/a folder/it's");
    model.revealInFiles("");
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"settings:notifications", "settings:accessibility",
                                                         "reveal:/tmp/a folder/it's"}));
    model.copyText("'/opt/harkwell/bin/harkwellctl' hooks plan");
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
    const QString backupMoment = DateStyles::abbreviatedDateStandardTime(dateFromUnixSeconds(1'700'000'000));
    EXPECT_FALSE(sheet.intro().contains(backupMoment));
    failNow();
    ASSERT_TRUE(sheet.footer().leading);
    EXPECT_FALSE(sheet.footer().leading->enabled);

    writeText(claudeSettings(), "{}\n");
    const ConfigBackup backup{fs::path(paths.backupsDirectory()) / "settings.json.bak", dateFromUnixSeconds(1'700'000'000)};
    writeText(backup.url, "{\"model\": \"opus\"}\n");
    integrations.beginSetup(SetupAction::restore(backup), Provider::claudeCode);
    EXPECT_TRUE(sheet.intro().contains(backupMoment)) << sheet.intro().toStdString();
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    failNow();
    ASSERT_TRUE(sheet.footer().leading);
    EXPECT_TRUE(sheet.footer().leading->enabled);
}

}  // namespace
}  // namespace harkwell
