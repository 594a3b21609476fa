/*
 * Names the set-up enums for storage and logs, decides what an agent's integration needs from its
 * detected hook state and hook-program status, and labels hook states for diagnostics. Each
 * function is a switch over every case of its enum. The empty string or unknown after a switch is
 * reached only by a value outside the listed cases, such as one cast from an integer.
 */
#include "app/state/SetupReview.h"

namespace harkwell {

std::string_view rawValue(SetupAction::Kind kind) {
    switch (kind) {
        case SetupAction::Kind::setUp: return "setUp";
        case SetupAction::Kind::repair: return "repair";
        case SetupAction::Kind::uninstall: return "uninstall";
        case SetupAction::Kind::restore: return "restore";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// Differs from rawValue only for setUp, which the log spells with a hyphen.
std::string_view logWord(SetupAction::Kind kind) {
    switch (kind) {
        case SetupAction::Kind::setUp: return "set-up";
        case SetupAction::Kind::repair: return "repair";
        case SetupAction::Kind::uninstall: return "uninstall";
        case SetupAction::Kind::restore: return "restore";
    }
    return "";
}

std::string_view rawValue(SetupPhase::Kind kind) {
    switch (kind) {
        case SetupPhase::Kind::loading: return "loading";
        case SetupPhase::Kind::ready: return "ready";
        case SetupPhase::Kind::applying: return "applying";
        case SetupPhase::Kind::done: return "done";
        case SetupPhase::Kind::failed: return "failed";
    }
    return "";
}

std::string_view rawValue(SetupNeed need) {
    switch (need) {
        case SetupNeed::needsSetUp: return "needsSetUp";
        case SetupNeed::needsRepair: return "needsRepair";
        case SetupNeed::ready: return "ready";
        case SetupNeed::unknown: return "unknown";
    }
    return "";
}

SetupNeed setupNeed(const std::map<Provider, HookInstallState>& states, std::optional<HelperStatus> helperStatus,
                    Provider provider) {
    auto it = states.find(provider);
    // A provider with no entry in the map gets unknown, not needsSetUp, because there is no state
    // to judge it by.
    if (it == states.end()) return SetupNeed::unknown;
    switch (it->second.kind) {
        // Partial and stale entries both need a repair. The missing hooks or the stale count they
        // carry does not change the answer.
        case HookInstallState::Kind::partial:
        case HookInstallState::Kind::needsRepair: return SetupNeed::needsRepair;
        case HookInstallState::Kind::notConfigured: return SetupNeed::needsSetUp;
        // Complete entries are ready only when helperStatus is empty or current. For example,
        // installed with outdated, missing or notExecutable gives needsRepair.
        case HookInstallState::Kind::installed:
            // No status at all: the app carries no copy to compare with.
            return !helperStatus || *helperStatus == HelperStatus::current ? SetupNeed::ready : SetupNeed::needsRepair;
    }
    // Reached only by a hook state kind outside the four handled.
    return SetupNeed::unknown;
}

// The label ignores what a state carries: a partial state's hook names and a needsRepair count are
// dropped.
std::string_view diagnosticsLabel(const HookInstallState& state) {
    switch (state.kind) {
        case HookInstallState::Kind::installed: return "Ready";
        case HookInstallState::Kind::partial: return "Partially configured";
        case HookInstallState::Kind::needsRepair: return "Needs repair";
        case HookInstallState::Kind::notConfigured: return "Not configured";
    }
    return "";
}

}  // namespace harkwell
