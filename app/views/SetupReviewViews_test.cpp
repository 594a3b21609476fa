/*
 * Tests the review-sheet helpers against exact strings and button structs. The first groups cover
 * titles, intros, done messages and after-notes for each action and provider, home-path
 * abbreviation, plan summaries and footer buttons for each phase. The diff tests feed diffLines
 * both handwritten diffs and diffs built by LineDiff::unified on a generated twelve-line text.
 * This pins how that producer's hunks, with two lines of context, turn into rows. The texts and
 * kinds helpers project the rows so that each expectation compares one aspect at a time.
 */
#include "app/views/SetupReviewViews.h"

#include <gtest/gtest.h>

#include "core/integration/LineDiff.h"

namespace harkwell {
namespace {

using Kind = SetupAction::Kind;
using Phase = SetupPhase::Kind;

TEST(ReviewSheetTexts, TitlesIntrosAndDoneMessages) {
    const std::string config = "/home/u/.claude/settings.json";
    EXPECT_EQ(reviewTitle(Kind::setUp, Provider::claudeCode, config), "Set Up Claude Code");
    EXPECT_EQ(reviewTitle(Kind::repair, Provider::codexCLI, config), "Repair Codex CLI");
    EXPECT_EQ(reviewTitle(Kind::uninstall, Provider::codexCLI, config), "Uninstall Codex CLI");
    // A restore title takes the file name from the path, not the provider's name.
    EXPECT_EQ(reviewTitle(Kind::restore, Provider::claudeCode, config), "Restore settings.json");

    // The formatter is a stub that returns a fixed text, so the date in the restore intro comes
    // only from it and Date{} can be any value.
    auto format = [](Date) { return std::string("Jan 15, 2027 at 7:59:58 AM"); };
    // setUp ignores the date, so nullopt is passed.
    EXPECT_EQ(reviewIntro(Kind::setUp, Provider::codexCLI, std::nullopt, format),
              "Harkwell adds its hook entries to Codex CLI's settings so the agent reports what it's doing. Your "
              "other settings and hooks stay as they are. Review the change, then choose Set Up.");
    EXPECT_EQ(reviewIntro(Kind::restore, Provider::claudeCode, Date{}, format),
              "This puts back the copy Harkwell saved on Jan 15, 2027 at 7:59:58 AM. The current file is backed up "
              "first, so you can undo it.");

    EXPECT_EQ(doneMessage(Kind::setUp, Provider::claudeCode, config), "Claude Code is set up.");
    EXPECT_EQ(doneMessage(Kind::repair, Provider::codexCLI, config), "Codex CLI is repaired.");
    EXPECT_EQ(doneMessage(Kind::uninstall, Provider::codexCLI, config), "Harkwell's entries were removed from Codex CLI.");
    // The done message uses only the final path component.
    EXPECT_EQ(doneMessage(Kind::restore, Provider::codexCLI, "/h/.codex/hooks.json"), "hooks.json was restored.");

    // The agent's own trust step follows set-up and repair only.
    EXPECT_EQ(reviewAfterNote(Kind::setUp, Provider::claudeCode),
              "Claude Code runs hooks in interactive sessions only in folders you've trusted.");
    EXPECT_EQ(reviewAfterNote(Kind::repair, Provider::codexCLI),
              "Codex skips new hooks until you trust them: open Codex, run /hooks, and approve the Harkwell entries.");
    EXPECT_EQ(reviewAfterNote(Kind::uninstall, Provider::claudeCode), std::nullopt);
    EXPECT_EQ(reviewAfterNote(Kind::restore, Provider::codexCLI), std::nullopt);
}

TEST(ReviewSheetTexts, PathsUnderHomeAreAbbreviated) {
    EXPECT_EQ(abbreviatedPath("/home/u/.claude/settings.json", "/home/u"), "~/.claude/settings.json");
    // A trailing slash on home still matches, and home itself becomes "~".
    EXPECT_EQ(abbreviatedPath("/home/u", "/home/u/"), "~");
    // This sibling folder shares the prefix "/home/u" but is not under it.
    EXPECT_EQ(abbreviatedPath("/home/user2/x", "/home/u"), "/home/user2/x");
    EXPECT_EQ(abbreviatedPath("/etc/x", "/"), "/etc/x");
    EXPECT_EQ(abbreviatedPath("/etc/x", ""), "/etc/x");
}

TEST(ReviewSheetTexts, PlanSummaryForNewChangedAndUnchangedFiles) {
    // Arguments are action, shown path, changesFile, createsFile and backups folder.
    const PlanSummary created = planSummary(Kind::setUp, "~/.claude/settings.json", true, true, "~/b");
    EXPECT_EQ(created.changeTitle, "Change ~/.claude/settings.json:");
    EXPECT_EQ(created.changeNote, "The file doesn't exist yet, so Harkwell creates it.");
    EXPECT_EQ(planSummary(Kind::repair, "~/x", true, false, "~/.local/share/Harkwell/backups").changeNote,
              "A copy of the current file is saved to ~/.local/share/Harkwell/backups first, so you can restore it "
              "later.");
    const PlanSummary unchanged = planSummary(Kind::repair, "~/x", false, false, "~/b");
    EXPECT_FALSE(unchanged.changesFile);
    EXPECT_EQ(unchanged.unchangedText, "~/x already has the right entries. Nothing in it changes.");
    // Restore's no-change text says the file matches the backup rather than that it has the right
    // entries.
    EXPECT_EQ(planSummary(Kind::restore, "~/x", false, false, "~/b").unchangedText,
              "~/x already matches this backup. Nothing in it changes.");
    EXPECT_EQ(copyHelperText("~/.local/share/Harkwell/bin/harkwell-hook"),
              "Copy the helper to ~/.local/share/Harkwell/bin/harkwell-hook, where the hooks run it.");
}

TEST(ReviewSheetFooter, ButtonsPerPhase) {
    // Ready with work: Cancel and the action, both enabled.
    SheetFooter ready = sheetFooter(Phase::ready, Kind::setUp, true, true);
    EXPECT_FALSE(ready.leading);
    ASSERT_EQ(ready.trailing.size(), 2u);
    // SheetButton fields in order: title, role, enabled, isDefault, isCancel, destructive.
    EXPECT_EQ(ready.trailing[0], (SheetButton{"Cancel", "cancel", true, false, true, false}));
    EXPECT_EQ(ready.trailing[1], (SheetButton{"Set Up", "apply", true, true, false, false}));
    // Without work the action waits; Cancel still closes.
    SheetFooter idle = sheetFooter(Phase::ready, Kind::restore, false, true);
    EXPECT_EQ(idle.trailing[1].title, "Restore");
    EXPECT_FALSE(idle.trailing[1].enabled);
    EXPECT_TRUE(idle.trailing[0].enabled);
    // Uninstall is destructive; loading keeps the action disabled.
    SheetFooter loading = sheetFooter(Phase::loading, Kind::uninstall, true, true);
    EXPECT_TRUE(loading.trailing[1].destructive);
    // Loading disables apply even with work to do, because apply needs the ready phase.
    EXPECT_FALSE(loading.trailing[1].enabled);
    EXPECT_TRUE(loading.trailing[0].enabled);
    // Applying: nothing can be pressed.
    SheetFooter applying = sheetFooter(Phase::applying, Kind::repair, true, true);
    EXPECT_FALSE(applying.trailing[0].enabled);
    EXPECT_FALSE(applying.trailing[1].enabled);
    // Done: one default button.
    EXPECT_EQ(sheetFooter(Phase::done, Kind::setUp, true, true).trailing,
              (std::vector<SheetButton>{{"Done", "done", true, true, false, false}}));
    // Failed: Show File (only for an existing file), Close, Review Again.
    SheetFooter failed = sheetFooter(Phase::failed, Kind::setUp, true, false);
    ASSERT_TRUE(failed.leading);
    EXPECT_EQ(failed.leading->title, "Show File in Files");
    EXPECT_FALSE(failed.leading->enabled);
    EXPECT_TRUE(sheetFooter(Phase::failed, Kind::setUp, true, true).leading->enabled);
    EXPECT_EQ(failed.trailing[0].title, "Close");
    EXPECT_TRUE(failed.trailing[0].isCancel);
    EXPECT_EQ(failed.trailing[1].title, "Review Again");
    EXPECT_TRUE(failed.trailing[1].isDefault);
}

// Collects each row's text in order, so one expectation can compare texts without kinds.
std::vector<std::string> texts(const std::vector<DiffLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}
// Collects each row's kind in order, matching texts row for row.
std::vector<DiffLineKind> kinds(const std::vector<DiffLine>& lines) {
    std::vector<DiffLineKind> out;
    for (const auto& line : lines) out.push_back(line.kind);
    return out;
}

TEST(DiffLines, OneHunkWithHeadersAndAFinalLineFeed) {
    // Header pair, one hunk and a trailing line feed; the feed yields a final " " context row.
    const auto lines = diffLines("--- /h/settings.json\n+++ /h/settings.json\n@@ -1,3 +1,3 @@\n {\n-  \"a\": 1\n+  \"a\": 2\n }\n");
    using K = DiffLineKind;
    // The one hunk's header is a "⋯" row too.
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"\u22EF", " {", "-  \"a\": 1", "+  \"a\": 2", " }", " "}));
    EXPECT_EQ(kinds(lines), (std::vector<K>{K::skipped, K::context, K::removed, K::added, K::context, K::context}));
}

// The files' own lines, numbered from 1, each ended by a line feed.
std::string numbered(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}
std::string replaced(std::string text, int line, const std::string& by) {
    const std::string old = "line " + std::to_string(line) + "\n";
    return text.replace(text.find(old), old.size(), by + "\n");
}

// Each hunk starts with a "⋯" row, wherever it lies in the file: also one
// that goes on from the file's first line.
TEST(DiffLines, EveryHunkStartsWithAGapRow) {
    struct Case {
        const char* what;
        std::optional<std::string> oldText, newText;
        std::vector<std::string> rows;
    };
    const std::string twelve = numbered(12);
    const Case cases[] = {
        {"a new file", std::nullopt, "a\nb\n", {"\u22EF", "+a", "+b", " "}},
        {"a removed file", "a\nb\n", std::nullopt, {"\u22EF", "-a", "-b", " "}},
        {"a change in the first line",
         twelve,
         replaced(twelve, 1, "one"),
         {"\u22EF", "-line 1", "+one", " line 2", " line 3", " "}},
        {"a change in the third line: its context reaches the start",
         twelve,
         replaced(twelve, 3, "three"),
         {"\u22EF", " line 1", " line 2", "-line 3", "+three", " line 4", " line 5", " "}},
        {"a change in the fourth line: the first line is left out",
         twelve,
         replaced(twelve, 4, "four"),
         {"\u22EF", " line 2", " line 3", "-line 4", "+four", " line 5", " line 6", " "}},
        {"two changes far apart: two hunks",
         twelve,
         replaced(replaced(twelve, 2, "two"), 11, "eleven"),
         {"\u22EF", " line 1", "-line 2", "+two", " line 3", " line 4", "\u22EF", " line 9", " line 10", "-line 11", "+eleven",
          " line 12", " "}},
        {"two changes 2 x 2 lines apart share a hunk",
         twelve,
         replaced(replaced(twelve, 2, "two"), 7, "seven"),
         {"\u22EF", " line 1", "-line 2", "+two", " line 3", " line 4", " line 5", " line 6", "-line 7", "+seven", " line 8",
          " line 9", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing nullopt as old or new text builds a created or removed file; the last argument 2
        // matches the context seen in the expected rows.
        EXPECT_EQ(texts(diffLines(LineDiff::unified(c.oldText, c.newText, "/h/f", "/h/f", 2))), c.rows);
    }
}

TEST(DiffLines, AHeaderIsAGapRowWhateverItsNumbers) {
    // These headers have missing numbers, no closing "@@", a stray sign, long zero runs or nothing
    // after "@@"; each still yields one gap row.
    for (const char* header : {"@@ -x +y @@", "@@ -1,1 +1,1", "@@ -+1,1 +1,1 @@", "@@ -0000000000000000001,1 +1,1 @@",
                               "@@ -000000000000000001,1 +1,1 @@", "@@"}) {
        SCOPED_TRACE(header);
        // No trailing line feed, so there is no final blank row.
        EXPECT_EQ(texts(diffLines(std::string(header) + "\n a")), (std::vector<std::string>{"\u22EF", " a"}));
    }
}

TEST(DiffLines, OnlyTheTopHeaderIsDropped) {
    // A removed line "-- note" and an added line "++ more" are written "--- note"
    // and "+++ more" in the diff; they are content, not headers.
    const std::string diff =
        "--- /h/a\n+++ /h/a\n@@ -1,2 +1,2 @@\n--- note\n+++ more\n context\n@@ -9,1 +9,1 @@\n---\n+++\n";
    const auto lines = diffLines(diff);
    using K = DiffLineKind;
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"\u22EF", "--- note", "+++ more", " context", "\u22EF", "---", "+++", " "}));
    EXPECT_EQ(kinds(lines), (std::vector<K>{K::skipped, K::removed, K::added, K::context, K::skipped, K::removed,
                                            K::added, K::context}));
    // Without the header pair at the top nothing is dropped.
    EXPECT_EQ(texts(diffLines("--- only\n")), (std::vector<std::string>{"--- only", " "}));
    // The reversed order "+++" then "---" is not the header pair either.
    EXPECT_EQ(kinds(diffLines("+++ x\n--- y")), (std::vector<K>{K::added, K::removed}));
}

TEST(DiffLines, EmptyTextAndEmptyLinesKeepTheirRow) {
    // Empty input still gives one context row, " ".
    EXPECT_EQ(diffLines(""), (std::vector<DiffLine>{{" ", DiffLineKind::context}}));
    // An empty middle line keeps its place as " ".
    EXPECT_EQ(texts(diffLines("+a\n\n+b")), (std::vector<std::string>{"+a", " ", "+b"}));
}

}  // namespace
}  // namespace harkwell
