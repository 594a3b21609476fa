/*
 * Maps each event enumeration to its raw name, and each provider to the name shown to people.
 * Every switch covers each declared case with no default label, so a compiler with switch warnings
 * flags an enumerator added but left out here. The raw strings match the enumerator spellings, and
 * enumFromRaw in the header compares text against them, so changing one changes which text parses
 * to that case.
 */
#include "core/capture/AgentEvent.h"

namespace harkwell {

std::string_view rawValue(Provider value) {
    switch (value) {
        case Provider::claudeCode: return "claudeCode";
        case Provider::codexCLI: return "codexCLI";
    }
    // Reached only for a value outside the declared cases; an empty name matches no raw text a
    // parse would normally get.
    return "";
}

std::string_view rawValue(EventChannel value) {
    switch (value) {
        case EventChannel::hook: return "hook";
        case EventChannel::notify: return "notify";
    }
    return "";
}

std::string_view rawValue(EventOrigin value) {
    switch (value) {
        case EventOrigin::live: return "live";
        case EventOrigin::test: return "test";
        case EventOrigin::demo: return "demo";
    }
    return "";
}

std::string_view rawValue(EventCategory value) {
    switch (value) {
        case EventCategory::sessionStarted: return "sessionStarted";
        case EventCategory::promptSubmitted: return "promptSubmitted";
        case EventCategory::attentionRequested: return "attentionRequested";
        case EventCategory::activity: return "activity";
        case EventCategory::turnCompleted: return "turnCompleted";
        case EventCategory::turnFailed: return "turnFailed";
        case EventCategory::turnInterrupted: return "turnInterrupted";
        case EventCategory::sessionEnded: return "sessionEnded";
        case EventCategory::informational: return "informational";
        case EventCategory::unrecognized: return "unrecognized";
    }
    return "";
}

std::string_view rawValue(AttentionKind value) {
    switch (value) {
        case AttentionKind::permission: return "permission";
        case AttentionKind::input: return "input";
    }
    return "";
}

// Distinct from the raw value: "Codex CLI" here, "codexCLI" as raw text, and enumFromRaw accepts
// only the raw form.
std::string_view displayName(Provider provider) {
    switch (provider) {
        case Provider::claudeCode: return "Claude Code";
        case Provider::codexCLI: return "Codex CLI";
    }
    return "";
}

}  // namespace harkwell
