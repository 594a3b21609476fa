// What the model does about the user's settings: each assignment (also of an
// equal value) is applied where it matters, and the changes reach the screens
// that still read the settings on the model.
#include "app/model/AppModelInternal.h"

#include <QTimer>

#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpSettings() {
    Settings* s = settings_.get();
    // Forwarded first, so the screens have the new value before the model
    // acts on it.
    connect(s, &Settings::preferencesChanged, this, &AppModel::preferencesChanged);
    connect(s, &Settings::staleThresholdMinutesChanged, this, &AppModel::staleThresholdMinutesChanged);
    connect(s, &Settings::appearanceChanged, this, &AppModel::appearanceChanged);
    connect(s, &Settings::jumpToTerminalOnClickChanged, this, &AppModel::jumpToTerminalOnClickChanged);
    connect(s, &Settings::nextWaitingHotKeyChanged, this, &AppModel::nextWaitingHotKeyChanged);
    connect(s, &Settings::showIslandChanged, this, &AppModel::showIslandChanged);
    connect(s, &Settings::showMenuBarItemChanged, this, &AppModel::showMenuBarItemChanged);
    connect(s, &Settings::reminderMinutesChanged, this, &AppModel::reminderMinutesChanged);
    connect(s, &Settings::retentionDaysChanged, this, &AppModel::retentionDaysChanged);

    // A new threshold moves sessions between working and stale.
    connect(s, &Settings::staleThresholdMinutesChanged, this, [this] { sessions_->refresh(); });
    connect(s, &Settings::appearanceAssigned, this, [this] { services_->applyAppearance(settings_->appearance()); });
    connect(s, &Settings::showIslandAssigned, this, &AppModel::updateIsland);
    // The store is trimmed after the screen's handler has returned.
    connect(s, &Settings::retentionDaysAssigned, this,
            [this] { QTimer::singleShot(0, this, [this] { applyRetention(); }); });
}

// ---------------------------------------------------------------- QML forwarders

qint64 AppModel::staleThresholdMinutes() const { return settings_->staleThresholdMinutes(); }
void AppModel::setStaleThresholdMinutes(qint64 value) { settings_->setStaleThresholdMinutes(value); }
QString AppModel::appearance() const { return settings_->qmlAppearance(); }
void AppModel::setAppearance(const QString& value) { settings_->setQmlAppearance(value); }
bool AppModel::jumpToTerminalOnClick() const { return settings_->jumpToTerminalOnClick(); }
void AppModel::setJumpToTerminalOnClick(bool value) { settings_->setJumpToTerminalOnClick(value); }
QString AppModel::nextWaitingHotKey() const { return settings_->qmlNextWaitingHotKey(); }
void AppModel::setNextWaitingHotKey(const QString& value) { settings_->setQmlNextWaitingHotKey(value); }
QVariantList AppModel::hotKeyChoices() { return Settings::qmlHotKeyChoices(); }
bool AppModel::showIsland() const { return settings_->showIsland(); }
void AppModel::setShowIsland(bool value) { settings_->setShowIsland(value); }
bool AppModel::showMenuBarItem() const { return settings_->showMenuBarItem(); }
void AppModel::setShowMenuBarItem(bool value) { settings_->setShowMenuBarItem(value); }
qint64 AppModel::reminderMinutes() const { return settings_->reminderMinutes(); }
void AppModel::setReminderMinutes(qint64 value) { settings_->setReminderMinutes(value); }
qint64 AppModel::retentionDays() const { return settings_->retentionDays(); }
void AppModel::setRetentionDays(qint64 value) { settings_->setRetentionDays(value); }
bool AppModel::notificationsPaused() const { return settings_->notificationsPaused(); }
void AppModel::setNotificationsPaused(bool value) { settings_->setNotificationsPaused(value); }
bool AppModel::notificationsEnabled() const { return settings_->notificationsEnabled(); }
void AppModel::setNotificationsEnabled(bool value) { settings_->setNotificationsEnabled(value); }
bool AppModel::notifyOnAttention() const { return settings_->notifyOnAttention(); }
void AppModel::setNotifyOnAttention(bool value) { settings_->setNotifyOnAttention(value); }
bool AppModel::notifyOnCompletion() const { return settings_->notifyOnCompletion(); }
void AppModel::setNotifyOnCompletion(bool value) { settings_->setNotifyOnCompletion(value); }
bool AppModel::notifyOnFailure() const { return settings_->notifyOnFailure(); }
void AppModel::setNotifyOnFailure(bool value) { settings_->setNotifyOnFailure(value); }
bool AppModel::playSound() const { return settings_->playSound(); }
void AppModel::setPlaySound(bool value) { settings_->setPlaySound(value); }
double AppModel::dedupeInterval() const { return settings_->dedupeInterval(); }
void AppModel::setDedupeInterval(double value) { settings_->setDedupeInterval(value); }
bool AppModel::quietHoursEnabled() const { return settings_->quietHoursEnabled(); }
void AppModel::setQuietHoursEnabled(bool value) { settings_->setQuietHoursEnabled(value); }
qint64 AppModel::quietHoursStart() const { return settings_->quietHoursStart(); }
void AppModel::setQuietHoursStart(qint64 value) { settings_->setQuietHoursStart(value); }
qint64 AppModel::quietHoursEnd() const { return settings_->quietHoursEnd(); }
void AppModel::setQuietHoursEnd(qint64 value) { settings_->setQuietHoursEnd(value); }

}  // namespace harkwell
