// The diagnostics text: the report a user copies when asking for help, built
// from the model's state of the moment, the spool folder and the hook
// program's log. Demo data never enters it.
#include "app/model/AppModelInternal.h"

#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "core/diagnostics/DiagnosticsReport.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolDrainer.h"

namespace harkwell {

std::string AppModel::diagnosticsText() const {
    // Stored sessions by the status they show: a working session silent past
    // the threshold counts as stale.
    const SessionListInputs inputs = sessions_->listInputs();
    std::map<SessionStatus, int64_t> counts;
    std::optional<Date> lastEventAt;
    for (const SessionSnapshot& session : sessions_->stored()) {
        ++counts[SessionLists::displayStatus(session, inputs)];
        if (!lastEventAt || session.lastSeenAt > *lastEventAt) lastEventAt = session.lastSeenAt;
    }
    std::map<Provider, std::string> states;
    for (const auto& [provider, state] : integrationStates_) states[provider] = std::string(diagnosticsLabel(state));
    std::map<Provider, std::string> health;
    for (Provider provider : allCases<Provider>()) {
        if (auto line = integrationHealth(provider).diagnosticDescription()) health[provider] = *line;
    }
    // Without a store there is no count to give: "unavailable", never 0.
    const std::optional<int64_t> storedEvents =
        ingestion_ ? std::optional<int64_t>(sessions_->storedEventCount()) : std::nullopt;

    const DiagnosticsReport report{
        .appVersion = appVersion(),
        .helperVersion = std::string(PayloadNormalizer::adapterVersion),
        .paths = paths_,
        .detections = detections_,
        .integrationStates = std::move(states),
        .integrationHealth = std::move(health),
        .notificationAuthorization = std::string(label(notifications_->authorization())),
        .storedEventCount = storedEvents,
        .sessionCountsByStatus = std::move(counts),
        .lastEventAt = lastEventAt,
        .pendingSpoolFiles = SpoolDrainer(paths_, 2.0).pendingSegmentCount(),
        .helperLogTail = DiagnosticsReport::tail(paths_.helperLogFile(), 10),
    };
    return report.render();
}

void AppModel::refreshDiagnostics() {
    const QString text = qtext(diagnosticsText());
    if (text == diagnosticsReport_) return;
    diagnosticsReport_ = text;
    emit diagnosticsReportChanged();
}

}  // namespace harkwell
