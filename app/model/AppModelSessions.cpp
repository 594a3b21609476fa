// The app model and its sessions part: what the part is given, what the
// model does when it removes history, and the demo gestures that also move
// the section and the selection. Then the forwarders the screens and the
// shell's types still reach the part through; they go once those read
// `sessions` themselves.
#include "app/model/AppModelInternal.h"

#include "app/model/Sessions.h"
#include "app/model/Settings.h"

namespace harkwell {

void AppModel::setUpSessions() {
    sessions_ = std::make_unique<Sessions>(
        SessionsContext{log_, clock_, calendar_, [this] { return now_; }, [this] { return settings_->staleThresholdMinutes(); }},
        this);
    Sessions* part = sessions_.get();
    connect(part, &Sessions::sessionsChanged, this, &AppModel::sessionsChanged);
    connect(part, &Sessions::activityChanged, this, &AppModel::activityChanged);
    connect(part, &Sessions::selectedEventsChanged, this, &AppModel::selectedSessionEventsChanged);
    connect(part, &Sessions::storedEventCountChanged, this, &AppModel::storedEventCountChanged);
    connect(part, &Sessions::demoChanged, this, &AppModel::demoChanged);
    connect(part, &Sessions::statusFilterChanged, this, &AppModel::statusFilterChanged);
    connect(part, &Sessions::providerFilterChanged, this, &AppModel::providerFilterChanged);
    connect(part, &Sessions::searchTextChanged, this, &AppModel::searchTextChanged);
    connect(part, &Sessions::showTestSessionsChanged, this, &AppModel::showTestSessionsChanged);
    connect(part, &Sessions::countsChanged, this, &AppModel::countsChanged);

    connect(part, &Sessions::historyFailed, this,
            [this](const std::string& message) { setLastIngestionError(message); });
    connect(part, &Sessions::sessionDeleted, this, [this](const std::string& storageID) {
        if (selectedSessionID_ == storageID) setSelectedSessionID(std::nullopt);
    });
    connect(part, &Sessions::historyCleared, this, [this] { setSelectedSessionID(std::nullopt); });
}

void AppModel::applyRetention(std::function<void()> done) { sessions_->applyRetention(settings_->retentionDays(), std::move(done)); }

void AppModel::exploreDemo() {
    sessions_->enterDemo();
    // Leaving the welcome this way also marks it as seen.
    setSection(SidebarSection::overview);
    // The demo session waiting longest, since the lists now show the demo.
    const std::vector<SessionSnapshot> waiting = sessions_->attentionSessions();
    setSelectedSessionID(waiting.empty() ? std::nullopt : std::optional<std::string>(waiting.front().id()));
}

void AppModel::exitDemo() {
    if (sessions_->exitDemo()) setSelectedSessionID(std::nullopt);
}

// ---------------------------------------------------------------- forwarders

qint64 AppModel::storedEventCount() const { return sessions_->storedEventCount(); }
bool AppModel::demoActive() const { return sessions_->demoActive(); }
QString AppModel::qmlStatusFilter() const { return sessions_->qmlStatusFilter(); }
void AppModel::setQmlStatusFilter(const QString& value) { sessions_->setQmlStatusFilter(value); }
QString AppModel::qmlProviderFilter() const { return sessions_->qmlProviderFilter(); }
void AppModel::setQmlProviderFilter(const QString& value) { sessions_->setQmlProviderFilter(value); }
QString AppModel::qmlSearchText() const { return sessions_->qmlSearchText(); }
void AppModel::setQmlSearchText(const QString& value) { sessions_->setQmlSearchText(value); }
bool AppModel::showTestSessions() const { return sessions_->showTestSessions(); }
void AppModel::setShowTestSessions(bool value) { sessions_->setShowTestSessions(value); }
QObject* AppModel::shownSessionsModel() { return sessions_->shownModel(); }
QObject* AppModel::visibleSessionsModel() { return sessions_->visibleModel(); }
QObject* AppModel::attentionSessionsModel() { return sessions_->attentionModel(); }
QObject* AppModel::shownActivityModel() { return sessions_->activityModel(); }
QObject* AppModel::selectedSessionEventsModel() { return sessions_->selectedEventsModel(); }
int AppModel::qmlCompletedTodayCount() const { return sessions_->completedToday(); }
void AppModel::deleteSession(const QString& storageID) { sessions_->deleteSession(storageID); }
void AppModel::clearAllHistory() { sessions_->clearAllHistory(); }
const std::vector<SessionSnapshot>& AppModel::shownSessions() const { return sessions_->shownSessions(); }
std::vector<SessionSnapshot> AppModel::attentionSessions() const { return sessions_->attentionSessions(); }
int64_t AppModel::count(SessionStatus status) const { return sessions_->count(status); }
const SessionRow* AppModel::shownRow(const std::string& sessionID) const { return sessions_->shownRow(sessionID); }
void AppModel::deleteSession(const SessionSnapshot& session, std::function<void()> done) {
    sessions_->deleteSession(session, std::move(done));
}

// Raw status → count, as the screens read it.
QVariantMap AppModel::statusCounts() const {
    QVariantMap counts;
    for (SessionStatus status : allCases<SessionStatus>())
        counts.insert(qtext(rawValue(status)), static_cast<qlonglong>(sessions_->count(status)));
    return counts;
}

}  // namespace harkwell
