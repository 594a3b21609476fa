// Navigation: the gestures that take the user to a session. Until the terminal
// jump exists every gesture reveals the session in the main window.
#include "app/model/AppModelInternal.h"

namespace harkwell {

void AppModel::reveal(const std::string& sessionID) {
    setSection(SidebarSection::overview);
    if (statusFilter_ != StatusFilter::all) setStatusFilter(StatusFilter::all);
    setSelectedSessionID(sessionID);
    openMainWindow();
}

void AppModel::bringUp(const SessionSnapshot& session) { reveal(session.id()); }

void AppModel::bringUp(const QString& sessionID) { reveal(sessionID.toStdString()); }

void AppModel::goToNextWaitingAgent() {
    std::vector<std::string> ids;
    const auto waiting = attentionSessions();
    for (const SessionSnapshot& session : waiting) ids.push_back(session.id());
    auto pick = waitingCycle_.next(ids, clock_->now());
    if (!pick) return;
    appendLog("app: next waiting agent session=" + *pick);
    for (const SessionSnapshot& session : waiting)
        if (session.id() == *pick) return bringUp(session);
}

void AppModel::openFromNotification(const std::string& sessionID) { reveal(sessionID); }

}  // namespace harkwell
