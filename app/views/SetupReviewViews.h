#pragma once
// The set-up review sheet's words and buttons for each action and phase, and
// the display lines of the planned change's diff. Plain rules; the sheet
// lays them out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/SetupReview.h"
#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

// A path under the home folder as "~/..." (the home folder itself as "~").
std::string abbreviatedPath(const std::string& path, const std::string& home);

// "Set Up Claude Code", "Repair Codex CLI", "Uninstall …", "Restore settings.json".
std::string reviewTitle(SetupAction::Kind action, Provider provider, const std::string& configPath);
// What the action does. A restore names the backup's moment (written by
// `formatDateTime`, with seconds).
std::string reviewIntro(SetupAction::Kind action, Provider provider, std::optional<Date> backupCreatedAt,
                        const TimeFormatter& formatDateTime);
// What the agent itself still needs; only for set-up and repair.
std::optional<std::string> reviewAfterNote(SetupAction::Kind action, Provider provider);
// "Copy the helper to <path>, where the hooks run it."
std::string copyHelperText(const std::string& shownHelperPath);

struct PlanSummary {
    bool changesFile = false;
    // No change: "<path> already has the right entries. Nothing in it changes."
    std::string unchangedText;
    // A change: "Change <path>:" above the diff and the note below it.
    std::string changeTitle;
    std::string changeNote;

    bool operator==(const PlanSummary&) const = default;
};
// `createsFile` when there is no file yet; `shownBackupsFolder` where the copy goes.
PlanSummary planSummary(SetupAction::Kind action, const std::string& shownPath, bool changesFile, bool createsFile,
                        const std::string& shownBackupsFolder);

// "Claude Code is set up.", "… is repaired.", "Harkwell's entries were removed
// from …", "settings.json was restored."
std::string doneMessage(SetupAction::Kind action, Provider provider, const std::string& configPath);
// The action button's title: "Set Up", "Repair", "Uninstall", "Restore".
std::string_view actionButtonTitle(SetupAction::Kind action);

struct SheetButton {
    std::string title;
    // "showFile", "close", "reviewAgain", "done", "cancel" or "apply".
    std::string role;
    bool enabled = true;
    bool isDefault = false;      // Return
    bool isCancel = false;       // Escape
    bool destructive = false;

    bool operator==(const SheetButton&) const = default;
};
struct SheetFooter {
    std::optional<SheetButton> leading;
    std::vector<SheetButton> trailing;  // left to right

    bool operator==(const SheetFooter&) const = default;
};
SheetFooter sheetFooter(SetupPhase::Kind phase, SetupAction::Kind action, bool hasWork, bool configFileExists);

// ---- the diff

enum class DiffLineKind { context, removed, added, skipped };
HARKWELL_ENUM_CASES(DiffLineKind, DiffLineKind::context, DiffLineKind::removed, DiffLineKind::added,
                    DiffLineKind::skipped);
std::string_view rawValue(DiffLineKind kind);

struct DiffLine {
    std::string text;  // as shown: "⋯" for a hunk header, " " for an empty line
    DiffLineKind kind = DiffLineKind::context;

    bool operator==(const DiffLine&) const = default;
};
// One row per line of the unified diff (a final line feed gives a last,
// blank row). Only the two file header lines at the top are dropped: a
// removed or added line whose own text begins with "--" or "++" stays. Every
// hunk header, the first one's too, becomes a "⋯" row: its line numbers
// mean nothing to a reader.
std::vector<DiffLine> diffLines(std::string_view diff);

}  // namespace harkwell
