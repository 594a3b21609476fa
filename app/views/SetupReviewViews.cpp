/*
 * Builds the set-up review sheet's texts, button sets and diff rows for each action (set up,
 * repair, uninstall, restore) and phase. Each function maps its arguments straight to strings or
 * small structs, with no shared state, so the functions can be called in any order. Titles and
 * done messages name the provider, except for restore, which names the config file. sheetFooter
 * decides which buttons each phase enables. diffLines splits a unified diff into rows, drops only
 * the top header pair and turns every hunk header into a gap row.
 */
#include "app/views/SetupReviewViews.h"

#include <filesystem>

namespace harkwell {
namespace {

// Returns the last path component, e.g. "/h/.codex/hooks.json" gives "hooks.json"; restore titles
// and done messages show only this.
std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string abbreviatedPath(const std::string& path, const std::string& home) {
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // An empty or root home abbreviates nothing, since every absolute path would otherwise match
    // it.
    if (base.empty() || base == "/") return path;
    if (path == base) return "~";
    // Requiring '/' right after the prefix keeps "/home/user2/x" from matching home "/home/u". The
    // remainder keeps its leading slash, giving "~/.claude/settings.json".
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/')
        return "~" + path.substr(base.size());
    return path;
}

std::string reviewTitle(SetupAction::Kind action, Provider provider, const std::string& configPath) {
    const std::string name(displayName(provider));
    switch (action) {
        case SetupAction::Kind::setUp: return "Set Up " + name;
        case SetupAction::Kind::repair: return "Repair " + name;
        case SetupAction::Kind::uninstall: return "Uninstall " + name;
        case SetupAction::Kind::restore: return "Restore " + fileName(configPath);
    }
    // Reached only for a Kind value outside the listed cases.
    return name;
}

std::string reviewIntro(SetupAction::Kind action, Provider provider, std::optional<Date> backupCreatedAt,
                        const TimeFormatter& formatDateTime) {
    switch (action) {
        case SetupAction::Kind::setUp:
            return "Harkwell adds its hook entries to " + std::string(displayName(provider)) +
                   "'s settings so the agent reports what it's doing. Your other settings and hooks stay as they "
                   "are. Review the change, then choose Set Up.";
        case SetupAction::Kind::repair:
            return "Some Harkwell entries are missing or point at an old helper. Repair puts them back as they should "
                   "be and leaves everything else alone.";
        case SetupAction::Kind::uninstall:
            return "Only Harkwell's own entries are removed. Your other settings and hooks stay as they are, and "
                   "recorded history stays until you clear it.";
        case SetupAction::Kind::restore:
            // The date is formatted only when backupCreatedAt holds a value; otherwise an empty
            // string is inserted.
            return "This puts back the copy Harkwell saved on " +
                   (backupCreatedAt ? formatDateTime(*backupCreatedAt) : std::string()) +
                   ". The current file is backed up first, so you can undo it.";
    }
    return {};
}

std::optional<std::string> reviewAfterNote(SetupAction::Kind action, Provider provider) {
    // Uninstall and restore get no note.
    if (action != SetupAction::Kind::setUp && action != SetupAction::Kind::repair) return std::nullopt;
    if (provider == Provider::claudeCode)
        return "Claude Code runs hooks in interactive sessions only in folders you've trusted.";
    // Every provider other than Provider::claudeCode gets this second text.
    return "Codex skips new hooks until you trust them: open Codex, run /hooks, and approve the Harkwell entries.";
}

std::string copyHelperText(const std::string& shownHelperPath) {
    return "Copy the helper to " + shownHelperPath + ", where the hooks run it.";
}

PlanSummary planSummary(SetupAction::Kind action, const std::string& shownPath, bool changesFile, bool createsFile,
                        const std::string& shownBackupsFolder) {
    PlanSummary summary;
    summary.changesFile = changesFile;
    // With no change only unchangedText is set; changeTitle and changeNote stay empty, and
    // createsFile and shownBackupsFolder are ignored.
    if (!changesFile) {
        summary.unchangedText = shownPath + (action == SetupAction::Kind::restore
                                                 ? " already matches this backup. Nothing in it changes."
                                                 : " already has the right entries. Nothing in it changes.");
        return summary;
    }
    summary.changeTitle = "Change " + shownPath + ":";
    // shownBackupsFolder appears only when a file already exists to be copied.
    summary.changeNote = createsFile ? "The file doesn't exist yet, so Harkwell creates it."
                                     : "A copy of the current file is saved to " + shownBackupsFolder +
                                           " first, so you can restore it later.";
    return summary;
}

std::string doneMessage(SetupAction::Kind action, Provider provider, const std::string& configPath) {
    const std::string name(displayName(provider));
    switch (action) {
        case SetupAction::Kind::setUp: return name + " is set up.";
        case SetupAction::Kind::repair: return name + " is repaired.";
        case SetupAction::Kind::uninstall: return "Harkwell's entries were removed from " + name + ".";
        case SetupAction::Kind::restore: return fileName(configPath) + " was restored.";
    }
    return {};
}

std::string_view actionButtonTitle(SetupAction::Kind action) {
    switch (action) {
        case SetupAction::Kind::setUp: return "Set Up";
        case SetupAction::Kind::repair: return "Repair";
        case SetupAction::Kind::uninstall: return "Uninstall";
        case SetupAction::Kind::restore: return "Restore";
    }
    return "";
}

SheetFooter sheetFooter(SetupPhase::Kind phase, SetupAction::Kind action, bool hasWork, bool configFileExists) {
    SheetFooter footer;
    switch (phase) {
        case SetupPhase::Kind::failed:
            // Show File is enabled only when the config file exists; it is neither default nor
            // cancel.
            footer.leading = SheetButton{"Show File in Files", "showFile", configFileExists, false, false, false};
            // Close answers Escape and Review Again answers Return.
            footer.trailing = {{"Close", "close", true, false, true, false},
                               {"Review Again", "reviewAgain", true, true, false, false}};
            break;
        case SetupPhase::Kind::done: footer.trailing = {{"Done", "done", true, true, false, false}}; break;
        case SetupPhase::Kind::loading:
        case SetupPhase::Kind::ready:
        case SetupPhase::Kind::applying:
            // Field order is title, role, enabled, isDefault, isCancel, destructive. Cancel is
            // disabled only while applying, and apply is enabled only in ready with hasWork, so
            // loading with work still disables it. Only uninstall marks apply destructive.
            footer.trailing = {
                {"Cancel", "cancel", phase != SetupPhase::Kind::applying, false, true, false},
                {std::string(actionButtonTitle(action)), "apply", phase == SetupPhase::Kind::ready && hasWork, true,
                 false, action == SetupAction::Kind::uninstall},
            };
            break;
    }
    return footer;
}

// ---------------------------------------------------------------- diff

std::string_view rawValue(DiffLineKind kind) {
    switch (kind) {
        case DiffLineKind::context: return "context";
        case DiffLineKind::removed: return "removed";
        case DiffLineKind::added: return "added";
        case DiffLineKind::skipped: return "skipped";
    }
    return "";
}

std::vector<DiffLine> diffLines(std::string_view diff) {
    std::vector<std::string_view> pieces;
    // The split keeps the empty piece after a final '\n' and turns "" into one empty piece, so
    // pieces is never empty: "a\n" gives "a" and "".
    size_t start = 0;
    while (true) {
        const size_t end = diff.find('\n', start);
        if (end == std::string_view::npos) {
            pieces.push_back(diff.substr(start));
            break;
        }
        pieces.push_back(diff.substr(start, end - start));
        start = end + 1;
    }
    // The file header is the first two lines, "--- old" then "+++ new". Further
    // down a line beginning with "---" is a removed line whose text begins with
    // "--" (and "+++" an added "++" line): those are the user's own content.
    size_t first = 0;
    // Both header lines must be at the top and in this order; "+++ x\n--- y" keeps both lines.
    if (pieces.size() >= 2 && pieces[0].starts_with("---") && pieces[1].starts_with("+++")) first = 2;

    std::vector<DiffLine> lines;
    // Cannot underflow: first is 2 only when there are at least 2 pieces.
    lines.reserve(pieces.size() - first);
    for (size_t i = first; i < pieces.size(); ++i) {
        const std::string_view line = pieces[i];
        // Only the "@@" prefix is checked, so a bare or malformed header still becomes one gap row
        // and its numbers are never read.
        if (line.starts_with("@@")) {
            lines.push_back({"\u22EF", DiffLineKind::skipped});
            continue;
        }
        // Kind depends on the first character alone, so a "+++" or "---" line past the top counts
        // as added or removed.
        const DiffLineKind kind = line.starts_with("+")   ? DiffLineKind::added
                                  : line.starts_with("-") ? DiffLineKind::removed
                                                          : DiffLineKind::context;
        // An empty piece becomes a single space, counted as context.
        lines.push_back({line.empty() ? std::string(" ") : std::string(line), kind});
    }
    return lines;
}

}  // namespace harkwell
