/*
 * Tests the welcome checklist's rule functions by feeding them fixed facts and comparing whole
 * result values: providerState over a table of cases, providerNote, notificationRow for each
 * authorization, nextStep for pairs of agent states, and the accessibility label with its status
 * words. A fixed `now` and a formatter that ignores its date keep every age text predictable, and
 * stateOf binds both so each case gives only a provider and its facts. Each table loop streams the
 * case name into the failure message, so a failing row names itself.
 */
#include "app/views/WelcomeViews.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using State = ProviderDetection::State;

// Ages in the expected details are computed against this instant; for example, `now - 1800s` gives
// "30 min ago" in the silent case.
const Date now = dateFromUnixSeconds(1'800'000'000);
// Returns the same text for any date, so a case that reaches the formatter (an age past a day)
// shows exactly "a date" in its expected detail.
std::string formatted(Date) { return "a date"; }

ProviderState stateOf(Provider provider, ChecklistFacts facts) { return providerState(provider, facts, now, formatted); }

// Cases are listed in the order the rules are tried, and several carry facts that a later rule
// would also match, so the expected row proves which rule comes first.
TEST(WelcomeChecklist, ProviderRowRulesInOrder) {
    struct Case {
        const char* name;
        Provider provider;
        ChecklistFacts facts;
        ProviderState expected;
    };
    // Most cases that get past detection use this need, so only the health decides their row.
    const auto ready = SetupNeed::ready;
    // Worked ages: 5 s reads "just now", 1,800 s reads "30 min ago", and 200,000 s is past a day
    // (86,400 s), so it goes through the formatter and reads "a date". "repair" with notDetected
    // still gives a repair row, so the need is weighed before the missing detection; installed
    // with an unknown need stays "checking".
    const Case cases[] = {
        {"an unreadable file outranks everything", Provider::claudeCode,
         {true, State::installed, ready, IntegrationHealth::receiving(now)},
         {StepStatus::problem, "Its settings file can't be read safely, so Harkwell won't change it.",
          ProviderAction::showDetails}},
        {"before detection", Provider::claudeCode, {false, std::nullopt, SetupNeed::needsSetUp, {}},
         {StepStatus::checking, "Checking\u2026", ProviderAction::none}},
        {"repair", Provider::codexCLI, {false, State::notDetected, SetupNeed::needsRepair, {}},
         {StepStatus::toDo, "Some of Harkwell's entries are missing or out of date.", ProviderAction::repair}},
        {"config only needs set-up", Provider::codexCLI, {false, State::configOnly, SetupNeed::needsSetUp, {}},
         {StepStatus::toDo, "Found on this computer. Set Up shows the exact change to its settings before saving it.",
          ProviderAction::setUp}},
        {"not found", Provider::codexCLI, {false, State::notDetected, SetupNeed::needsSetUp, {}},
         {StepStatus::unavailable, "Not found on this computer.", ProviderAction::none}},
        {"state unknown after detection", Provider::codexCLI, {false, State::installed, SetupNeed::unknown, {}},
         {StepStatus::checking, "Checking\u2026", ProviderAction::none}},
        {"waiting, Codex", Provider::codexCLI, {false, State::installed, ready, IntegrationHealth::waiting(now - 60s)},
         {StepStatus::done, "Set up. Trust the hooks with /hooks in Codex, then start a session to confirm it.",
          ProviderAction::none}},
        {"waiting, Claude Code", Provider::claudeCode,
         {false, State::installed, ready, IntegrationHealth::waiting(now - 60s)},
         {StepStatus::done, "Set up. Start a Claude Code session in a folder you trust to confirm it.",
          ProviderAction::none}},
        {"silent", Provider::claudeCode, {false, State::installed, ready, IntegrationHealth::silent(now - 1800s)},
         {StepStatus::problem, "Set up 30 min ago, but no events since. Integrations lists what to check.",
          ProviderAction::showDetails}},
        {"receiving", Provider::claudeCode, {false, State::installed, ready, IntegrationHealth::receiving(now - 5s)},
         {StepStatus::done, "Ready. Last event just now.", ProviderAction::none}},
        {"receiving long ago", Provider::claudeCode,
         {false, State::installed, ready, IntegrationHealth::receiving(now - 200'000s)},
         {StepStatus::done, "Ready. Last event a date.", ProviderAction::none}},
        {"ready without a record", Provider::codexCLI, {false, State::installed, ready, IntegrationHealth{}},
         {StepStatus::done, "Ready. New sessions appear as soon as they start.", ProviderAction::none}},
    };
    // Streaming the case name makes the failure message say which row broke.
    for (const Case& c : cases) EXPECT_EQ(stateOf(c.provider, c.facts), c.expected) << c.name;
}

TEST(WelcomeChecklist, NotesOnlyUnderDoneAndToDoRows) {
    EXPECT_EQ(providerNote(Provider::claudeCode, StepStatus::done),
              "Reports permission requests, finished turns, failures and session end.");
    EXPECT_EQ(providerNote(Provider::codexCLI, StepStatus::toDo),
              "Reports prompts, finished turns and session end. Approval alerts are still being tested.");
    // Claude Code has a note for done, so an empty result for these three statuses comes from the
    // status alone.
    for (StepStatus s : {StepStatus::problem, StepStatus::unavailable, StepStatus::checking})
        EXPECT_EQ(providerNote(Provider::claudeCode, s), std::nullopt) << rawValue(s);
}

// The privacy sentence is appended to the detail of the done and notDetermined rows, so it is
// built once here.
TEST(WelcomeChecklist, NotificationRowPerAuthorization) {
    using A = NotificationAuthorization;
    const std::string privacy = "Banners name the agent and the project, never your prompt.";
    // No button means an empty buttonAction as well.
    EXPECT_EQ(notificationRow(A::authorized, true),
              (NotificationRow{StepStatus::done, "On. " + privacy, std::nullopt, ""}));
    // A provisional permission counts as done, like authorized.
    EXPECT_EQ(notificationRow(A::provisional, true).status, StepStatus::done);
    EXPECT_EQ(notificationRow(A::unknown, true),
              (NotificationRow{StepStatus::checking, "Checking\u2026", std::nullopt, ""}));
    // The request button does not depend on a settings program, so it appears even with
    // canOpenSettings false.
    EXPECT_EQ(notificationRow(A::notDetermined, false),
              (NotificationRow{StepStatus::toDo, "Get a banner when an agent needs you, finishes or fails. " + privacy,
                               "Enable Notifications", "request"}));
    // When denied, the detail explains that no notification service is running, and the button
    // only opens the settings program.
    EXPECT_EQ(notificationRow(A::denied, true).button, "Open Notification Settings");
    EXPECT_EQ(notificationRow(A::denied, true).detail,
              "No notification service is running on this desktop. Sessions are still tracked here.");
    // No settings program to open: no button.
    EXPECT_EQ(notificationRow(A::denied, false),
              (NotificationRow{StepStatus::toDo,
                               "No notification service is running on this desktop. Sessions are still tracked here.",
                               std::nullopt, ""}));
}

// The agent list is searched in order, and the notification step is considered only when no agent
// is picked.
TEST(WelcomeChecklist, NextStep) {
    using A = NotificationAuthorization;
    // These states differ only in status and action; their details are left empty so the
    // comparisons do not depend on them.
    const ProviderState setUp{StepStatus::toDo, "", ProviderAction::setUp};
    const ProviderState repair{StepStatus::toDo, "", ProviderAction::repair};
    const ProviderState settled{StepStatus::done, "", ProviderAction::none};
    const ProviderState details{StepStatus::problem, "", ProviderAction::showDetails};
    const ProviderState checking{StepStatus::checking, "", ProviderAction::none};
    // Builds a two-agent list in the order Claude Code, then Codex; `settingsProgram` defaults to
    // true so most cases leave the denied button available.
    auto next = [](ProviderState claude, ProviderState codex, A a, bool settingsProgram = true) {
        return nextStep({{Provider::claudeCode, claude}, {Provider::codexCLI, codex}}, a, settingsProgram);
    };
    // Both need set-up: Claude Code first.
    EXPECT_EQ(next(setUp, setUp, A::notDetermined), NextStep{Provider::claudeCode});
    // A settled Claude Code is skipped, so Codex's repair is the next step.
    EXPECT_EQ(next(settled, repair, A::notDetermined), NextStep{Provider::codexCLI});
    // A problem is passed over, as is an agent still being checked.
    EXPECT_EQ(next(details, setUp, A::authorized), NextStep{Provider::codexCLI});
    // No agent can be acted on while both are checking; a NextStep with no provider means the
    // notification permission.
    EXPECT_EQ(next(checking, checking, A::notDetermined), NextStep{std::nullopt});
    // Denied with a settings program to open still leaves the notification step.
    EXPECT_EQ(next(settled, settled, A::denied), NextStep{std::nullopt});
    // Without a notification service and nothing to open, nothing is left to do.
    EXPECT_EQ(next(settled, settled, A::denied, false), std::nullopt);
    // Not yet asked needs no settings program, so the notification step remains.
    EXPECT_EQ(next(settled, settled, A::notDetermined, false), NextStep{std::nullopt});
    // A problem row is never picked, and for these three authorizations the notification row
    // offers no step (unknown is still being checked), so nothing is returned.
    for (A a : {A::authorized, A::provisional, A::unknown}) EXPECT_EQ(next(settled, details, a), std::nullopt);
}

// The label joins the title, the status word and the detail as "title, word. detail".
TEST(WelcomeChecklist, AccessibilityLabelAndStatusWords) {
    EXPECT_EQ(checklistAccessibilityLabel("Notifications", StepStatus::toDo, "Get a banner."),
              "Notifications, to do. Get a banner.");
    EXPECT_EQ(statusWord(StepStatus::problem), "needs a look");
    EXPECT_EQ(statusWord(StepStatus::unavailable), "not available");
}

}  // namespace
}  // namespace harkwell
