#pragma once
// The plain-text diagnostics report a user copies and passes on: versions, the
// data folder, notification permission, stored events and sessions, the spool
// backlog, what was found of each agent and the hook program's last log lines.
// It is sanitized: the home folder is written as "~" in every path shown, and
// log lines are cleaned as the diagnostic log cleans its messages. The caller
// gathers every value; the report only formats.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/AgentEvent.h"
#include "core/capture/Date.h"
#include "core/capture/HarkwellPaths.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

struct DiagnosticsReport {
    std::string appVersion;
    std::string helperVersion;
    HarkwellPaths paths;
    std::vector<ProviderDetection> detections;
    std::map<Provider, std::string> integrationStates;
    std::map<Provider, std::string> integrationHealth;
    std::string notificationAuthorization;
    std::optional<int64_t> storedEventCount;  // nullopt: no event store at hand
    std::map<SessionStatus, int64_t> sessionCountsByStatus;
    std::optional<Date> lastEventAt;
    int64_t pendingSpoolFiles = 0;
    std::vector<std::string> helperLogTail;

    // The report, lines joined by "\n", no line feed at the end. Line 2 names
    // this system as "Linux" and the PRETTY_NAME of os-release. Never fails.
    std::string render() const;
    // The same with the home folder and the operating-system text given, so the
    // text does not depend on the machine.
    std::string render(std::string_view homeFolder, std::string_view systemVersion) const;

    // The last `lines` non-empty lines of the file, oldest first; empty when
    // the file cannot be read or is not UTF-8 text.
    static std::vector<std::string> tail(const std::string& file, size_t lines);

    // "Linux" followed by the PRETTY_NAME of /etc/os-release (falling back to
    // /usr/lib/os-release), or "Linux" alone when neither names one.
    static std::string systemVersionText();
    // The unquoted PRETTY_NAME value of an os-release text; nullopt when absent or empty.
    static std::optional<std::string> prettyName(std::string_view osReleaseText);

    bool operator==(const DiagnosticsReport&) const = default;
};

}  // namespace harkwell
