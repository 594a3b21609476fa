// Settings: each assignment saves the value and applies it, also an equal one.
#include "app/model/AppModelInternal.h"

#include <QTimer>

#include "app/model/Sessions.h"

namespace harkwell {

void AppModel::setPreferences(const NotificationPreferences& value) {
    assign(preferences_, value, &AppModel::preferencesChanged);
    store_->save(preferences_);
}

void AppModel::setStaleThresholdMinutes(qint64 value) {
    bool changed = assign(staleThresholdMinutes_, value, &AppModel::staleThresholdMinutesChanged);
    store_->setInteger(SettingsKey::staleThresholdMinutes, staleThresholdMinutes_);
    if (changed) sessions_->refresh();
}

void AppModel::setAppearance(AppearanceMode value) {
    assign(appearance_, value, &AppModel::appearanceChanged);
    store_->setString(SettingsKey::appearance, rawValue(appearance_));
    services_->applyAppearance(appearance_);
}

void AppModel::setJumpToTerminalOnClick(bool value) {
    assign(jumpToTerminalOnClick_, value, &AppModel::jumpToTerminalOnClickChanged);
    store_->setBoolean(SettingsKey::jumpToTerminalOnClick, jumpToTerminalOnClick_);
}

void AppModel::setNextWaitingHotKey(HotKeyChoice value) {
    assign(nextWaitingHotKey_, value, &AppModel::nextWaitingHotKeyChanged);
    store_->setString(SettingsKey::nextWaitingHotKey, rawValue(nextWaitingHotKey_));
    registerHotKey();
}

void AppModel::setShowIsland(bool value) {
    assign(showIsland_, value, &AppModel::showIslandChanged);
    store_->setBoolean(SettingsKey::showIsland, showIsland_);
    // Never both surfaces off: the menu-bar item comes back first.
    if (!showIsland_ && !showMenuBarItem_) setShowMenuBarItem(true);
    updateIsland();
}

void AppModel::setShowMenuBarItem(bool value) {
    assign(showMenuBarItem_, value, &AppModel::showMenuBarItemChanged);
    store_->setBoolean(SettingsKey::showMenuBarItem, showMenuBarItem_);
    if (!showMenuBarItem_ && !showIsland_) setShowIsland(true);
}

void AppModel::setReminderMinutes(qint64 value) {
    assign(reminderMinutes_, value, &AppModel::reminderMinutesChanged);
    store_->setInteger(SettingsKey::reminderMinutes, reminderMinutes_);
}

void AppModel::setRetentionDays(qint64 value) {
    assign(retentionDays_, value, &AppModel::retentionDaysChanged);
    store_->setInteger(SettingsKey::retentionDays, retentionDays_);
    QTimer::singleShot(0, this, [this] { applyRetention(); });
}

}  // namespace harkwell
