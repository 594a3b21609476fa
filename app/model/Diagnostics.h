#pragma once
// The diagnostics screen's report: the text a user copies when asking for
// help. The versions, the data folder, the spool backlog and the hook
// program's last log lines are read here; what the rest of the app knows of
// the moment (stored events and sessions, agents, the permission) comes
// through the context. Demo data never enters it.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "core/capture/HarkwellPaths.h"

namespace harkwell {

struct DiagnosticsReport;

// What the report is given by the rest of the app.
struct DiagnosticsContext {
    HarkwellPaths paths;
    std::string appVersion;
    // Fills the report's fields that the app's state of the moment gives.
    std::function<void(DiagnosticsReport& report)> describeState;
};

class Diagnostics final : public QObject {
    Q_OBJECT
    // The report as of the latest refresh(); empty before the first.
    Q_PROPERTY(QString report READ report NOTIFY reportChanged)

public:
    explicit Diagnostics(DiagnosticsContext context, QObject* parent = nullptr);

    // The sanitized report, as of now.
    std::string text() const;
    const QString& report() const { return report_; }
    // Renews `report`.
    Q_INVOKABLE void refresh();

signals:
    void reportChanged();

private:
    DiagnosticsContext context_;
    QString report_;
};

}  // namespace harkwell
