#pragma once
// The welcome checklist: each agent's row from its detection, settings-file
// error, set-up need and health; the notification row from the permission;
// and the one next step whose button stands out.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/AppEnums.h"
#include "app/state/SetupReview.h"
#include "core/capture/AgentEvent.h"
#include "core/integration/IntegrationHealth.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

enum class StepStatus { done, toDo, unavailable, problem, checking };
HARKWELL_ENUM_CASES(StepStatus, StepStatus::done, StepStatus::toDo, StepStatus::unavailable, StepStatus::problem,
                    StepStatus::checking);
std::string_view rawValue(StepStatus status);
// Spoken in the row's accessibility label: "done", "to do", "not available", "needs a look", "checking".
std::string_view statusWord(StepStatus status);

enum class ProviderAction { setUp, repair, showDetails, none };
HARKWELL_ENUM_CASES(ProviderAction, ProviderAction::setUp, ProviderAction::repair, ProviderAction::showDetails,
                    ProviderAction::none);
std::string_view rawValue(ProviderAction action);

// What the checklist knows of one agent.
struct ChecklistFacts {
    bool settingsError = false;                        // an entry in integrationErrors
    std::optional<ProviderDetection::State> detection; // none before its first detection
    SetupNeed need = SetupNeed::unknown;
    IntegrationHealth health;
};

struct ProviderState {
    StepStatus status = StepStatus::checking;
    std::string detail;
    ProviderAction action = ProviderAction::none;

    bool operator==(const ProviderState&) const = default;
};
// The first matching rule decides; an age is written against `now`
// (`formatDateTime` past a day).
ProviderState providerState(Provider provider, const ChecklistFacts& facts, Date now,
                            const TimeFormatter& formatDateTime);
// What the agent's hooks report, under rows that are done or to do.
std::optional<std::string> providerNote(Provider provider, StepStatus status);

struct NotificationRow {
    StepStatus status = StepStatus::checking;
    std::string detail;
    std::optional<std::string> button;  // "Enable Notifications" or "Open Notification Settings"
    std::string buttonAction;           // "request" or "openSettings"

    bool operator==(const NotificationRow&) const = default;
};
NotificationRow notificationRow(NotificationAuthorization authorization, bool canOpenSettings);

// The next step: the first agent to set up or repair, else the notification
// permission while it is not asked for, or denied with a settings program to
// open, else nothing (also while the permission is still being checked).
struct NextStep {
    std::optional<Provider> provider;  // none: the notifications
    bool operator==(const NextStep&) const = default;
};
std::optional<NextStep> nextStep(const std::vector<std::pair<Provider, ProviderState>>& agents,
                                 NotificationAuthorization authorization, bool canOpenSettings);

// "Claude Code, to do. Found on this computer. …"
std::string checklistAccessibilityLabel(std::string_view title, StepStatus status, std::string_view detail);

// Why Set Up and Repair are disabled in a copy without a hook program.
inline constexpr std::string_view checklistMissingHelperToolTip =
    "Needs the app built by scripts/build-app.sh, which contains the helper to install.";

}  // namespace harkwell
