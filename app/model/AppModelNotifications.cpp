// The app model and its notifications part: what the part is given and where
// a click on a notification goes.
#include "app/model/AppModel.h"

#include "app/model/Navigation.h"
#include "app/model/Notifications.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpNotifications(AppModelOptions& options) {
    notifications_ = std::make_unique<Notifications>(
        NotificationsContext{
            .log = log_,
            .clock = clock_,
            .calendar = calendar_,
            .sessions = *sessions_,
            .modelNow = [this] { return now_; },
            .preferences = [this] { return settings_->preferences(); },
            .reminderMinutes = [this] { return static_cast<int64_t>(settings_->reminderMinutes()); },
            .service = std::move(options.notifier),
        },
        this);
    Notifications* part = notifications_.get();
    connect(part, &Notifications::sessionClicked, this,
            [this](const std::string& sessionID) { navigation_->openFromNotification(sessionID); });
}

}  // namespace harkwell
