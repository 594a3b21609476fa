// The app model and its sessions part: what the part is given, what the
// model does when it removes history, and the demo gestures that also move
// the section and the selection. Then the forwarders the screens still read
// the part through; they go once the screens read `sessions` themselves.
#include "app/model/AppModel.h"

#include "app/model/Navigation.h"
#include "app/model/PropertyValues.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpSessions() {
    sessions_ = std::make_unique<Sessions>(SessionsContext{log_, clock_, calendar_, [this] { return now_; },
                                                           [this] { return settings_->staleThresholdMinutes(); }},
                                           this);
    Sessions* part = sessions_.get();
    connect(part, &Sessions::storedEventCountChanged, this, &AppModel::storedEventCountChanged);
    connect(part, &Sessions::demoChanged, this, &AppModel::demoChanged);
    connect(part, &Sessions::statusFilterChanged, this, &AppModel::statusFilterChanged);
    connect(part, &Sessions::providerFilterChanged, this, &AppModel::providerFilterChanged);
    connect(part, &Sessions::searchTextChanged, this, &AppModel::searchTextChanged);
    connect(part, &Sessions::showTestSessionsChanged, this, &AppModel::showTestSessionsChanged);
    connect(part, &Sessions::countsChanged, this, &AppModel::countsChanged);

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

// ---------------------------------------------------------------- forwarders

qint64 AppModel::storedEventCount() const { return sessions_->storedEventCount(); }
bool AppModel::demoActive() const { return sessions_->demoActive(); }
QString AppModel::statusFilter() const { return sessions_->qmlStatusFilter(); }
void AppModel::setStatusFilter(const QString& value) { sessions_->setQmlStatusFilter(value); }
QString AppModel::providerFilter() const { return sessions_->qmlProviderFilter(); }
void AppModel::setProviderFilter(const QString& value) { sessions_->setQmlProviderFilter(value); }
QString AppModel::searchText() const { return sessions_->qmlSearchText(); }
void AppModel::setSearchText(const QString& value) { sessions_->setQmlSearchText(value); }
bool AppModel::showTestSessions() const { return sessions_->showTestSessions(); }
void AppModel::setShowTestSessions(bool value) { sessions_->setShowTestSessions(value); }
SessionListModel* AppModel::visibleSessions() { return sessions_->visibleModel(); }
SessionListModel* AppModel::attentionSessions() { return sessions_->attentionModel(); }
StoredEventListModel* AppModel::shownActivity() { return sessions_->activityModel(); }
StoredEventListModel* AppModel::selectedSessionEvents() { return sessions_->selectedEventsModel(); }
int AppModel::completedTodayCount() const { return sessions_->completedToday(); }
void AppModel::clearAllHistory() { sessions_->clearAllHistory(); }

QVariantMap AppModel::statusCounts() const {
    QVariantMap counts;
    for (SessionStatus status : allCases<SessionStatus>())
        counts.insert(qtext(rawValue(status)), static_cast<qlonglong>(sessions_->count(status)));
    return counts;
}

}  // namespace harkwell
