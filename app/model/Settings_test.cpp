// The settings over a real settings file in a scratch folder: what loads,
// what each assignment saves and announces, and the surfaces rule. What the
// model does about a setting is tested with the model.
#include "app/model/Settings.h"

#include <QMetaEnum>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/model/PreferenceStore.h"
#include "app/model/SettingsTestSupport.h"

namespace harkwell {
namespace {

// Each test gets its own empty scratch file through the fixture.
class SettingsTest : public ::testing::Test, protected testing::SettingsFileFixture {
protected:
    // A fresh PreferenceStore rereads the file, so this shows what was saved, not the Settings
    // object's fields.
    NotificationPreferences stored() const { return PreferenceStore(settingsFile).notificationPreferences(); }
};

TEST_F(SettingsTest, FirstLaunchUsesDefaultsAndWritesNoSetting) {
    Settings settings(settingsFile);
    EXPECT_TRUE(settings.showMenuBarItem());
    EXPECT_FALSE(settings.showIsland());
    EXPECT_EQ(settings.nextWaitingHotKey(), HotKeyChoice::controlOptionK);
    EXPECT_EQ(settings.appearance(), AppearanceMode::automatic);
    EXPECT_EQ(settings.retentionDays(), 30);
    EXPECT_EQ(settings.reminderMinutes(), 10);
    EXPECT_EQ(settings.staleThresholdMinutes(), 15);
    EXPECT_TRUE(settings.jumpToTerminalOnClick());
    EXPECT_EQ(settings.preferences(), NotificationPreferences::defaults());
    EXPECT_FALSE(settings.welcomeSeen());
    // Syncing first means any pending write would have reached the disk before the file's
    // existence is checked.
    settings.store().sync();
    EXPECT_FALSE(QFile::exists(settingsFile)) << "loading settings must not write them back";
}

TEST_F(SettingsTest, StoredSettingsLoadAsTheyAreIncludingWrongKinds) {
    writeSettings(
        "welcomeSeen=true\nshowIsland=false\nshowMenuBarItem=false\nappearance=Dark\n"
        "nextWaitingHotKey=ctrlK\nstaleThresholdMinutes=soon\nretentionDays=7\nreminderMinutes=5.9\n"
        "jumpToTerminalOnClick=0\n");
    Settings settings(settingsFile);
    EXPECT_TRUE(settings.welcomeSeen());
    EXPECT_FALSE(settings.showIsland());  // both surfaces off stays until the next assignment
    EXPECT_FALSE(settings.showMenuBarItem());
    EXPECT_EQ(settings.appearance(), AppearanceMode::automatic);  // case matters
    EXPECT_EQ(settings.nextWaitingHotKey(), HotKeyChoice::controlOptionK);
    // The stored text is not a number, so it reads as 0; the default of 15 applies only when the
    // key is missing.
    EXPECT_EQ(settings.staleThresholdMinutes(), 0);  // other text is 0, not the default
    EXPECT_EQ(settings.retentionDays(), 7);
    // A fractional stored number is truncated toward zero, so 5.9 reads as 5.
    EXPECT_EQ(settings.reminderMinutes(), 5);
    EXPECT_FALSE(settings.jumpToTerminalOnClick());
    // Nothing written back: the odd texts stay as the user left them.
    settings.store().sync();
    // A second store reads the file after the sync, showing that the odd texts were never
    // rewritten.
    PreferenceStore reread(settingsFile);
    EXPECT_EQ(reread.string(SettingsKey::appearance), "Dark");
    EXPECT_EQ(reread.string(SettingsKey::staleThresholdMinutes), "soon");
}

TEST_F(SettingsTest, EqualAssignmentNotifiesNobodyButSavesAndIsAnnounced) {
    Settings settings(settingsFile);

    QSignalSpy staleSpy(&settings, &Settings::staleThresholdMinutesChanged);
    // 15 is already the value, so only the save and not the signal can be seen.
    settings.setStaleThresholdMinutes(15);  // equal to the loaded default
    EXPECT_EQ(staleSpy.count(), 0);
    // The key was absent at first launch; its presence proves the equal assignment still wrote it.
    EXPECT_TRUE(settings.store().contains(SettingsKey::staleThresholdMinutes)) << "handler must still save";
    settings.setStaleThresholdMinutes(20);
    EXPECT_EQ(staleSpy.count(), 1);

    QSignalSpy hotKeySpy(&settings, &Settings::nextWaitingHotKeyChanged);
    QSignalSpy hotKeyAssigned(&settings, &Settings::nextWaitingHotKeyAssigned);
    settings.setNextWaitingHotKey(HotKeyChoice::controlOptionK);
    EXPECT_EQ(hotKeySpy.count(), 0);
    EXPECT_EQ(hotKeyAssigned.count(), 1);
    // The raw text of the choice is what lands in the file.
    EXPECT_EQ(settings.store().string(SettingsKey::nextWaitingHotKey), "controlOptionK");
    settings.setNextWaitingHotKey(HotKeyChoice::optionCommandJ);
    EXPECT_EQ(hotKeySpy.count(), 1);
    EXPECT_EQ(hotKeyAssigned.count(), 2);

    QSignalSpy appearanceSpy(&settings, &Settings::appearanceChanged);
    QSignalSpy appearanceAssigned(&settings, &Settings::appearanceAssigned);
    settings.setAppearance(AppearanceMode::automatic);
    EXPECT_EQ(appearanceSpy.count(), 0);
    EXPECT_EQ(appearanceAssigned.count(), 1);
    // Saving automatic writes the raw "auto", not the QML name.
    EXPECT_EQ(settings.store().string(SettingsKey::appearance), "auto");

    QSignalSpy retentionSpy(&settings, &Settings::retentionDaysChanged);
    QSignalSpy retentionAssigned(&settings, &Settings::retentionDaysAssigned);
    settings.setRetentionDays(30);
    EXPECT_EQ(retentionSpy.count(), 0);
    EXPECT_EQ(retentionAssigned.count(), 1);
    // The fallback of -1 differs from 30, so a missing key would fail this check.
    EXPECT_EQ(settings.store().integer(SettingsKey::retentionDays, -1), 30);
}

TEST_F(SettingsTest, NeverBothSurfacesOffByAnAssignment) {
    struct Case {
        bool island, menuBar;  // before
        const char* assign;    // which property gets false
        bool islandAfter, menuBarAfter;
        int islandAssignments;  // the Island's effect is applied this often
    };
    // The first two rows trigger the rule's nested assignment; the last two turn one surface off
    // while the other stays on.
    const Case cases[] = {
        {false, true, "menuBar", true, false, 1},  // the Island comes on
        {true, false, "island", false, true, 1},   // the menu-bar item comes back
        {true, true, "island", false, true, 1},
        {true, true, "menuBar", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.assign) + (c.island ? " island-on" : " island-off"));
        // Removed before each case so one case's saves cannot leak into the next case's load.
        QFile::remove(settingsFile);
        writeSettings(QByteArray("showIsland=") + (c.island ? "true" : "false") +
                      "\nshowMenuBarItem=" + (c.menuBar ? "true" : "false") + "\n");
        Settings settings(settingsFile);
        std::vector<std::string> order;
        // Records the order in which the Changed signals fire, to compare with the expected
        // sequence below.
        QObject::connect(&settings, &Settings::showMenuBarItemChanged, [&] {
            order.push_back(settings.showMenuBarItem() ? "menuBar:on" : "menuBar:off");
        });
        QObject::connect(&settings, &Settings::showIslandChanged, [&] {
            order.push_back(settings.showIsland() ? "island:on" : "island:off");
        });
        // Counts only the Island's announcement; setShowMenuBarItem emits one only through its
        // nested setShowIsland(true), as in the first row.
        QSignalSpy islandAssigned(&settings, &Settings::showIslandAssigned);
        if (std::string(c.assign) == "island") settings.setShowIsland(false);
        else settings.setShowMenuBarItem(false);
        EXPECT_EQ(settings.showIsland(), c.islandAfter);
        EXPECT_EQ(settings.showMenuBarItem(), c.menuBarAfter);
        EXPECT_EQ(islandAssigned.count(), c.islandAssignments);
        PreferenceStore& store = settings.store();
        // Each fallback is the opposite of the expected value, so a key that was never saved fails
        // the check.
        EXPECT_EQ(store.boolean(SettingsKey::showIsland, !c.islandAfter), c.islandAfter);
        EXPECT_EQ(store.boolean(SettingsKey::showMenuBarItem, !c.menuBarAfter), c.menuBarAfter);
        // Only this starting state makes setShowIsland call setShowMenuBarItem. showIslandChanged
        // fires inside the assignment, before the nested call.
        if (c.island && !c.menuBar) {
            // The menu-bar item is back before the Island goes.
            EXPECT_EQ(order, (std::vector<std::string>{"island:off", "menuBar:on"}));
        }
    }
}

TEST_F(SettingsTest, EachPreferenceFieldIsSavedAtOnceAndNotified) {
    Settings settings(settingsFile);
    QSignalSpy changed(&settings, &Settings::preferencesChanged);
    // Each of the eight setters moves its field away from the default, so each one adds exactly
    // one signal.
    settings.setNotificationsEnabled(false);
    settings.setNotifyOnAttention(false);
    settings.setNotifyOnCompletion(false);
    settings.setNotifyOnFailure(false);
    settings.setPlaySound(false);
    settings.setDedupeInterval(120);
    settings.setQuietHoursEnabled(true);
    settings.setNotificationsPaused(true);
    EXPECT_EQ(changed.count(), 8);
    NotificationPreferences expected = NotificationPreferences::defaults();
    expected.enabled = expected.notifyOnAttention = expected.notifyOnCompletion = expected.notifyOnFailure = false;
    expected.playSound = false;
    expected.dedupeInterval = 120;
    expected.quietHours.enabled = true;
    expected.paused = true;
    EXPECT_EQ(settings.preferences(), expected);
    // The file matches the object, so every field was saved when it was set.
    EXPECT_EQ(stored(), expected);
    // The same value again notifies nobody.
    settings.setPlaySound(false);
    // setPlaySound(false) repeats the current value, so the count stays at 8.
    EXPECT_EQ(changed.count(), 8);
}

TEST_F(SettingsTest, QuietHourMinutesAreWrittenAsPickedAndTheOtherStaysAsStored) {
    // An edited file may hold minutes outside one day; they are kept until the user picks a time.
    NotificationPreferences edited = NotificationPreferences::defaults();
    edited.quietHours.startMinute = 1500;
    edited.quietHours.endMinute = -30;
    // Written before Settings is built, so the constructor loads the out-of-day minutes.
    PreferenceStore(settingsFile).save(edited);
    Settings settings(settingsFile);
    EXPECT_EQ(settings.quietHoursStart(), 1500);
    // Only the end changes; the start keeps the loaded 1500 in memory and in the file.
    settings.setQuietHoursEnd(1439);
    EXPECT_EQ(settings.quietHoursStart(), 1500);
    EXPECT_EQ(settings.quietHoursEnd(), 1439);
    EXPECT_EQ(stored().quietHours.startMinute, 1500);
    // Setting the start now keeps the end picked before.
    settings.setQuietHoursStart(0);
    EXPECT_EQ(stored().quietHours.startMinute, 0);
    EXPECT_EQ(stored().quietHours.endMinute, 1439);
}

// The QML forms of the appearance and the shortcut: one case per case, each
// read and stored as its own; a number that is no case's form stores nothing.
TEST_F(SettingsTest, QmlFormsPairEveryCaseAndIgnoreOtherNumbers) {
    Settings settings(settingsFile);
    // The QML enums have exactly one key for each C++ case.
    EXPECT_EQ(QMetaEnum::fromType<Settings::Appearance>().keyCount(), int(allCases<AppearanceMode>().size()));
    EXPECT_EQ(QMetaEnum::fromType<Settings::HotKey>().keyCount(), int(allCases<HotKeyChoice>().size()));
    const std::pair<Settings::Appearance, AppearanceMode> appearances[] = {
        {Settings::Appearance::Dark, AppearanceMode::dark},
        {Settings::Appearance::Light, AppearanceMode::light},
        {Settings::Appearance::Automatic, AppearanceMode::automatic}};
    // Dark is first, so the first assignment differs from the automatic default and every step is
    // a real change.
    for (const auto& [form, mode] : appearances) {
        settings.setQmlAppearance(form);
        EXPECT_EQ(settings.appearance(), mode);
        EXPECT_EQ(settings.qmlAppearance(), form);
    }
    const std::pair<Settings::HotKey, HotKeyChoice> hotKeys[] = {
        {Settings::HotKey::Off, HotKeyChoice::off},
        {Settings::HotKey::OptionCommandJ, HotKeyChoice::optionCommandJ},
        {Settings::HotKey::ControlOptionCommandK, HotKeyChoice::controlOptionCommandK},
        {Settings::HotKey::ControlOptionK, HotKeyChoice::controlOptionK}};
    // Off is first, unlike the default controlOptionK, so every step here is a real change too.
    for (const auto& [form, choice] : hotKeys) {
        settings.setQmlNextWaitingHotKey(form);
        EXPECT_EQ(settings.nextWaitingHotKey(), choice);
        EXPECT_EQ(settings.qmlNextWaitingHotKey(), form);
    }

    QSignalSpy assigned(&settings, &Settings::appearanceAssigned);
    // 7 and -1 match no form in the tables, so the two values already set stay in place.
    settings.setQmlAppearance(static_cast<Settings::Appearance>(7));
    settings.setQmlNextWaitingHotKey(static_cast<Settings::HotKey>(-1));
    // The rejected form never reached setAppearance, so nothing was announced.
    EXPECT_EQ(assigned.count(), 0);
    EXPECT_EQ(settings.appearance(), AppearanceMode::automatic);
    EXPECT_EQ(settings.nextWaitingHotKey(), HotKeyChoice::controlOptionK);
}

}  // namespace
}  // namespace harkwell
