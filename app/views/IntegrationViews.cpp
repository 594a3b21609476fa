/*
 * Turns the integration model's facts about each agent provider into the exact strings, rows and
 * button descriptions the integrations screen shows. Every function here is a plain mapping from
 * its arguments: none keeps state between calls, touches the disk or reads a clock, so the screen
 * passes in the current time and its own date formatters. The health note is built from
 * firstEventAdvice, healthTips and AgeFormatter. setupSteps expects the paths that installedTools
 * derives from the program folder. Each switch ends with a fallback return for a value outside its
 * enumerators.
 */
#include "app/views/IntegrationViews.h"

#include <filesystem>

#include "app/views/AgeFormatter.h"

namespace harkwell {

// A missing state means no detection has finished, and only then does isDetecting matter. Once a
// state exists it is shown even while another pass runs, so the label does not fall back to the
// pending text.
std::string detectionLabel(std::optional<ProviderDetection::State> state, bool isDetecting) {
    if (!state) return isDetecting ? "Detecting\u2026" : "Not checked";
    switch (*state) {
        case ProviderDetection::State::installed: return "Installed";
        case ProviderDetection::State::configOnly: return "Config found, executable not found";
        case ProviderDetection::State::notDetected: return "Not detected";
    }
    return "Not checked";
}

std::string integrationText(const std::optional<HookInstallState>& state) {
    if (!state) return "Unknown";
    switch (state->kind) {
        // The missing event names are joined in the order the state lists them, with a comma and
        // space between. So partial({"Stop", "SessionEnd"}) reads "Partially configured (missing
        // Stop, SessionEnd)".
        case HookInstallState::Kind::partial: {
            std::string missing;
            for (const std::string& event : state->missingEvents) {
                if (!missing.empty()) missing += ", ";
                missing += event;
            }
            return "Partially configured (missing " + missing + ")";
        }
        case HookInstallState::Kind::needsRepair:
            // No singular form: the count is a figure, not a phrase.
            return "Needs repair (" + std::to_string(state->staleHandlers) + " entries point at another helper path)";
        case HookInstallState::Kind::notConfigured: return "Not configured";
        case HookInstallState::Kind::installed: return "Ready";
    }
    return "Unknown";
}

// The caller's formatter decides how the date is worded. An absent date means no event was ever
// recorded.
std::string lastEventText(std::optional<Date> date, const TimeFormatter& formatDateTime) {
    return date ? formatDateTime(*date) : "never";
}

// ---------------------------------------------------------------- coverage

std::string_view rawValue(CoverageLevel level) {
    // Gives the enumerator's own spelling, unlike label, which is the wording shown to the user.
    switch (level) {
        case CoverageLevel::verified: return "verified";
        case CoverageLevel::documented: return "documented";
        case CoverageLevel::notInstalled: return "notInstalled";
        case CoverageLevel::unavailable: return "unavailable";
    }
    return "";
}

std::string_view label(CoverageLevel level) {
    switch (level) {
        case CoverageLevel::verified: return "Supported (tested)";
        case CoverageLevel::documented: return "Documented, not yet tested";
        case CoverageLevel::notInstalled: return "Not installed yet";
        case CoverageLevel::unavailable: return "Not available";
    }
    return "";
}

// The fallback matches the unavailable colour, so an unexpected level is drawn like a row that is
// not available.
std::string_view colourRole(CoverageLevel level) {
    switch (level) {
        case CoverageLevel::verified: return "green";
        case CoverageLevel::documented: return "blue";
        case CoverageLevel::notInstalled: return "orange";
        case CoverageLevel::unavailable: return "secondary";
    }
    return "secondary";
}

// Both tables are function-local statics, built once on the first call (thread-safe from C++11 on)
// and kept until exit, so the returned reference stays valid. Row order is display order, and
// callers index rows by position.
const std::vector<CoverageItem>& coverageItems(Provider provider) {
    static const std::vector<CoverageItem> claude{
        {"Working", CoverageLevel::verified, "UserPromptSubmit"},
        {"Needs Attention (permission)", CoverageLevel::verified, "PermissionRequest, with tool name"},
        {"Needs Attention (prompt notice, MCP input)", CoverageLevel::documented,
         "Notification permission_prompt / elicitation_*; interactive sessions only"},
        {"Back to Working after approval", CoverageLevel::verified, "PostToolUse / PostToolUseFailure"},
        {"Turn completed", CoverageLevel::verified, "Stop"},
        {"Failed", CoverageLevel::verified, "StopFailure (API errors, e.g. model_not_found)"},
        {"Session ended", CoverageLevel::verified, "SessionEnd (tracked separately from turn completion)"},
        {"Interrupted", CoverageLevel::unavailable,
         "Stop does not fire on user interrupt; the session shows Stale after the threshold"},
    };
    static const std::vector<CoverageItem> codex{
        {"Working", CoverageLevel::verified, "UserPromptSubmit hook"},
        {"Back to Working after a tool", CoverageLevel::verified, "PostToolUse hook"},
        {"Turn completed", CoverageLevel::verified,
         "Stop hook (notify agent-turn-complete also verified; duplicates merged by turn ID)"},
        {"Session ended", CoverageLevel::verified, "SessionEnd hook"},
        {"Needs Attention (approval)", CoverageLevel::verified,
         "PermissionRequest, with tool name; Codex's own approval prompt is unchanged"},
        {"Interrupted", CoverageLevel::verified, "Interrupt hook: Esc mid-turn, or declining an approval"},
        {"Failed", CoverageLevel::unavailable, "No documented failure event"},
    };
    // Every provider other than claudeCode gets the codex table.
    return provider == Provider::claudeCode ? claude : codex;
}

// ---------------------------------------------------------------- steps

CommandLineTools installedTools(const std::string& appProgramFolder) {
    // The folder holding the app's program is taken as <prefix>/bin, and its parent is the prefix.
    // So "/opt/harkwell/bin" yields ".../bin/harkwellctl" and ".../libexec/harkwell/" plus the
    // helper's executable name. This is path arithmetic only: nothing checks that either file
    // exists.
    const std::filesystem::path bin = appProgramFolder;
    const std::filesystem::path prefix = bin.parent_path();
    return {(bin / "harkwellctl").string(),
            (prefix / "libexec" / "harkwell" / HookInstallSpec::helperExecutableName).string()};
}

std::vector<SetupStep> setupSteps(Provider provider, const CommandLineTools& tools) {
    // Both paths are quoted once here and reused in every command, so a prefix holding a space or
    // a single quote stays one shell word in each step.
    const std::string ctl = HookInstallSpec::shellQuote(tools.harkwellctl);
    const std::string hook = HookInstallSpec::shellQuote(tools.harkwellHook);
    // Four steps, each with a command, in the order the user runs them: copy the helper, preview
    // the plan, install, and the uninstall line for later.
    if (provider == Provider::claudeCode) {
        return {
            {"Copy the helper to its stable location (~/.local/share/Harkwell/bin), so hooks keep working if the "
             "app moves:",
             ctl + " helper install --from " + hook},
            {"Preview the exact change to ~/.claude/settings.json. Nothing is written:",
             ctl + " hooks plan --provider claude --config default"},
            {"Apply it. A timestamped backup is made first, and all other settings and hooks are preserved:",
             ctl + " hooks install --provider claude --config default --yes"},
            {"Interactive sessions run hooks only in folders you have trusted in Claude Code. To remove only "
             "Harkwell's entries later:",
             ctl + " hooks uninstall --provider claude --config default --yes"},
        };
    }
    // Any other provider gets two steps. Only the preview carries a command; the second step is
    // text alone, so its command is nullopt and the screen must show it without one.
    return {
        {"Codex support covers the verified events only (see the coverage table). Preview the change to "
         "~/.codex/hooks.json:",
         ctl + " hooks plan --provider codex --config default"},
        {"After applying with --yes, Codex skips the new hooks until you review and trust them with /hooks inside "
         "Codex. Harkwell does not bypass that review.",
         std::nullopt},
    };
}

// The index is zero-based and the shown number one-based: index 1 gives "2. ".
std::string numberedStepText(size_t index, const SetupStep& step) {
    return std::to_string(index + 1) + ". " + step.text;
}

// ---------------------------------------------------------------- health

std::string_view firstEventAdvice(Provider provider) {
    return provider == Provider::claudeCode
               ? "Start a Claude Code session in a folder you trust to confirm it."
               : "Trust the hooks with /hooks in Codex, then start a session to confirm it.";
}

// Three tips. The first depends on the provider, the second is shared, and the third names the
// agent through displayName.
std::vector<std::string> healthTips(Provider provider) {
    return {
        provider == Provider::claudeCode
            ? "Interactive sessions run hooks only in folders you've trusted in Claude Code."
            : "Codex skips new hooks until you trust them: run /hooks in Codex and approve the Harkwell entries.",
        "A session that was already running at setup may not pick up the new hooks. Start a new one.",
        "Send Test Event checks Harkwell's side. If it works, " + std::string(displayName(provider)) +
            " isn't running the hooks.",
    };
}

HealthNote healthNote(Provider provider, const IntegrationHealth& health, Date now, const TimeFormatter& formatTime,
                      const TimeFormatter& formatDateTime) {
    // Default-constructed with kind none and empty strings. Receiving and notApplicable return it
    // untouched, so it equals HealthNote{}.
    HealthNote note;
    switch (health.kind) {
        case IntegrationHealth::Kind::waiting:
            note.kind = HealthNote::Kind::waiting;
            // Time only: the wait lasts at most the grace period.
            note.title = "Waiting for the first event since setup at " + formatTime(health.date) + ". " +
                         std::string(firstEventAdvice(provider));
            break;
        case IntegrationHealth::Kind::silent:
            note.kind = HealthNote::Kind::silent;
            // The age comes from AgeFormatter against the caller's now. A setup 7200 s ago gives
            // 7200 / 3600 = 2, "2 h ago"; past a day it is the date written by formatDateTime.
            note.title = "No events since it was set up, " + AgeFormatter::string(health.date, now, formatDateTime) + ".";
            note.lead = "If you've used " + std::string(displayName(provider)) + " since:";
            // Each tip gets a bullet (U+2022) and two spaces. Lead and tips stay empty for the
            // waiting kind.
            for (const std::string& tip : healthTips(provider)) note.tips.push_back("\u2022  " + tip);
            break;
        case IntegrationHealth::Kind::receiving:
        case IntegrationHealth::Kind::notApplicable: break;
    }
    return note;
}

// ---------------------------------------------------------------- actions

std::vector<SetupButton> setupButtons(SetupNeed need, bool hasBundledHelper, bool testing) {
    // Shared by the repair and ready rows. It is never prominent and always enabled, since this
    // flag does not depend on a bundled helper.
    const SetupButton uninstall{"Uninstall\u2026", "uninstall", false, true};
    switch (need) {
        // Set Up and Repair are prominent but enabled only when the app carries a helper to
        // install. missingHelperText explains the disabled case under the same condition.
        case SetupNeed::needsSetUp: return {{"Set Up\u2026", "setUp", true, hasBundledHelper}};
        case SetupNeed::needsRepair: return {{"Repair\u2026", "repair", true, hasBundledHelper}, uninstall};
        case SetupNeed::ready:
            // While a test is sending, the button is relabelled and disabled.
            return {{testing ? "Sending\u2026" : "Send Test Event", "test", false, !testing}, uninstall};
        case SetupNeed::unknown: return {};
    }
    return {};
}

std::optional<std::string> helperNote(SetupNeed need, const std::optional<HookInstallState>& state,
                                      std::optional<HelperStatus> helperStatus) {
    // The note belongs to the repair row only. Partial, stale or absent entries are already the
    // reason to repair, and an unknown helper status has nothing to report, so all of these give
    // no note. Only fully installed entries with a known status reach the switch.
    if (need != SetupNeed::needsRepair) return std::nullopt;
    // Missing or stale entries are the reason to repair; the program is then not the story.
    if (!state || state->kind != HookInstallState::Kind::installed || !helperStatus) return std::nullopt;
    switch (*helperStatus) {
        case HelperStatus::current: return std::nullopt;
        case HelperStatus::missing:
            return "The helper the hooks run is missing, so no events are recorded. Repair installs it again.";
        case HelperStatus::outdated: return "The installed helper is from an older version of Harkwell. Repair replaces it.";
        case HelperStatus::notExecutable: return "The installed helper can't be run. Repair installs it again.";
    }
    return std::nullopt;
}

std::optional<std::string> missingHelperText(SetupNeed need, bool hasBundledHelper) {
    // Shown only when the helper is absent and the need is one whose button that absence disables.
    // This matches the enabled flag setupButtons gives Set Up and Repair.
    if (hasBundledHelper || (need != SetupNeed::needsSetUp && need != SetupNeed::needsRepair)) return std::nullopt;
    return "Set Up and Repair need the app built by scripts/build-app.sh, which contains the helper to install.";
}

// ---------------------------------------------------------------- editors

std::vector<EditorRow> editorRows(const std::vector<EditorFacts>& editors) {
    // One row per editor, in input order. An empty list gives an empty list.
    std::vector<EditorRow> rows;
    for (const EditorFacts& editor : editors) {
        // Both install fields start empty. Only an editor without the extension gets them filled
        // below, each naming that editor.
        EditorRow row{editor.name, editor.bundleIdentifier, editor.hasExtension, std::nullopt, std::nullopt};
        if (!editor.hasExtension) {
            row.installTitle = "Install in " + editor.name + "\u2026";
            row.installToolTip = "Opens the extension's page in " + editor.name + ", where you click Install";
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace harkwell
