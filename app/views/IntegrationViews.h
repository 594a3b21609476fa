#pragma once
// What the integrations screen says about each agent: the detection and
// integration texts of its card, the event coverage tables, the command-line
// steps that do the same set-up from a shell, the health note, the set-up
// actions that fit its state and the editor extension rows. Plain rules; the
// screen only lays them out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/SetupReview.h"
#include "core/capture/AgentEvent.h"
#include "core/integration/HookConfigMerger.h"
#include "core/integration/IntegrationHealth.h"
#include "core/integration/ProviderDetector.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

// ---- the card's header and rows

// "Detecting…" / "Not checked" before a detection of the agent, else the
// detection's state: "Installed", "Config found, executable not found", "Not detected".
std::string detectionLabel(std::optional<ProviderDetection::State> state, bool isDetecting);
// "Unknown" without a state; "Partially configured (missing Stop, SessionEnd)";
// "Needs repair (N entries point at another helper path)"; "Not configured"; "Ready".
std::string integrationText(const std::optional<HookInstallState>& state);
// The date written by `formatDateTime`, or "never".
std::string lastEventText(std::optional<Date> date, const TimeFormatter& formatDateTime);

// ---- coverage tables

enum class CoverageLevel { verified, documented, notInstalled, unavailable };
HARKWELL_ENUM_CASES(CoverageLevel, CoverageLevel::verified, CoverageLevel::documented,
                    CoverageLevel::notInstalled, CoverageLevel::unavailable);
std::string_view rawValue(CoverageLevel level);
// "Supported (tested)", "Documented, not yet tested", "Not installed yet", "Not available".
std::string_view label(CoverageLevel level);
// The colour the label is drawn in: "green", "blue", "orange", "secondary".
std::string_view colourRole(CoverageLevel level);

struct CoverageItem {
    std::string signal;  // unique within its table
    CoverageLevel level = CoverageLevel::verified;
    std::string note;

    bool operator==(const CoverageItem&) const = default;
};

// Which session signals the agent's hooks deliver: 8 rows for Claude Code, 7 for Codex CLI.
const std::vector<CoverageItem>& coverageItems(Provider provider);

// ---- command-line steps

// The command-line programs the installed app carries.
struct CommandLineTools {
    std::string harkwellctl;   // <prefix>/bin/harkwellctl
    std::string harkwellHook;  // <prefix>/libexec/harkwell/harkwell-hook

    bool operator==(const CommandLineTools&) const = default;
};
// The installed layout around the folder that holds the app's own program
// (<prefix>/bin): nothing is looked up on disk.
CommandLineTools installedTools(const std::string& appProgramFolder);

struct SetupStep {
    std::string text;
    std::optional<std::string> command;  // a whole shell command line

    bool operator==(const SetupStep&) const = default;
};

// The same set-up from a shell, with both program paths shell-quoted: four
// steps for Claude Code, two for Codex CLI (only the first with a command).
std::vector<SetupStep> setupSteps(Provider provider, const CommandLineTools& tools);
// "1. " + text for the first step.
std::string numberedStepText(size_t index, const SetupStep& step);

// ---- health note

// What confirms a fresh set-up while its first event is awaited: "Start a
// Claude Code session in a folder you trust to confirm it." or Codex's hook review.
std::string_view firstEventAdvice(Provider provider);

// Three troubleshooting lines for an agent that stays silent.
std::vector<std::string> healthTips(Provider provider);

struct HealthNote {
    enum class Kind { none, waiting, silent };
    Kind kind = Kind::none;
    std::string title;              // the label next to the hourglass or the warning sign
    std::string lead;               // silent: "If you've used <agent> since:"
    std::vector<std::string> tips;  // silent: "•  " + each tip

    bool operator==(const HealthNote&) const = default;
};
// Nothing while receiving or not applicable. Waiting names the set-up time
// (`formatTime`, time only); silent gives its age against `now`, written by
// `formatDateTime` past a day.
HealthNote healthNote(Provider provider, const IntegrationHealth& health, Date now, const TimeFormatter& formatTime,
                      const TimeFormatter& formatDateTime);

// ---- set-up actions row

struct SetupButton {
    std::string title;
    std::string action;  // "setUp", "repair", "uninstall" or "test"
    bool prominent = false;
    bool enabled = true;

    bool operator==(const SetupButton&) const = default;
};
// The buttons of a need, left to right. Set Up and Repair wait for a hook
// program to install; Send Test Event reads "Sending…" while its test runs.
std::vector<SetupButton> setupButtons(SetupNeed need, bool hasBundledHelper, bool testing);
// The note about the installed hook program: only for complete entries that
// need repair because of the program itself.
std::optional<std::string> helperNote(SetupNeed need, const std::optional<HookInstallState>& state,
                                      std::optional<HelperStatus> helperStatus);
// Why Set Up and Repair are disabled in a copy without a hook program.
std::optional<std::string> missingHelperText(SetupNeed need, bool hasBundledHelper);
// The restore menu offers at most this many backups, the newest.
inline constexpr size_t restoreMenuLimit = 12;

// ---- editor extension card

// An installed editor as the model found it.
struct EditorFacts {
    std::string name;
    std::string bundleIdentifier;  // the row's identity
    bool hasExtension = false;

    bool operator==(const EditorFacts&) const = default;
};

struct EditorRow {
    std::string name;
    std::string bundleIdentifier;
    bool hasExtension = false;
    // For an editor without the extension: "Install in Cursor…" and its tooltip.
    std::optional<std::string> installTitle;
    std::optional<std::string> installToolTip;

    bool operator==(const EditorRow&) const = default;
};
// One row per installed editor, in the order given.
std::vector<EditorRow> editorRows(const std::vector<EditorFacts>& editors);

}  // namespace harkwell
