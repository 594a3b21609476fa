#pragma once
// The user's settings: every choice of the settings screens, kept in the
// settings file. Values are read once, at construction, straight into the
// fields (nothing is written back, so odd texts a user left in the file stay
// as they are); from then on every assignment saves at once, also of an equal
// value, so choosing what the screen already shows still writes it.
//
// What the rest of the app does about a setting (register the shortcut, show
// the Island, apply the appearance, trim the store, redraw the lists) is not
// known here: the model listens to the signals. A `…Changed` signal fires only
// when the value differs; an `…Assigned` signal fires after every assignment,
// once the value is saved, for the settings whose effect must be applied
// again even when the value stays.

#include <QObject>

#include <functional>
#include <memory>

#include "app/model/SettingChoices.h"
#include "app/state/AppEnums.h"
#include "core/sessions/NotificationPreferences.h"

namespace harkwell {

class PreferenceStore;

class Settings final : public QObject {
    Q_OBJECT

    // The whole numbers (minutes, days) are 64-bit here and plain numbers to
    // QML: Qt 6.4's QML tooling knows no 64-bit integer type.
    Q_PROPERTY(double staleThresholdMinutes READ staleThresholdMinutes WRITE setStaleThresholdMinutes NOTIFY
                   staleThresholdMinutesChanged)
    Q_PROPERTY(harkwell::Settings::Appearance appearance READ qmlAppearance WRITE setQmlAppearance NOTIFY
                   appearanceChanged)
    Q_PROPERTY(bool jumpToTerminalOnClick READ jumpToTerminalOnClick WRITE setJumpToTerminalOnClick NOTIFY
                   jumpToTerminalOnClickChanged)
    Q_PROPERTY(harkwell::Settings::HotKey nextWaitingHotKey READ qmlNextWaitingHotKey WRITE setQmlNextWaitingHotKey
                   NOTIFY nextWaitingHotKeyChanged)
    // The pickers' choices, each bound to its setting.
    Q_PROPERTY(harkwell::SettingChoices* hotKeyChoices READ hotKeyChoices CONSTANT)
    Q_PROPERTY(harkwell::SettingChoices* reminderChoices READ reminderChoices CONSTANT)
    Q_PROPERTY(harkwell::SettingChoices* retentionChoices READ retentionChoices CONSTANT)
    Q_PROPERTY(bool showIsland READ showIsland WRITE setShowIsland NOTIFY showIslandChanged)
    Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem WRITE setShowMenuBarItem NOTIFY showMenuBarItemChanged)
    Q_PROPERTY(double reminderMinutes READ reminderMinutes WRITE setReminderMinutes NOTIFY reminderMinutesChanged)
    Q_PROPERTY(double retentionDays READ retentionDays WRITE setRetentionDays NOTIFY retentionDaysChanged)

    // One property per field of the notification preferences; each
    // assignment saves them all, as setPreferences does.
    Q_PROPERTY(bool notificationsPaused READ notificationsPaused WRITE setNotificationsPaused NOTIFY preferencesChanged)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                   preferencesChanged)
    Q_PROPERTY(bool notifyOnAttention READ notifyOnAttention WRITE setNotifyOnAttention NOTIFY preferencesChanged)
    Q_PROPERTY(bool notifyOnCompletion READ notifyOnCompletion WRITE setNotifyOnCompletion NOTIFY preferencesChanged)
    Q_PROPERTY(bool notifyOnFailure READ notifyOnFailure WRITE setNotifyOnFailure NOTIFY preferencesChanged)
    Q_PROPERTY(bool playSound READ playSound WRITE setPlaySound NOTIFY preferencesChanged)
    Q_PROPERTY(double dedupeInterval READ dedupeInterval WRITE setDedupeInterval NOTIFY preferencesChanged)
    Q_PROPERTY(bool quietHoursEnabled READ quietHoursEnabled WRITE setQuietHoursEnabled NOTIFY preferencesChanged)
    // Minutes after local midnight, written as given (never normalized).
    Q_PROPERTY(double quietHoursStart READ quietHoursStart WRITE setQuietHoursStart NOTIFY preferencesChanged)
    Q_PROPERTY(double quietHoursEnd READ quietHoursEnd WRITE setQuietHoursEnd NOTIFY preferencesChanged)

public:
    // The QML forms of AppearanceMode and HotKeyChoice (see QmlEnumTable.h).
    enum class Appearance { Automatic, Light, Dark };
    Q_ENUM(Appearance)
    enum class HotKey { ControlOptionK, ControlOptionCommandK, OptionCommandJ, Off };
    Q_ENUM(HotKey)

    // Opens the settings file (see PreferenceStore) and reads every setting;
    // a missing key gives its default.
    explicit Settings(const QString& file, QObject* parent = nullptr);
    ~Settings() override;

    // The file the settings live in; other parts of the app keep their own
    // keys there (health records, the automatic update check, widths).
    PreferenceStore& store() { return *store_; }

    const NotificationPreferences& preferences() const { return preferences_; }
    void setPreferences(const NotificationPreferences& value);
    qint64 staleThresholdMinutes() const { return staleThresholdMinutes_; }
    void setStaleThresholdMinutes(qint64 value);
    AppearanceMode appearance() const { return appearance_; }
    void setAppearance(AppearanceMode value);
    bool jumpToTerminalOnClick() const { return jumpToTerminalOnClick_; }
    void setJumpToTerminalOnClick(bool value);
    HotKeyChoice nextWaitingHotKey() const { return nextWaitingHotKey_; }
    void setNextWaitingHotKey(HotKeyChoice value);
    // Never both surfaces off by an assignment: turning one off while the
    // other is off turns the other back on (a file may still hold both off).
    bool showIsland() const { return showIsland_; }
    void setShowIsland(bool value);
    bool showMenuBarItem() const { return showMenuBarItem_; }
    void setShowMenuBarItem(bool value);
    qint64 reminderMinutes() const { return reminderMinutes_; }
    void setReminderMinutes(qint64 value);
    qint64 retentionDays() const { return retentionDays_; }
    void setRetentionDays(qint64 value);
    // Whether the user has once left the welcome screen.
    bool welcomeSeen() const { return welcomeSeen_; }
    void setWelcomeSeen(bool value);

    bool notificationsPaused() const { return preferences_.paused; }
    void setNotificationsPaused(bool value);
    bool notificationsEnabled() const { return preferences_.enabled; }
    void setNotificationsEnabled(bool value);
    bool notifyOnAttention() const { return preferences_.notifyOnAttention; }
    void setNotifyOnAttention(bool value);
    bool notifyOnCompletion() const { return preferences_.notifyOnCompletion; }
    void setNotifyOnCompletion(bool value);
    bool notifyOnFailure() const { return preferences_.notifyOnFailure; }
    void setNotifyOnFailure(bool value);
    bool playSound() const { return preferences_.playSound; }
    void setPlaySound(bool value);
    double dedupeInterval() const { return preferences_.dedupeInterval; }
    void setDedupeInterval(double value);
    bool quietHoursEnabled() const { return preferences_.quietHours.enabled; }
    void setQuietHoursEnabled(bool value);
    qint64 quietHoursStart() const { return preferences_.quietHours.startMinute; }
    void setQuietHoursStart(qint64 value);
    qint64 quietHoursEnd() const { return preferences_.quietHours.endMinute; }
    void setQuietHoursEnd(qint64 value);

    SettingChoices* hotKeyChoices() const { return hotKeyChoices_; }
    SettingChoices* reminderChoices() const { return reminderChoices_; }
    SettingChoices* retentionChoices() const { return retentionChoices_; }

    // ---- QML forms
    Appearance qmlAppearance() const;
    // A number that is no case's form is ignored.
    void setQmlAppearance(Appearance value);
    HotKey qmlNextWaitingHotKey() const;
    void setQmlNextWaitingHotKey(HotKey value);

signals:
    void preferencesChanged();
    void staleThresholdMinutesChanged();
    void appearanceChanged();
    void jumpToTerminalOnClickChanged();
    void nextWaitingHotKeyChanged();
    void showIslandChanged();
    void showMenuBarItemChanged();
    void reminderMinutesChanged();
    void retentionDaysChanged();

    // After every assignment, once saved (see the top of this file).
    void appearanceAssigned();
    void nextWaitingHotKeyAssigned();
    void showIslandAssigned();
    void retentionDaysAssigned();

private:
    // Every field goes through setPreferences, so each change is saved at once.
    void changePreferences(const std::function<void(NotificationPreferences&)>& change);

    std::unique_ptr<PreferenceStore> store_;
    NotificationPreferences preferences_;
    qint64 staleThresholdMinutes_ = 15;
    AppearanceMode appearance_ = AppearanceMode::automatic;
    bool jumpToTerminalOnClick_ = true;
    HotKeyChoice nextWaitingHotKey_ = HotKeyChoice::controlOptionK;
    bool showIsland_ = false;
    bool showMenuBarItem_ = true;
    qint64 reminderMinutes_ = 10;
    qint64 retentionDays_ = 30;
    bool welcomeSeen_ = false;
    SettingChoices* hotKeyChoices_ = nullptr;
    SettingChoices* reminderChoices_ = nullptr;
    SettingChoices* retentionChoices_ = nullptr;
};

}  // namespace harkwell
