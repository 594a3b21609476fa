#pragma once
// The values of the app's integration flows: a reviewed set-up action and its
// phases, what an agent's integration needs after the last detection, and the
// outcome of a test event. Plain values; the app model drives them.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/AgentEvent.h"
#include "core/capture/Uuid.h"
#include "core/integration/ConfigFileWriter.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationSetup.h"

namespace harkwell {

// What a review does to an agent's hook configuration. A restore carries the
// backup it puts back; two restores are equal when their backups are.
struct SetupAction {
    enum class Kind { setUp, repair, uninstall, restore };

    Kind kind = Kind::setUp;
    std::optional<ConfigBackup> backup;  // restore only

    static SetupAction setUp() { return {Kind::setUp, std::nullopt}; }
    static SetupAction repair() { return {Kind::repair, std::nullopt}; }
    static SetupAction uninstall() { return {Kind::uninstall, std::nullopt}; }
    static SetupAction restore(ConfigBackup backup) { return {Kind::restore, std::move(backup)}; }

    // Set-up and repair install the hook entries and may copy the hook program.
    bool installs() const { return kind == Kind::setUp || kind == Kind::repair; }

    bool operator==(const SetupAction&) const = default;
};

HARKWELL_ENUM_CASES(SetupAction::Kind, SetupAction::Kind::setUp, SetupAction::Kind::repair,
                    SetupAction::Kind::uninstall, SetupAction::Kind::restore);
// "setUp", "repair", "uninstall", "restore".
std::string_view rawValue(SetupAction::Kind kind);
// The word of the set-up log line: "set-up", "repair", "uninstall", "restore".
std::string_view logWord(SetupAction::Kind kind);

// What an applied review did.
struct SetupOutcome {
    std::optional<std::string> backupPath;  // the backup written before the file was replaced
    bool wroteConfig = false;
    bool copiedHelper = false;

    bool operator==(const SetupOutcome&) const = default;
};

struct SetupPhase {
    enum class Kind { loading, ready, applying, done, failed };

    Kind kind = Kind::loading;
    SetupOutcome outcome;  // done
    std::string message;   // failed: the text shown to the user

    static SetupPhase loading() { return {Kind::loading, {}, {}}; }
    static SetupPhase ready() { return {Kind::ready, {}, {}}; }
    static SetupPhase applying() { return {Kind::applying, {}, {}}; }
    static SetupPhase done(SetupOutcome outcome) { return {Kind::done, std::move(outcome), {}}; }
    static SetupPhase failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }

    bool operator==(const SetupPhase&) const = default;
};

HARKWELL_ENUM_CASES(SetupPhase::Kind, SetupPhase::Kind::loading, SetupPhase::Kind::ready,
                    SetupPhase::Kind::applying, SetupPhase::Kind::done, SetupPhase::Kind::failed);
std::string_view rawValue(SetupPhase::Kind kind);

// One pending action on one agent's settings file, shown for review before
// anything is written. Late results find their review by `id`.
struct SetupReview {
    Uuid id;
    Provider provider = Provider::claudeCode;
    SetupAction action;
    std::filesystem::path configURL;
    // Fixed when the review opens: set-up or repair while the installed hook
    // program is not known to be current.
    bool copiesHelper = false;
    std::optional<ConfigChangePlan> plan;
    SetupPhase phase;

    // Something would be done: the hook program copied, or the file's text
    // changed (a file to be created counts as a change).
    bool hasWork() const { return copiesHelper || (plan && plan->originalText != plan->proposedText); }

    bool operator==(const SetupReview&) const = default;
};

// What an agent's integration needs, from the last detection.
enum class SetupNeed { needsSetUp, needsRepair, ready, unknown };
HARKWELL_ENUM_CASES(SetupNeed, SetupNeed::needsSetUp, SetupNeed::needsRepair, SetupNeed::ready,
                    SetupNeed::unknown);
std::string_view rawValue(SetupNeed need);

// unknown without a hook state for the agent; needsRepair for partial or
// stale entries, or complete entries whose installed hook program is missing,
// not executable or outdated; ready for complete entries with a current (or
// unjudged) hook program.
SetupNeed setupNeed(const std::map<Provider, HookInstallState>& states, std::optional<HelperStatus> helperStatus,
                    Provider provider);

// The short label of a hook state in the diagnostics report: "Ready",
// "Partially configured", "Needs repair", "Not configured".
std::string_view diagnosticsLabel(const HookInstallState& state);

// The last test event of one agent.
struct TestEventResult {
    bool succeeded = false;
    std::string message;

    bool operator==(const TestEventResult&) const = default;
};

}  // namespace harkwell
