/*
 * Works out the welcome checklist: for each provider a status, a detail text and an offered
 * action, plus a notification row, the step to suggest next and a spoken label. providerState
 * checks its facts in a fixed order: settings error, pending detection, setup need, then
 * integration health. An earlier condition therefore hides every later one. nextStep reads the
 * actions providerState produced and calls the same permissionButton that notificationRow uses, so
 * the suggested step matches a button the checklist shows.
 */
#include "app/views/WelcomeViews.h"

#include "app/views/AgeFormatter.h"
#include "app/views/IntegrationViews.h"
#include "app/views/SettingsViews.h"

namespace harkwell {

// Identifier-style names, as opposed to statusWord's spoken words.
std::string_view rawValue(StepStatus status) {
    switch (status) {
        case StepStatus::done: return "done";
        case StepStatus::toDo: return "toDo";
        case StepStatus::unavailable: return "unavailable";
        case StepStatus::problem: return "problem";
        case StepStatus::checking: return "checking";
    }
    return "";
}

// Spoken words placed into checklistAccessibilityLabel.
std::string_view statusWord(StepStatus status) {
    switch (status) {
        case StepStatus::done: return "done";
        case StepStatus::toDo: return "to do";
        case StepStatus::unavailable: return "not available";
        case StepStatus::problem: return "needs a look";
        case StepStatus::checking: return "checking";
    }
    return "";
}

std::string_view rawValue(ProviderAction action) {
    switch (action) {
        case ProviderAction::setUp: return "setUp";
        case ProviderAction::repair: return "repair";
        case ProviderAction::showDetails: return "showDetails";
        case ProviderAction::none: return "none";
    }
    return "";
}

ProviderState providerState(Provider provider, const ChecklistFacts& facts, Date now,
                            const TimeFormatter& formatDateTime) {
    // An unreadable settings file outranks everything: nothing may be changed in it.
    if (facts.settingsError)
        return {StepStatus::problem, "Its settings file can't be read safely, so Harkwell won't change it.",
                ProviderAction::showDetails};
    // While detection has no result the step shows checking before need is looked at.
    if (!facts.detection) return {StepStatus::checking, "Checking\u2026", ProviderAction::none};
    switch (facts.need) {
        case SetupNeed::needsRepair:
            return {StepStatus::toDo, "Some of Harkwell's entries are missing or out of date.", ProviderAction::repair};
        case SetupNeed::needsSetUp:
            // needsSetUp splits on detection: not detected means unavailable with no action,
            // otherwise Set Up is offered.
            if (*facts.detection == ProviderDetection::State::notDetected)
                return {StepStatus::unavailable, "Not found on this computer.", ProviderAction::none};
            return {StepStatus::toDo,
                    "Found on this computer. Set Up shows the exact change to its settings before saving it.",
                    ProviderAction::setUp};
        case SetupNeed::unknown: return {StepStatus::checking, "Checking\u2026", ProviderAction::none};
        // Only a ready setup goes on to the health check below.
        case SetupNeed::ready: break;
    }
    switch (facts.health.kind) {
        case IntegrationHealth::Kind::waiting:
            return {StepStatus::done, "Set up. " + std::string(firstEventAdvice(provider)), ProviderAction::none};
        case IntegrationHealth::Kind::silent:
            return {StepStatus::problem,
                    "Set up " + AgeFormatter::string(facts.health.date, now, formatDateTime) +
                        ", but no events since. Integrations lists what to check.",
                    ProviderAction::showDetails};
        case IntegrationHealth::Kind::receiving:
            return {StepStatus::done,
                    "Ready. Last event " + AgeFormatter::string(facts.health.date, now, formatDateTime) + ".",
                    ProviderAction::none};
        case IntegrationHealth::Kind::notApplicable:
            return {StepStatus::done, "Ready. New sessions appear as soon as they start.", ProviderAction::none};
    }
    // Reached only for a health kind outside the listed cases.
    return {StepStatus::checking, "Checking\u2026", ProviderAction::none};
}

std::optional<std::string> providerNote(Provider provider, StepStatus status) {
    if (status != StepStatus::done && status != StepStatus::toDo) return std::nullopt;
    if (provider == Provider::claudeCode) return "Reports permission requests, finished turns, failures and session end.";
    return "Reports prompts, finished turns and session end. Approval alerts are still being tested.";
}

NotificationRow notificationRow(NotificationAuthorization authorization, bool canOpenSettings) {
    const std::string privacy = "Banners name the agent and the project, never your prompt.";
    NotificationRow row;
    switch (authorization) {
        case NotificationAuthorization::authorized:
        // Authorized and provisional both count as done.
        case NotificationAuthorization::provisional: row = {StepStatus::done, "On. " + privacy, std::nullopt, ""}; break;
        case NotificationAuthorization::unknown: row = {StepStatus::checking, "Checking\u2026", std::nullopt, ""}; break;
        case NotificationAuthorization::notDetermined:
            row = {StepStatus::toDo, "Get a banner when an agent needs you, finishes or fails. " + privacy,
                   std::nullopt, ""};
            break;
        case NotificationAuthorization::denied:
            row = {StepStatus::toDo, std::string(noNotificationService) + " Sessions are still tracked here.",
                   std::nullopt, ""};
            break;
    }
    // The button comes from permissionButton; without one the row keeps nullopt and an empty
    // action.
    if (auto button = permissionButton(authorization, canOpenSettings)) {
        row.button = button->title;
        row.buttonAction = button->action;
    }
    return row;
}

std::optional<NextStep> nextStep(const std::vector<std::pair<Provider, ProviderState>>& agents,
                                 NotificationAuthorization authorization, bool canOpenSettings) {
    // The first agent in list order needing set-up or repair wins; showDetails does not count.
    for (const auto& [provider, state] : agents) {
        if (state.action == ProviderAction::setUp || state.action == ProviderAction::repair)
            return NextStep{provider};
    }
    // If no agent needs work but notifications still offer a button, the next step names no
    // provider; with nothing left the result is nullopt.
    if (permissionButton(authorization, canOpenSettings)) return NextStep{std::nullopt};
    return std::nullopt;
}

std::string checklistAccessibilityLabel(std::string_view title, StepStatus status, std::string_view detail) {
    return std::string(title) + ", " + std::string(statusWord(status)) + ". " + std::string(detail);
}

}  // namespace harkwell
