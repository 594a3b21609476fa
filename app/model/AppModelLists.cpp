// The derived session and activity lists and the status counts.
#include "app/model/AppModelInternal.h"

#include <unordered_map>

#include "app/model/DateStyles.h"
#include "app/model/QtTextFolding.h"
#include "app/model/Settings.h"

namespace harkwell {
namespace {

// Times in explanations: the user's locale, abbreviated date with short time.
std::string formatTime(Date date) { return DateStyles::abbreviatedDateShortTime(date).toStdString(); }
}  // namespace

// ---------------------------------------------------------------- lists

SessionListInputs AppModel::listInputs() const {
    SessionListInputs inputs;
    inputs.sessions = &sessions_;
    inputs.activity = &activity_;
    inputs.demo = demo_ ? &*demo_ : nullptr;
    inputs.statusFilter = statusFilter_;
    inputs.providerFilter = providerFilter_;
    inputs.searchText = searchText_;
    inputs.showTestSessions = showTestSessions_;
    inputs.staleThresholdMinutes = settings_->staleThresholdMinutes();
    inputs.now = now_;
    return inputs;
}

const std::vector<SessionSnapshot>& AppModel::shownSessions() const {
    return SessionLists::shownSessions(listInputs());
}
std::vector<SessionSnapshot> AppModel::visibleSessions() const {
    return SessionLists::visibleSessions(listInputs(), qtTextFolding());
}
std::vector<SessionSnapshot> AppModel::attentionSessions() const {
    return SessionLists::attentionSessions(listInputs());
}
const std::vector<StoredEvent>& AppModel::shownActivity() const { return SessionLists::shownActivity(listInputs()); }
SessionStatus AppModel::displayStatus(const SessionSnapshot& session) const {
    return SessionLists::displayStatus(session, listInputs());
}
std::string AppModel::explanation(const SessionSnapshot& session) const {
    return SessionLists::explanation(session, listInputs(), formatTime);
}
int64_t AppModel::count(SessionStatus status) const { return SessionLists::count(listInputs(), status); }
int64_t AppModel::completedTodayCount() const {
    return SessionLists::completedTodayCount(listInputs(), clock_->now(), *calendar_);
}

void AppModel::refreshLists() {
    const SessionListInputs inputs = listInputs();
    // Every list is drawn from the shown sessions: build each row (with its
    // explanation sentence) once and reuse it for the filtered lists.
    const std::vector<SessionSnapshot>& shown = SessionLists::shownSessions(inputs);
    std::vector<SessionRow> shownRows;
    shownRows.reserve(shown.size());
    std::unordered_map<std::string, size_t> rowOf;
    for (const SessionSnapshot& session : shown) {
        rowOf.emplace(session.id(), shownRows.size());
        shownRows.push_back({session, SessionLists::displayStatus(session, inputs),
                             SessionLists::explanation(session, inputs, formatTime)});
    }
    auto rows = [&](const std::vector<SessionSnapshot>& sessions) {
        std::vector<SessionRow> result;
        result.reserve(sessions.size());
        for (const SessionSnapshot& session : sessions) {
            auto it = rowOf.find(session.id());
            if (it != rowOf.end() && shownRows[it->second].session == session) {
                result.push_back(shownRows[it->second]);
            } else {
                result.push_back({session, SessionLists::displayStatus(session, inputs),
                                  SessionLists::explanation(session, inputs, formatTime)});
            }
        }
        return result;
    };
    visibleSessionsModel_.setRows(rows(SessionLists::visibleSessions(inputs, qtTextFolding())));
    attentionSessionsModel_.setRows(rows(SessionLists::attentionSessions(inputs)));
    shownSessionsModel_.setRows(std::move(shownRows));
    shownActivityModel_.setRows(SessionLists::shownActivity(inputs));

    QVariantMap counts;
    for (SessionStatus status : allCases<SessionStatus>())
        counts.insert(qtext(rawValue(status)), static_cast<qlonglong>(SessionLists::count(inputs, status)));
    const int64_t today = SessionLists::completedTodayCount(inputs, clock_->now(), *calendar_);
    if (counts != statusCounts_ || today != completedToday_) {
        statusCounts_ = counts;
        completedToday_ = today;
        emit countsChanged();
    }
}

QVariantMap AppModel::statusCounts() const { return statusCounts_; }

}  // namespace harkwell
