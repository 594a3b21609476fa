// What the model does about the user's settings: each assignment (also of an
// equal value) is applied where it matters. The screens read the settings
// themselves (App.settings).
#include "app/model/AppModel.h"

#include <QTimer>

#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpSettings() {
    Settings* s = settings_.get();
    // A new threshold moves sessions between working and stale.
    connect(s, &Settings::staleThresholdMinutesChanged, this, [this] { sessions_->refresh(); });
    connect(s, &Settings::appearanceAssigned, this, [this] { services_->applyAppearance(settings_->appearance()); });
    connect(s, &Settings::showIslandAssigned, this, &AppModel::updateIsland);
    // The store is trimmed after the screen's handler has returned.
    connect(s, &Settings::retentionDaysAssigned, this,
            [this] { QTimer::singleShot(0, this, [this] { applyRetention(); }); });
}

}  // namespace harkwell
