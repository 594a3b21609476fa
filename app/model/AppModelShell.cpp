// What the app menu, the tray panel and the Island read and set beyond the
// lists: the update service, the pause switch and the shortcut's label.
#include "app/model/AppModelInternal.h"

#include "app/model/Updater.h"

namespace harkwell {

QObject* AppModel::updaterObject() { return updater_.get(); }

void AppModel::setNotificationsPaused(bool value) {
    NotificationPreferences changed = preferences_;
    changed.paused = value;
    setPreferences(changed);
}

QString AppModel::qmlNextWaitingHotKeyLabel() const { return qtext(hotKeyLabel(nextWaitingHotKey_)); }

}  // namespace harkwell
