// The app model and its diagnostics part: what the report says of the app's
// state of the moment (stored sessions by the status they show, the agents'
// integrations and health, the permission, the stored events). Demo data
// never enters it.
#include "app/model/AppModel.h"

#include "app/model/Diagnostics.h"
#include "app/model/Integrations.h"
#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "core/diagnostics/DiagnosticsReport.h"

namespace harkwell {

void AppModel::setUpDiagnostics() {
    diagnostics_ = std::make_unique<Diagnostics>(
        DiagnosticsContext{paths_, appVersion(), [this](DiagnosticsReport& report) { describeState(report); }}, this);
}

void AppModel::describeState(DiagnosticsReport& report) const {
    // Stored sessions by the status they show: a working session silent past
    // the threshold counts as stale.
    const SessionListInputs inputs = sessions_->listInputs();
    for (const SessionSnapshot& session : sessions_->stored()) {
        ++report.sessionCountsByStatus[SessionLists::displayStatus(session, inputs)];
        if (!report.lastEventAt || session.lastSeenAt > *report.lastEventAt) report.lastEventAt = session.lastSeenAt;
    }
    for (const auto& [provider, state] : integrations_->integrationStates())
        report.integrationStates[provider] = std::string(diagnosticsLabel(state));
    for (Provider provider : allCases<Provider>()) {
        if (auto line = integrations_->integrationHealth(provider).diagnosticDescription()) report.integrationHealth[provider] = *line;
    }
    report.detections = integrations_->detections();
    report.notificationAuthorization = std::string(label(notifications_->authorization()));
    // Without a store there is no count to give: "unavailable", never 0.
    report.storedEventCount = ingestion_ ? std::optional<int64_t>(sessions_->storedEventCount()) : std::nullopt;
}

}  // namespace harkwell
