// The derived session and activity lists and the status counts.
#include "app/model/AppModelInternal.h"

#include "app/model/Settings.h"

namespace harkwell {

// ---------------------------------------------------------------- lists

SessionListInputs AppModel::listInputs() const {
    // The inputs point into the model's own members rather than copying them, so a value is good
    // only while those members are unchanged. Each accessor builds a fresh set, so every derived
    // list reads the current filters and clock.
    SessionListInputs inputs;
    inputs.sessions = &lists_.stored();
    inputs.activity = &activity_;
    inputs.demo = demo_ ? &*demo_ : nullptr;
    inputs.statusFilter = statusFilter_;
    inputs.providerFilter = providerFilter_;
    inputs.searchText = searchText_;
    inputs.showTestSessions = showTestSessions_;
    // The stale threshold is read from the settings on every call, so a changed setting applies at
    // the next derivation.
    inputs.staleThresholdMinutes = settings_->staleThresholdMinutes();
    inputs.now = now_;
    return inputs;
}

const std::vector<SessionSnapshot>& AppModel::shownSessions() const {
    return SessionLists::shownSessions(listInputs());
}
std::vector<SessionSnapshot> AppModel::visibleSessions() const {
    // Unlike the other lists, visibleSessions also takes the folding state kept in lists_.
    return SessionLists::visibleSessions(listInputs(), lists_.folding());
}
std::vector<SessionSnapshot> AppModel::attentionSessions() const {
    return SessionLists::attentionSessions(listInputs());
}
const std::vector<StoredEvent>& AppModel::shownActivity() const { return SessionLists::shownActivity(listInputs()); }
SessionStatus AppModel::displayStatus(const SessionSnapshot& session) const {
    return SessionLists::displayStatus(session, listInputs());
}
std::string AppModel::explanation(const SessionSnapshot& session) const {
    return SessionLists::explanation(session, listInputs(), lists_.formatTime());
}
// Every input of the counts goes through refreshLists() or a pass's
// applyPass(), so the counts kept with the lists are current.
int64_t AppModel::count(SessionStatus status) const { return lists_.count(status); }
// Counts afresh against the clock's current time, without the cached value.
int64_t AppModel::completedTodayCount() const {
    return SessionLists::completedTodayCount(listInputs(), clock_->now(), *calendar_);
}
// Example: lists recomputed at 23:59 and read at 00:01 fall outside the new day, so completedOn
// has no count and the fresh count is used.
int AppModel::qmlCompletedTodayCount() const {
    // Counted with the lists, unless the day has turned since.
    const auto counted = lists_.completedOn(calendar_->components(clock_->now()));
    return static_cast<int>(counted ? *counted : completedTodayCount());
}

// Recompute runs first so the activity rows and the counts below read the new state.
void AppModel::refreshLists() {
    lists_.recompute(listInputs(), clock_->now(), *calendar_);
    shownActivityModel_.setRows(shownActivity());
    publishCounts();
}

// Every status gets an entry, zero included, so QML can read any key. countsChanged fires only
// when the map or today's count differs from the last published values.
void AppModel::publishCounts() {
    QVariantMap counts;
    for (SessionStatus status : allCases<SessionStatus>())
        counts.insert(qtext(rawValue(status)), static_cast<qlonglong>(lists_.count(status)));
    const int64_t today = lists_.completedToday();
    if (counts != statusCounts_ || today != completedToday_) {
        statusCounts_ = counts;
        completedToday_ = today;
        emit countsChanged();
    }
}

QVariantMap AppModel::statusCounts() const { return statusCounts_; }

}  // namespace harkwell
