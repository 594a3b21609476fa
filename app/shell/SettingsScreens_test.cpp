// The Notifications and Settings & Privacy screens rendered offscreen: the
// permission rows of each authorization, quiet hours, the controls writing
// only what the user picks, the defaults of a first launch, the shortcut
// warning, and clearing history after the confirmation.
#include <gtest/gtest.h>

#include "app/model/Desktop.h"
#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/shell/SetupScreensTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Adds lookups over the rendered scene to ScreensFixture: the text a combo box shows, the visible
// switch under a labelled row, and the notification preferences read back from the settings file
// rather than from the model.
class SettingsScreensTest : public ::testing::Test, protected ScreensFixture {
protected:
    // displayText is what the picker shows; when the stored value matches no row it comes back
    // empty, as the reminder check below expects.
    static QString comboText(QQuickItem* combo) { return combo->property("displayText").toString(); }
    static bool switchOf(QQuickWindow* window, const QString& label) {
        // Dereferences the result of switchItem, so the labelled row has to be on screen.
        return switchItem(window, label)->property("checked").toBool();
    }
    // The switch of the row labelled `label`.
    static QQuickItem* switchItem(QQuickWindow* window, const QString& label) {
        // Only visible items named "switch" count, so a hidden screen's switch under the same
        // label is passed over; the label is read from the switch's direct parent, and the first
        // match in scene order wins.
        for (QQuickItem* item : sceneItems(window)) {
            if (item->objectName() != "switch" || !item->isVisible()) continue;
            QQuickItem* row = item->parentItem();
            if (row && row->property("label").toString() == label) return item;
        }
        // nullptr when no visible row carries that label.
        return nullptr;
    }
    // Opens a fresh PreferenceStore on settingsFile at each call, so a check sees what was written
    // to the file, not only what the model holds.
    NotificationPreferences stored() const { return PreferenceStore(settingsFile).notificationPreferences(); }
};

TEST_F(SettingsScreensTest, NotificationPermissionRowsForEachAuthorization) {
    auto app = launch();
    AppModel& model = app->model();
    show(*app, SidebarSection::notifications, 1040, 1300);
    QQuickWindow* window = app->mainWindow();
    struct Case {
        NotificationAuthorization authorization;
        const char* label;
        const char* explanation;
        const char* button;
    };
    // A row with a null button expects neither a permission button nor an explanation; only rows
    // that have a button check their explanation text.
    const Case cases[] = {
        {NotificationAuthorization::unknown, "Checking\u2026", nullptr, nullptr},
        {NotificationAuthorization::notDetermined, "Not requested yet",
         "Harkwell asks the desktop for permission only when you choose to. Notifications show the provider and "
         "project name, never prompt text.",
         "Enable Notifications"},
        {NotificationAuthorization::denied, "No notification service running",
         "No notification service is running on this desktop. Events are still recorded.",
         "Open Notification Settings"},
        {NotificationAuthorization::authorized, "Allowed", nullptr, nullptr},
        {NotificationAuthorization::provisional, "Allowed quietly", nullptr, nullptr},
    };
    // Each authorization is set on the model and the screen settled before anything is read, so
    // the texts belong to that case and not to the one before.
    for (const Case& c : cases) {
        model.notifications().setAuthorization(c.authorization);
        settle();
        keepPicture(window, QString("notifications-") + QString::fromUtf8(rawValue(c.authorization).data()),
                    c.authorization == NotificationAuthorization::authorized);
        // Texts are collected under permissionSection only; in the buttonless cases that gives
        // exactly four, so any extra line there fails the count.
        const QStringList texts = visibleTexts(window, shownItem(window, "permissionSection"));
        EXPECT_TRUE(texts.contains("Desktop notifications")) << rawValue(c.authorization);
        EXPECT_TRUE(texts.contains(c.label)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Send Test Notification"));
        QQuickItem* button = shownItem(window, "permissionButton");
        if (c.button) {
            EXPECT_TRUE(texts.contains(c.explanation)) << rawValue(c.authorization);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->property("text"), c.button);
        } else {
            EXPECT_FALSE(button) << rawValue(c.authorization);
            // Exactly the permission row and the test row.
            EXPECT_EQ(texts.size(), 4) << texts.join(" | ").toStdString();  // header, label, value, button
        }
    }
    // Not asked yet: the button asks for permission and opens no settings.
    model.notifications().setAuthorization(NotificationAuthorization::notDetermined);
    settle();
    ASSERT_TRUE(clickOn(window, shownItem(window, "permissionButton")));
    settle();
    // The streamed front() is only evaluated when the check fails, that is when calls is not
    // empty, so it never reads an empty vector.
    EXPECT_TRUE(desktop->calls.empty()) << desktop->calls.front();
    // Denied: the button runs the desktop's notification settings.
    model.notifications().setAuthorization(NotificationAuthorization::denied);
    settle();
    ASSERT_TRUE(clickOn(window, shownItem(window, "permissionButton")));
    // calls was empty before this click, so equality with one entry shows that the denied button
    // opened the notification settings and nothing else was recorded.
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"settings:notifications"}));
    // Without a settings program there is nothing to open: no button, the
    // same explanation.
    desktop->hasSettings = false;
    // Passing through notDetermined means the screen sees the authorization change to denied after
    // hasSettings was turned off, rather than denied being set a second time.
    model.notifications().setAuthorization(NotificationAuthorization::notDetermined);
    model.notifications().setAuthorization(NotificationAuthorization::denied);
    settle(50);
    EXPECT_FALSE(shownItem(window, "permissionButton"));
    EXPECT_TRUE(visibleTexts(window, shownItem(window, "permissionSection"))
                    .contains("No notification service is running on this desktop. Events are still recorded."));
    // Restored before the accessibility click so that "settings:accessibility" can be recorded.
    desktop->hasSettings = true;
    // Window access is not granted offscreen: "Allow…" opens the desktop's accessibility settings.
    ASSERT_TRUE(clickOn(window, shownItem(window, "allowAccessibility")));
    // back() is used because the earlier notification call is still in calls.
    EXPECT_EQ(desktop->calls.back(), "settings:accessibility");
    desktop->trusted = true;
    // Setting trusted alone is not seen by the model; refreshAccessibilityTrust reads it again,
    // after which the "Allow…" button goes away.
    model.desktop().refreshAccessibilityTrust();
    settle();
    EXPECT_FALSE(shownItem(window, "allowAccessibility"));
    EXPECT_TRUE(visibleTexts(window).contains("Allowed"));
}

TEST_F(SettingsScreensTest, TestNotificationResultShowsBesideTheButton) {
    auto app = launch();
    show(*app, SidebarSection::notifications, 1040, 1300);
    QQuickWindow* window = app->mainWindow();
    // No result label is shown before a test notification has been sent.
    EXPECT_FALSE(shownItem(window, "testNotificationResult"));
    // Without a notification service the permission stays unknown.
    ASSERT_TRUE(clickOn(window, shownItem(window, "sendTestNotification")));
    // The result text is set on the model directly, so the check covers the label showing whatever
    // lastResult holds.
    app->model().notifications().setLastResult("Not shown: Harkwell is still checking for a notification service.");
    settle();
    EXPECT_EQ(shownItem(window, "testNotificationResult")->property("text"),
              "Not shown: Harkwell is still checking for a notification service.");
}

TEST_F(SettingsScreensTest, QuietHoursAndControlsThatWriteOnlyWhatTheUserPicks) {
    NotificationPreferences preferences = NotificationPreferences::defaults();
    // 1320 minutes is 22:00 and 480 is 08:00, which the hour spinners below show as 22 and 8.
    preferences.quietHours = QuietHours(true, 1320, 480);
    // 7 is not one of the reminder picker's rows, so it tests a stored value that matches no
    // choice.
    writeSettings("reminderMinutes=7\n");
    PreferenceStore(settingsFile).save(preferences);
    auto app = launch();
    AppModel& model = app->model();
    show(*app, SidebarSection::notifications, 1040, 1400);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "notifications-quiet-hours");

    // A stored 7 is no choice: nothing is selected, and it stays 7.
    QQuickItem* reminders = shownItem(window, "reminderPicker");
    ASSERT_TRUE(reminders);
    // No row is selected and the picker shows nothing, yet the model and the file keep 7.
    EXPECT_EQ(reminders->property("currentIndex"), -1);
    EXPECT_EQ(comboText(reminders), "");
    EXPECT_EQ(model.settings().reminderMinutes(), 7);
    EXPECT_EQ(PreferenceStore(settingsFile).integer(SettingsKey::reminderMinutes, 10), 7);
    // The user's pick is written.
    QMetaObject::invokeMethod(reminders, "activated", Q_ARG(int, 0));
    EXPECT_EQ(model.settings().reminderMinutes(), 0);
    settle();
    EXPECT_EQ(comboText(reminders), "Off");

    // Quiet hours show their stored times of day, directly.
    QQuickItem* from = shownItem(window, "quietHoursFrom");
    QQuickItem* until = shownItem(window, "quietHoursUntil");
    ASSERT_TRUE(from && until);
    EXPECT_EQ(shownItem(window, "hours", from)->property("value"), 22);
    EXPECT_EQ(shownItem(window, "minutes", from)->property("value"), 0);
    EXPECT_EQ(shownItem(window, "hours", until)->property("value"), 8);
    const QStringList texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains("From") && texts.contains("Until"));
    // "30 s" is the repeat interval; one step up below gives 40.
    EXPECT_TRUE(texts.contains("30 s"));
    // Picking 23:30 in "From" stores 1410 and leaves "Until" as it was.
    QQuickItem* hours = shownItem(window, "hours", from);
    // Setting value alone is no user pick; valueModified is what makes the control write.
    hours->setProperty("value", 23);
    QMetaObject::invokeMethod(hours, "valueModified");
    QQuickItem* minutes = shownItem(window, "minutes", from);
    minutes->setProperty("value", 30);
    QMetaObject::invokeMethod(minutes, "valueModified");
    // 23 × 60 + 30 = 1410; endMinute stays at 480 because only "From" was edited.
    EXPECT_EQ(stored().quietHours.startMinute, 1410);
    EXPECT_EQ(stored().quietHours.endMinute, 480);
    // Stepping past midnight's hour wraps within the day: 00:30.
    QMetaObject::invokeMethod(hours, "increase");
    QMetaObject::invokeMethod(hours, "valueModified");
    EXPECT_EQ(stored().quietHours.startMinute, 30);

    // Turning quiet hours off hides the times and keeps them.
    ASSERT_TRUE(clickOn(window, shownItem(window, "switch", shownItem(window, "quietHoursSwitch"))));
    EXPECT_FALSE(model.settings().quietHoursEnabled());
    settle();
    EXPECT_FALSE(shownItem(window, "quietHoursFrom"));
    // The start time is still 30 in the file after quiet hours are turned off.
    EXPECT_EQ(stored().quietHours.startMinute, 30);

    // The repeat stepper moves in steps of 10 within 10...600.
    QQuickItem* stepper = shownItem(window, "dedupeStepper");
    ASSERT_TRUE(clickOn(window, shownItem(window, "stepUp", stepper)));
    EXPECT_EQ(model.settings().dedupeInterval(), 40);
    // 10 is the lower end of the range, so the step-down button is disabled there.
    model.settings().setDedupeInterval(10);
    settle();
    EXPECT_FALSE(shownItem(window, "stepDown", stepper)->isEnabled());
    EXPECT_TRUE(visibleTexts(window, stepper).contains("10 s"));

    // A switch writes the user's toggle and keeps following the model.
    QQuickItem* sound = switchItem(window, "Play sound");
    ASSERT_TRUE(sound);
    // "Play sound" starts on, so this one click turns it off in both the model and the file.
    ASSERT_TRUE(clickOn(window, sound));
    EXPECT_FALSE(model.settings().playSound());
    EXPECT_FALSE(stored().playSound);
    // The change made on the model shows on the switch again, so clicking it did not cut the
    // switch loose from the model.
    model.settings().setPlaySound(true);
    settle();
    EXPECT_TRUE(sound->property("checked").toBool());
}

TEST_F(SettingsScreensTest, GeneralSettingsAtFirstLaunch) {
    auto app = launch();
    show(*app, SidebarSection::settings, 1040, 1500);
    QQuickWindow* window = app->mainWindow();
    keepPicture(window, "settings-first-launch", true);
    EXPECT_EQ(shownItem(window, "screenTitle")->property("text"), "Settings & Privacy");
    const QStringList texts = visibleTexts(window);
    for (const char* header : {"Updates", "Appearance", "Keyboard Shortcut", "Status", "History", "Privacy"})
        EXPECT_TRUE(texts.contains(header)) << header;
    // The order in visibleTexts follows the order on screen, so Updates comes before Appearance
    // and History before Privacy.
    EXPECT_LT(texts.indexOf("Updates"), texts.indexOf("Appearance"));
    EXPECT_LT(texts.indexOf("History"), texts.indexOf("Privacy"));
    EXPECT_TRUE(texts.contains("This build doesn't update itself."));
    EXPECT_FALSE(shownItem(window, "checkForUpdates")->isEnabled());
    EXPECT_TRUE(shownItem(window, "theme-auto")->property("checked").toBool());
    EXPECT_FALSE(shownItem(window, "theme-dark")->property("checked").toBool());
    QQuickItem* island = shownItem(window, "switch", shownItem(window, "islandSwitch"));
    QQuickItem* tray = shownItem(window, "switch", shownItem(window, "trayItemSwitch"));
    EXPECT_FALSE(island->property("checked").toBool());
    EXPECT_TRUE(tray->property("checked").toBool());
    // The tray switch stays checked and locked while the Island is off.
    EXPECT_FALSE(tray->isEnabled());
    EXPECT_EQ(comboText(shownItem(window, "shortcutPicker")), "Ctrl+Alt+K");
    EXPECT_FALSE(shownItem(window, "shortcutWarning"));
    EXPECT_TRUE(texts.contains("15 min without events"));
    EXPECT_EQ(comboText(shownItem(window, "retentionPicker")), "30 days");
    EXPECT_EQ(shownItem(window, "storedEvents")->property("text"), "0");
    EXPECT_EQ(shownItem(window, "dataFolder")->property("text").toString().toStdString(), paths.home);

    // Island on enables the tray switch; the tray item off, then the Island off, brings the tray item back.
    ASSERT_TRUE(clickOn(window, island));
    settle();
    EXPECT_TRUE(tray->isEnabled());
    ASSERT_TRUE(clickOn(window, tray));
    EXPECT_FALSE(app->model().settings().showMenuBarItem());
    // Turning the Island off again restores showMenuBarItem to true and locks the tray switch.
    ASSERT_TRUE(clickOn(window, island));
    settle();
    EXPECT_TRUE(app->model().settings().showMenuBarItem());
    EXPECT_TRUE(tray->property("checked").toBool());
    EXPECT_FALSE(tray->isEnabled());

    ASSERT_TRUE(clickOn(window, shownItem(window, "revealDataFolder")));
    // Exactly one call was recorded, so nothing before this click reached the desktop.
    EXPECT_EQ(desktop->calls, (std::vector<std::string>{"reveal:" + paths.home}));
    ASSERT_TRUE(clickOn(window, shownItem(window, "theme-dark")));
    EXPECT_EQ(app->model().settings().appearance(), AppearanceMode::dark);
}

TEST_F(SettingsScreensTest, ShortcutWarningAndRetentionThatMatchesNoChoice) {
    writeSettings("retentionDays=14\n");
    auto app = launch();
    AppModel& model = app->model();
    show(*app, SidebarSection::settings, 1040, 1500);
    QQuickWindow* window = app->mainWindow();
    // Another program holds the combination: only "Off" registers.
    *hotKeyAccepts = false;
    // With hotKeyAccepts false the choice is stored but not registered, and the warning appears.
    model.settings().setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    settle();
    keepPicture(window, "settings-shortcut-warning");
    EXPECT_FALSE(model.navigation().hotKeyRegistered());
    QQuickItem* warning = shownItem(window, "shortcutWarning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->property("text"),
              "The desktop didn't accept this shortcut. Another app may already use it; pick a different one.");
    EXPECT_EQ(comboText(shownItem(window, "shortcutPicker")), "Alt+Super+J");
    // Row 3 is "Off" in the picker's order (see the shortcuts table below); picking it clears the
    // warning.
    QMetaObject::invokeMethod(shownItem(window, "shortcutPicker"), "activated", Q_ARG(int, 3));
    EXPECT_EQ(model.settings().nextWaitingHotKey(), HotKeyChoice::off);
    settle();
    EXPECT_FALSE(shownItem(window, "shortcutWarning"));

    // 14 days is no choice: nothing is selected and nothing is written.
    EXPECT_EQ(shownItem(window, "retentionPicker")->property("currentIndex"), -1);
    EXPECT_EQ(model.settings().retentionDays(), 14);
    // The retention picker wrote nothing, so the file still holds the 14 it was given.
    EXPECT_EQ(PreferenceStore(settingsFile).integer(SettingsKey::retentionDays, 30), 14);
}

// The theme buttons and the pickers show the stored value for every case and
// store what is picked as the setting's own value, case by case.
TEST_F(SettingsScreensTest, ThemeAndPickersShowAndStoreEveryCase) {
    auto app = launch();
    Settings& settings = app->model().settings();
    show(*app, SidebarSection::settings, 1040, 1500);
    QQuickWindow* window = app->mainWindow();

    const std::pair<AppearanceMode, QString> themes[] = {
        {AppearanceMode::dark, "dark"}, {AppearanceMode::light, "light"}, {AppearanceMode::automatic, "auto"}};
    // After each click the setting is moved away and back, so the checked buttons are seen
    // following the model and not only the click.
    for (const auto& [mode, name] : themes) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(clickOn(window, shownItem(window, "theme-" + name)));
        EXPECT_EQ(settings.appearance(), mode);
        // Always a value other than mode: dark goes to light, the others go to dark.
        settings.setAppearance(mode == AppearanceMode::dark ? AppearanceMode::light : AppearanceMode::dark);
        settings.setAppearance(mode);
        settle();
        for (const auto& [other, otherName] : themes)
            EXPECT_EQ(shownItem(window, "theme-" + otherName)->property("checked").toBool(), other == mode) << otherName.toStdString();
    }

    const std::pair<HotKeyChoice, QString> shortcuts[] = {{HotKeyChoice::controlOptionK, "Ctrl+Alt+K"},
                                                          {HotKeyChoice::controlOptionCommandK, "Ctrl+Alt+Super+K"},
                                                          {HotKeyChoice::optionCommandJ, "Alt+Super+J"},
                                                          {HotKeyChoice::off, "Off"}};
    QQuickItem* shortcut = shownItem(window, "shortcutPicker");
    // Rows run 3 down to 0; (row + 1) % 4 is another choice, so for row 3 that is row 0,
    // "Ctrl+Alt+K", before the picked one is set back.
    for (int row = 3; row >= 0; --row) {
        SCOPED_TRACE(row);
        QMetaObject::invokeMethod(shortcut, "activated", Q_ARG(int, row));
        EXPECT_EQ(settings.nextWaitingHotKey(), shortcuts[row].first);
        settings.setNextWaitingHotKey(shortcuts[(row + 1) % 4].first);
        settle();
        EXPECT_EQ(comboText(shortcut), shortcuts[(row + 1) % 4].second);
        settings.setNextWaitingHotKey(shortcuts[row].first);
        settle();
        EXPECT_EQ(shortcut->property("currentIndex"), row);
        EXPECT_EQ(comboText(shortcut), shortcuts[row].second);
    }

    const std::pair<qint64, QString> retention[] = {{7, "7 days"}, {30, "30 days"}, {90, "90 days"}, {0, "Until I clear it"}};
    QQuickItem* retentionPicker = shownItem(window, "retentionPicker");
    for (int row = 3; row >= 0; --row) {
        SCOPED_TRACE(row);
        QMetaObject::invokeMethod(retentionPicker, "activated", Q_ARG(int, row));
        EXPECT_EQ(settings.retentionDays(), retention[row].first);
        settings.setRetentionDays(14);
        settle();
        // 14 matches no row, so the picker selects nothing rather than keeping the last pick.
        EXPECT_EQ(retentionPicker->property("currentIndex"), -1);
        settings.setRetentionDays(retention[row].first);
        settle();
        EXPECT_EQ(retentionPicker->property("currentIndex"), row);
        EXPECT_EQ(comboText(retentionPicker), retention[row].second);
    }
}

TEST_F(SettingsScreensTest, ClearAllHistoryOnlyAfterTheConfirmation) {
    spoolAt("s1", EventCategory::promptSubmitted, 60);
    spoolAt("s1", EventCategory::turnCompleted, 30);
    auto app = launch();
    AppModel& model = app->model();
    ingest(model);
    // ingest loads the two spooled events of s1 into the model before the screen is shown.
    ASSERT_EQ(model.sessions().storedEventCount(), 2);
    show(*app, SidebarSection::settings, 1040, 1500);
    QQuickWindow* window = app->mainWindow();
    EXPECT_EQ(shownItem(window, "storedEvents")->property("text"), "2");

    ASSERT_TRUE(clickOn(window, shownItem(window, "clearAllHistory")));
    settle();
    keepPicture(window, "settings-clear-confirmation");
    EXPECT_TRUE(visibleTexts(window).contains("Clear all Harkwell history?"));
    EXPECT_TRUE(visibleTexts(window).contains(
        "Deletes every stored event and session snapshot. Coding agents and their configuration are not affected."));
    // Cancel leaves both events stored.
    ASSERT_TRUE(clickOn(window, shownItem(window, "cancelClear")));
    settle();
    EXPECT_EQ(model.sessions().storedEventCount(), 2);

    ASSERT_TRUE(clickOn(window, shownItem(window, "clearAllHistory")));
    settle();
    ASSERT_TRUE(clickOn(window, shownItem(window, "confirmClear")));
    // settle does not wait for work on other threads, so the count itself is polled before the
    // label is checked.
    ASSERT_TRUE(waitFor([&] { return model.sessions().storedEventCount() == 0; }));
    settle();
    EXPECT_EQ(shownItem(window, "storedEvents")->property("text"), "0");
}

}  // namespace
}  // namespace harkwell
