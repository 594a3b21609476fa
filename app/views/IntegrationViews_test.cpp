/*
 * GoogleTest cases that pin the exact wording and structure the integrations screen receives from
 * these view rules. Formatters are passed as fixed lambdas or the formatted helper, so expected
 * strings depend neither on locale nor on the real clock. Coverage tables, setup steps and buttons
 * are checked by count and position, so reordering rows or steps in the source must be mirrored
 * here. Each case builds its own inputs; only formatted is shared.
 */
#include "app/views/IntegrationViews.h"

#include <gtest/gtest.h>

#include <set>

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using State = ProviderDetection::State;

// Wraps the date's raw tick count in angle brackets, so an expectation shows which date reached
// the formatter without depending on locale.
std::string formatted(Date date) { return "<" + std::to_string(date.time_since_epoch().count()) + ">"; }

TEST(IntegrationCard, DetectionLabelFollowsTheDetectionAndThePass) {
    EXPECT_EQ(detectionLabel(std::nullopt, true), "Detecting\u2026");
    EXPECT_EQ(detectionLabel(std::nullopt, false), "Not checked");
    // A result stays shown while the next pass runs.
    EXPECT_EQ(detectionLabel(State::installed, true), "Installed");
    EXPECT_EQ(detectionLabel(State::configOnly, false), "Config found, executable not found");
    EXPECT_EQ(detectionLabel(State::notDetected, false), "Not detected");
}

TEST(IntegrationCard, IntegrationTextPerState) {
    EXPECT_EQ(integrationText(std::nullopt), "Unknown");
    EXPECT_EQ(integrationText(HookInstallState::partial({"Stop", "SessionEnd"})),
              "Partially configured (missing Stop, SessionEnd)");
    // A count of 1 still reads "1 entries", and 4 uses the same template, so the two checks pin a
    // single wording.
    EXPECT_EQ(integrationText(HookInstallState::needsRepair(1)),
              "Needs repair (1 entries point at another helper path)");
    EXPECT_EQ(integrationText(HookInstallState::needsRepair(4)),
              "Needs repair (4 entries point at another helper path)");
    EXPECT_EQ(integrationText(HookInstallState::notConfigured()), "Not configured");
    EXPECT_EQ(integrationText(HookInstallState::installed()), "Ready");
    // An absent date yields "never" without calling the formatter; a present one is passed
    // straight to it.
    EXPECT_EQ(lastEventText(std::nullopt, formatted), "never");
    EXPECT_EQ(lastEventText(Date(5ms), formatted), "<5>");
}

TEST(CoverageTables, RowsLevelsAndLabels) {
    const auto& claude = coverageItems(Provider::claudeCode);
    const auto& codex = coverageItems(Provider::codexCLI);
    // ASSERT rather than EXPECT on the sizes, because the lines below index rows 2, 5, 6 and 7 and
    // would read past the end of a shorter table.
    ASSERT_EQ(claude.size(), 8u);
    ASSERT_EQ(codex.size(), 7u);
    EXPECT_EQ(claude[2].level, CoverageLevel::documented);
    EXPECT_EQ(claude[7], (CoverageItem{"Interrupted", CoverageLevel::unavailable,
                                       "Stop does not fire on user interrupt; the session shows Stale after the "
                                       "threshold"}));
    EXPECT_EQ(codex[5].signal, "Interrupted");
    EXPECT_EQ(codex[5].level, CoverageLevel::verified);
    EXPECT_EQ(codex[6], (CoverageItem{"Failed", CoverageLevel::unavailable, "No documented failure event"}));
    // Signals identify the rows, so they must be unique; no row is "not installed".
    for (const auto* table : {&claude, &codex}) {
        std::set<std::string> signals;
        for (const auto& item : *table) {
            // insert's second member is false for a repeated signal, and the streamed signal names
            // the duplicate in the failure message.
            EXPECT_TRUE(signals.insert(item.signal).second) << item.signal;
            EXPECT_NE(item.level, CoverageLevel::notInstalled);
        }
    }
    EXPECT_EQ(label(CoverageLevel::verified), "Supported (tested)");
    EXPECT_EQ(label(CoverageLevel::documented), "Documented, not yet tested");
    EXPECT_EQ(label(CoverageLevel::notInstalled), "Not installed yet");
    EXPECT_EQ(label(CoverageLevel::unavailable), "Not available");
    EXPECT_EQ(colourRole(CoverageLevel::notInstalled), "orange");
    EXPECT_EQ(colourRole(CoverageLevel::unavailable), "secondary");
}

TEST(CommandLineSteps, NameTheInstalledLayoutsProgramsQuoted) {
    // The parent of "/opt/harkwell/bin" is the prefix the helper path is built under.
    const CommandLineTools tools = installedTools("/opt/harkwell/bin");
    EXPECT_EQ(tools, (CommandLineTools{"/opt/harkwell/bin/harkwellctl", "/opt/harkwell/libexec/harkwell/harkwell-hook"}));
    const auto claude = setupSteps(Provider::claudeCode, tools);
    ASSERT_EQ(claude.size(), 4u);
    // Each path is wrapped in single quotes even though it holds no space.
    EXPECT_EQ(claude[0].command,
              "'/opt/harkwell/bin/harkwellctl' helper install --from '/opt/harkwell/libexec/harkwell/harkwell-hook'");
    EXPECT_EQ(claude[0].text,
              "Copy the helper to its stable location (~/.local/share/Harkwell/bin), so hooks keep working if the "
              "app moves:");
    EXPECT_EQ(claude[1].command, "'/opt/harkwell/bin/harkwellctl' hooks plan --provider claude --config default");
    EXPECT_EQ(claude[2].command,
              "'/opt/harkwell/bin/harkwellctl' hooks install --provider claude --config default --yes");
    EXPECT_EQ(claude[3].command,
              "'/opt/harkwell/bin/harkwellctl' hooks uninstall --provider claude --config default --yes");
    // All four steps carry a command, unlike the second codex step.
    for (const auto& step : claude) EXPECT_TRUE(step.command.has_value());
    EXPECT_EQ(numberedStepText(0, claude[0]).substr(0, 3), "1. ");

    const auto codex = setupSteps(Provider::codexCLI, tools);
    ASSERT_EQ(codex.size(), 2u);
    EXPECT_EQ(codex[0].command, "'/opt/harkwell/bin/harkwellctl' hooks plan --provider codex --config default");
    EXPECT_EQ(codex[1].command, std::nullopt);
    // Index 1 is shown as step 2.
    EXPECT_EQ(numberedStepText(1, codex[1]).substr(0, 3), "2. ");
}

TEST(CommandLineSteps, APrefixWithAQuoteAndASpaceStaysOneShellWord) {
    // The prefix holds both a single quote and a space, the two characters that would split or
    // break an unquoted shell word.
    const auto steps = setupSteps(Provider::claudeCode, installedTools("/home/o'neil/my apps/bin"));
    // The quote becomes '\'': close the quoted word, add an escaped quote, then reopen. The space
    // stays inside quotes, so each path is still one shell word.
    EXPECT_EQ(steps[1].command,
              "'/home/o'\\''neil/my apps/bin/harkwellctl' hooks plan --provider claude --config default");
    EXPECT_EQ(steps[0].command, "'/home/o'\\''neil/my apps/bin/harkwellctl' helper install --from "
                                "'/home/o'\\''neil/my apps/libexec/harkwell/harkwell-hook'");
}

TEST(HealthNotes, WaitingSilentAndNothing) {
    // A fixed instant keeps the computed ages exact.
    const Date now = dateFromUnixSeconds(1'800'000'000);
    // The time formatter ignores its argument, so the waiting titles are constant whatever setup
    // date they receive.
    auto time = [](Date) { return std::string("11:58 PM"); };
    // Waiting 120 s after setup: the title shows the time, then the claudeCode advice sentence.
    const HealthNote claudeWaiting =
        healthNote(Provider::claudeCode, IntegrationHealth::waiting(now - 120s), now, time, formatted);
    EXPECT_EQ(claudeWaiting.kind, HealthNote::Kind::waiting);
    EXPECT_EQ(claudeWaiting.title, "Waiting for the first event since setup at 11:58 PM. Start a Claude Code session "
                                   "in a folder you trust to confirm it.");
    // A codex waiting note differs only in the advice sentence.
    EXPECT_EQ(healthNote(Provider::codexCLI, IntegrationHealth::waiting(now), now, time, formatted).title,
              "Waiting for the first event since setup at 11:58 PM. Trust the hooks with /hooks in Codex, then start "
              "a session to confirm it.");

    // Setup 7200 s before now gives 7200 / 3600 = 2, so the title reads "2 h ago" and formatted,
    // passed as the date-time formatter, is not reached.
    const HealthNote silent =
        healthNote(Provider::codexCLI, IntegrationHealth::silent(now - 7200s), now, time, formatted);
    EXPECT_EQ(silent.kind, HealthNote::Kind::silent);
    EXPECT_EQ(silent.title, "No events since it was set up, 2 h ago.");
    EXPECT_EQ(silent.lead, "If you've used Codex CLI since:");
    // The tips keep healthTips' order, each prefixed by the bullet and two spaces. The third names
    // the agent by its display name.
    EXPECT_EQ(silent.tips,
              (std::vector<std::string>{
                  "\u2022  Codex skips new hooks until you trust them: run /hooks in Codex and approve the Harkwell "
                  "entries.",
                  "\u2022  A session that was already running at setup may not pick up the new hooks. Start a new one.",
                  "\u2022  Send Test Event checks Harkwell's side. If it works, Codex CLI isn't running the hooks."}));
    // The first tip is the only one that changes with the provider.
    EXPECT_EQ(healthTips(Provider::claudeCode).front(),
              "Interactive sessions run hooks only in folders you've trusted in Claude Code.");

    // Receiving and notApplicable both return a default note, compared whole against HealthNote{}.
    EXPECT_EQ(healthNote(Provider::claudeCode, IntegrationHealth::receiving(now), now, time, formatted), HealthNote{});
    EXPECT_EQ(healthNote(Provider::claudeCode, IntegrationHealth::notApplicable(), now, time, formatted), HealthNote{});
}

TEST(SetupActionsRow, ButtonsPerNeed) {
    using B = SetupButton;
    // The same uninstall button is expected after Repair and after Send Test Event.
    const B uninstall{"Uninstall\u2026", "uninstall", false, true};
    EXPECT_EQ(setupButtons(SetupNeed::needsSetUp, true, false), (std::vector<B>{{"Set Up\u2026", "setUp", true, true}}));
    // Without a bundled helper, Set Up stays listed and prominent but disabled.
    EXPECT_EQ(setupButtons(SetupNeed::needsSetUp, false, false),
              (std::vector<B>{{"Set Up\u2026", "setUp", true, false}}));
    EXPECT_EQ(setupButtons(SetupNeed::needsRepair, false, false),
              (std::vector<B>{{"Repair\u2026", "repair", true, false}, uninstall}));
    // The ready row ignores hasBundledHelper: the test button is enabled here without one.
    EXPECT_EQ(setupButtons(SetupNeed::ready, false, false),
              (std::vector<B>{{"Send Test Event", "test", false, true}, uninstall}));
    // While testing, the button reads "Sending…" and is disabled, even with a bundled helper.
    EXPECT_EQ(setupButtons(SetupNeed::ready, true, true),
              (std::vector<B>{{"Sending\u2026", "test", false, false}, uninstall}));
    EXPECT_TRUE(setupButtons(SetupNeed::unknown, true, false).empty());

    // The explanation goes with Set Up and Repair only.
    EXPECT_TRUE(missingHelperText(SetupNeed::needsSetUp, false).has_value());
    EXPECT_TRUE(missingHelperText(SetupNeed::needsRepair, false).has_value());
    // For ready the text is absent even without a helper, since neither of its buttons is disabled
    // by that.
    EXPECT_FALSE(missingHelperText(SetupNeed::ready, false).has_value());
    // With a helper bundled there is nothing to explain.
    EXPECT_FALSE(missingHelperText(SetupNeed::needsSetUp, true).has_value());
}

TEST(SetupActionsRow, HelperNoteOnlyForCompleteEntriesWithABadProgram) {
    const auto installed = HookInstallState::installed();
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, installed, HelperStatus::outdated),
              "The installed helper is from an older version of Harkwell. Repair replaces it.");
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, installed, HelperStatus::missing),
              "The helper the hooks run is missing, so no events are recorded. Repair installs it again.");
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, installed, HelperStatus::notExecutable),
              "The installed helper can't be run. Repair installs it again.");
    // A current helper gives no note even under needsRepair.
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, installed, HelperStatus::current), std::nullopt);
    // An unknown helper status also gives none.
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, installed, std::nullopt), std::nullopt);
    // Missing entries are the reason to repair, whatever the program's state.
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, HookInstallState::partial({"Stop"}), HelperStatus::missing),
              std::nullopt);
    // No install state at all gives none as well.
    EXPECT_EQ(helperNote(SetupNeed::needsRepair, std::nullopt, HelperStatus::missing), std::nullopt);
    // Outside needsRepair no note appears, whatever the helper's status.
    EXPECT_EQ(helperNote(SetupNeed::ready, installed, HelperStatus::missing), std::nullopt);
}

TEST(EditorCard, RowsOfferTheInstallButtonOnlyWithoutTheExtension) {
    // The first editor has the extension and the second does not, so both branches of editorRows
    // run in one call.
    const auto rows = editorRows({{"VS Code", "com.microsoft.VSCode", true}, {"Cursor", "com.todesktop.230313mzl4w4u92", false}});
    ASSERT_EQ(rows.size(), 2u);
    // With the extension, both install fields stay nullopt.
    EXPECT_EQ(rows[0], (EditorRow{"VS Code", "com.microsoft.VSCode", true, std::nullopt, std::nullopt}));
    EXPECT_EQ(rows[1].name, "Cursor");
    EXPECT_FALSE(rows[1].hasExtension);
    // The install texts carry the editor's own name.
    EXPECT_EQ(rows[1].installTitle, "Install in Cursor\u2026");
    EXPECT_EQ(rows[1].installToolTip, "Opens the extension's page in Cursor, where you click Install");
    // An empty editor list yields no rows.
    EXPECT_TRUE(editorRows({}).empty());
}

}  // namespace
}  // namespace harkwell
