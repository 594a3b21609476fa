// The diagnostics part: the parts of the report it reads itself, and the
// report renewed for the screen only when its text changed.
#include "app/model/Diagnostics.h"

#include "app/model/PropertyValues.h"
#include "core/capture/PayloadNormalizer.h"
#include "core/capture/SpoolDrainer.h"
#include "core/diagnostics/DiagnosticsReport.h"

namespace harkwell {

Diagnostics::Diagnostics(DiagnosticsContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {}

std::string Diagnostics::text() const {
    DiagnosticsReport report{
        .appVersion = context_.appVersion,
        .helperVersion = std::string(PayloadNormalizer::adapterVersion),
        .paths = context_.paths,
        .detections = {},
        .integrationStates = {},
        .integrationHealth = {},
        .notificationAuthorization = {},
        .storedEventCount = std::nullopt,
        .sessionCountsByStatus = {},
        .lastEventAt = std::nullopt,
        .pendingSpoolFiles = SpoolDrainer(context_.paths, 2.0).pendingSegmentCount(),
        .helperLogTail = DiagnosticsReport::tail(context_.paths.helperLogFile(), 10),
    };
    // The app's state of the moment fills in the rest.
    if (context_.describeState) context_.describeState(report);
    return report.render();
}

void Diagnostics::refresh() {
    const QString text = qtext(this->text());
    if (text == report_) return;
    report_ = text;
    emit reportChanged();
}

}  // namespace harkwell
