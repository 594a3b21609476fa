// What the app menu, the tray panel and the Island read and set beyond the
// lists: the update service and the pause switch.
#include "app/model/AppModelInternal.h"

#include "app/model/Updater.h"

namespace harkwell {

Updater* AppModel::updaterObject() { return updater_.get(); }

void AppModel::setNotificationsPaused(bool value) {
    NotificationPreferences changed = preferences_;
    changed.paused = value;
    setPreferences(changed);
}

}  // namespace harkwell
