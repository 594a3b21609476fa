// The app model and its sessions part: what the part is given, what the
// model does when it removes history, and the demo gestures that also move
// the section and the selection. The screens read the part itself, as
// `sessions`.
#include "app/model/AppModel.h"

#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpSessions() {
    sessions_ = std::make_unique<Sessions>(SessionsContext{log_, clock_, calendar_, [this] { return now_; },
                                                           [this] { return settings_->staleThresholdMinutes(); }},
                                           this);
    Sessions* part = sessions_.get();
    connect(part, &Sessions::historyFailed, this,
            [this](const std::string& message) { setLastIngestionError(message); });
}

void AppModel::applyRetention(std::function<void()> done) {
    sessions_->applyRetention(settings_->retentionDays(), std::move(done));
}

void AppModel::exploreDemo() {
    sessions_->enterDemo();
    // Leaving the welcome this way also marks it as seen.
    navigation_->setSection(SidebarSection::overview);
    // The demo session waiting longest, since the lists now show the demo.
    const std::vector<SessionSnapshot> waiting = sessions_->attentionSessions();
    navigation_->setSelectedSessionID(waiting.empty() ? std::nullopt : std::optional<std::string>(waiting.front().id()));
}

void AppModel::exitDemo() {
    if (sessions_->exitDemo()) navigation_->setSelectedSessionID(std::nullopt);
}

}  // namespace harkwell
