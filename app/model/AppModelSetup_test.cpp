// The set-up review and detection against real settings files in a scratch
// home, a real data folder and the hook program of this build.
#include <QSignalSpy>
#include <QThreadPool>

#include <thread>

#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/SetupReviewModel.h"
#include "app/model/IntegrationTestSupport.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::builtHookProgram;
using testing::IntegrationFixture;
using testing::readText;
using testing::waitFor;
using testing::writeText;

// Drives the set-up review end to end against real settings files in a scratch home and the hook
// program of this build. Each action goes through beginSetup, waits for the ready phase, is
// applied, and is then checked through the phase, the files on disk, the log lines and the health
// records. The helpers wrap the waits every test repeats. setupLine builds the log line an apply
// writes. drainBackground lets thread-pool work and what it posts back finish before assertions.
// The detection tests replace the detector to hold a pass open and count passes.
class SetupFlowTest : public ::testing::Test, protected IntegrationFixture {
protected:
    // Opens a review and waits for its plan.
    ::testing::AssertionResult review(AppModel& model, SetupAction action, Provider provider) {
        // beginSetup replaces any open review and plans in the background. A ready phase that
        // never comes turns into a failure, so callers can ASSERT on the result.
        model.integrations().beginSetup(std::move(action), provider);
        return waitPhase(model, SetupPhase::Kind::ready);
    }
    // Applies the current review and waits until its outcome was handled.
    ::testing::AssertionResult apply(AppModel& model) {
        bool done = false;
        // The callback runs once the outcome is handled, whether the apply succeeded or failed. A
        // failed phase therefore still yields success here, and tests check the phase themselves.
        model.integrations().applySetup([&] { done = true; });
        if (waitFor([&] { return done; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "apply did not finish";
    }
    // Builds the start of an apply's log line: "app: setup ", the action word, " provider=" with
    // the provider's raw value, and " config=" with its settings path. Tests append the outcome
    // fields.
    std::string setupLine(const std::string& word, Provider provider) const {
        return "app: setup " + word + " provider=" + std::string(rawValue(provider)) +
               " config=" + settingsOf(provider).string();
    }
    // Lets every background result that is still on its way arrive.
    static void drainBackground() {
        // Waits for all global thread-pool work first, then runs what that work posted back, so no
        // late result lands after the assertions.
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(testing::runPosted());
    }
};

// User content with a nested object. Backups and restores must reproduce it byte for byte, and
// uninstall must keep its "opus" value.
const std::string userSettings = "{\n  \"model\": \"opus\",\n  \"env\": {\"EDITOR\": \"vim\"}\n}\n";

TEST_F(SetupFlowTest, SetUpRepairUninstallAndRestoreThroughTheirPhases) {
    writeText(claudeSettings(), userSettings);
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    // The file has none of the hook entries and no program was copied yet, so set-up is needed.
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::needsSetUp);
    EXPECT_EQ(model.integrations().helperStatus(), HelperStatus::missing);

    // Set up: the hook program is copied and the file gets our entries, after a backup.
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(model.integrations().setupReview());
    // Right after beginSetup the review is loading. It has no plan yet but already knows the file
    // and that the program must be copied.
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::loading());
    EXPECT_EQ(model.integrations().setupReview()->configURL, claudeSettings());
    EXPECT_TRUE(model.integrations().setupReview()->copiesHelper);
    EXPECT_FALSE(model.integrations().setupReview()->plan);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    EXPECT_TRUE(model.integrations().setupReview()->hasWork());
    EXPECT_EQ(model.integrations().setupReview()->plan->originalText, userSettings);
    bool applied = false;
    model.integrations().applySetup([&] { applied = true; });
    // Applying changes the phase at once; the work finishes later, and the callback marks that
    // moment.
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::applying());
    ASSERT_TRUE(waitFor([&] { return applied; }));
    ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done) << model.integrations().setupReview()->phase.message;
    const SetupOutcome setUp = model.integrations().setupReview()->phase.outcome;
    EXPECT_TRUE(setUp.wroteConfig);
    EXPECT_TRUE(setUp.copiedHelper);
    ASSERT_TRUE(setUp.backupPath);
    // The backup holds the file as it was before the entries were added.
    EXPECT_EQ(readText(*setUp.backupPath), userSettings);
    EXPECT_EQ(HookConfigMerger::inspect(readText(claudeSettings()), specOf(Provider::claudeCode)),
              HookInstallState::installed());
    EXPECT_EQ(IntegrationSetup::helperStatus(paths.installedHelper(), builtHookProgram), HelperStatus::current);
    // Exactly one log line carries every outcome field, including the backup's path.
    EXPECT_EQ(logCount(setupLine("set-up", Provider::claudeCode) +
                       " wroteConfig=true copiedHelper=true backup=" + *setUp.backupPath),
              1);
    ASSERT_TRUE(model.integrations().healthRecords().contains(Provider::claudeCode));
    // A set-up that wrote something records its time in the provider's health record.
    EXPECT_TRUE(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt);
    ASSERT_TRUE(waitSettled(model));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);
    EXPECT_EQ(model.integrations().integrationHealth(Provider::claudeCode).kind, IntegrationHealth::Kind::waiting);

    // Repair: another copy's handlers are replaced; the program is current, so not copied.
    writeText(claudeSettings(),
              HookConfigMerger::install(userSettings, IntegrationSetup::spec(Provider::claudeCode, "/old/harkwell-hook")));
    ASSERT_TRUE(redetect(model));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::needsRepair);
    ASSERT_TRUE(review(model, SetupAction::repair(), Provider::claudeCode));
    EXPECT_FALSE(model.integrations().setupReview()->copiesHelper);
    ASSERT_TRUE(apply(model));
    ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done);
    EXPECT_TRUE(model.integrations().setupReview()->phase.outcome.wroteConfig);
    EXPECT_FALSE(model.integrations().setupReview()->phase.outcome.copiedHelper);
    // Only the backups folder prefix is checked, since the backup's file name is generated.
    EXPECT_EQ(logCount(setupLine("repair", Provider::claudeCode) +
                       " wroteConfig=true copiedHelper=false backup=" + paths.backupsDirectory() + "/"),
              1);
    ASSERT_TRUE(waitSettled(model));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);

    // Uninstall: our entries go, everything of the user's stays; the set-up time is forgotten.
    ASSERT_TRUE(review(model, SetupAction::uninstall(), Provider::claudeCode));
    EXPECT_FALSE(model.integrations().setupReview()->copiesHelper);
    ASSERT_TRUE(apply(model));
    ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done);
    EXPECT_EQ(HookConfigMerger::inspect(readText(claudeSettings()), specOf(Provider::claudeCode)),
              HookInstallState::notConfigured());
    EXPECT_NE(readText(claudeSettings()).find("\"opus\""), std::string::npos);
    EXPECT_EQ(logCount(setupLine("uninstall", Provider::claudeCode) + " wroteConfig=true copiedHelper=false"), 1);
    ASSERT_TRUE(waitSettled(model));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::needsSetUp);
    // Uninstalling clears setUpAt from the health record.
    EXPECT_FALSE(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt);

    // Restore the backup taken before the first set-up.
    const auto& listed = model.integrations().backups().at(Provider::claudeCode);
    // Three backups are listed after three writes to an existing file. The one taken before the
    // first set-up is then found by its path.
    EXPECT_EQ(listed.size(), 3u);
    auto original = std::find_if(listed.begin(), listed.end(),
                                 [&](const ConfigBackup& b) { return b.url == *setUp.backupPath; });
    ASSERT_NE(original, listed.end());
    ASSERT_TRUE(review(model, SetupAction::restore(*original), Provider::claudeCode));
    // The restore proposes the backup's content, which is the original user text.
    EXPECT_EQ(model.integrations().setupReview()->plan->proposedText, userSettings);
    ASSERT_TRUE(apply(model));
    ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done);
    EXPECT_EQ(readText(claudeSettings()), userSettings);
    EXPECT_EQ(logCount(setupLine("restore", Provider::claudeCode) + " wroteConfig=true copiedHelper=false"), 1);
}

TEST_F(SetupFlowTest, AReplacedReviewDropsItsLatePlan) {
    writeText(claudeSettings(), userSettings);
    writeInstalled(Provider::codexCLI);
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));

    // The first plan is still on its way when the second review replaces it.
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    // Kept to show that the second review gets a new id, which is what tells a late plan for the
    // first review apart.
    const Uuid first = model.integrations().setupReview()->id;
    model.integrations().beginSetup(SetupAction::uninstall(), Provider::codexCLI);
    EXPECT_NE(model.integrations().setupReview()->id, first);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    // Lets the first review's plan arrive if it is still running. The shown review must still be
    // the second one afterwards.
    drainBackground();
    const SetupReview& shown = *model.integrations().setupReview();
    EXPECT_EQ(shown.provider, Provider::codexCLI);
    EXPECT_EQ(shown.action, SetupAction::uninstall());
    ASSERT_TRUE(shown.plan);
    // The codexCLI plan targets its hooks file, not the claudeCode settings.
    EXPECT_EQ(shown.plan->fileURL, codexHooks());
    EXPECT_EQ(shown.phase, SetupPhase::ready());

    // A review in any phase is replaced, also one that is done.
    ASSERT_TRUE(apply(model));
    ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done);
    // Even a done review is replaced: the new one starts loading, with no plan.
    model.integrations().beginSetup(SetupAction::setUp(), Provider::codexCLI);
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::loading());
    EXPECT_FALSE(model.integrations().setupReview()->plan);
}

TEST_F(SetupFlowTest, DismissingWhileApplyingStillWritesLogsAndRefreshes) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    // Stored test-event results for both providers. Setting up claudeCode must drop only its own.
    model.integrations().setTestEventResults({{Provider::claudeCode, {true, "earlier"}}, {Provider::codexCLI, {true, "kept"}}});
    ASSERT_TRUE(review(model, SetupAction::setUp(), Provider::claudeCode));
    // The number of detection passes so far, so a pass that follows the apply can be recognised.
    const int passes = recorder->detections;

    bool applied = false;
    model.integrations().applySetup([&] { applied = true; });
    bool second = false;
    model.integrations().applySetup([&] { second = true; });
    EXPECT_TRUE(second) << "a second apply finds the review applying and does nothing";
    // Dismissing mid-apply removes the review, but the apply still completes below.
    model.integrations().review()->dismiss();
    ASSERT_TRUE(waitFor([&] { return applied; }));
    EXPECT_FALSE(model.integrations().setupReview());
    EXPECT_EQ(HookConfigMerger::inspect(readText(claudeSettings()), specOf(Provider::claudeCode)),
              HookInstallState::installed());
    // backup=none because no settings file existed before this set-up.
    EXPECT_EQ(logCount(setupLine("set-up", Provider::claudeCode) + " wroteConfig=true copiedHelper=true backup=none"),
              1);
    // Only one setup log line is written, so the second apply wrote nothing.
    EXPECT_EQ(logCount("app: setup"), 1);
    // claudeCode's earlier test-event result is dropped by the set-up; codexCLI's stays.
    EXPECT_EQ(model.integrations().testEventResults().size(), 1u);
    EXPECT_TRUE(model.integrations().testEventResults().contains(Provider::codexCLI));
    EXPECT_TRUE(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt);
    // A detection pass follows the apply even though the review was dismissed.
    EXPECT_TRUE(waitFor([&] { return recorder->detections > passes && settled(model); }));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);
}

// What an apply did, as its log line and the set-up time show it.
TEST_F(SetupFlowTest, OutcomesOfApplyingAndTheSetUpTime) {
    // A manual clock lets the test choose the time recorded as setUpAt.
    auto clock = std::make_shared<testing::ManualClock>(currentDate());
    AppModelOptions o = options();
    o.clock = clock;
    writeInstalled(Provider::claudeCode);
    // A program whose content differs from the built hook, so its status is outdated.
    testing::writeProgram(paths.installedHelper(), "exit 0");  // an older copy
    AppModel model(std::move(o));
    ASSERT_TRUE(waitSettled(model));
    EXPECT_EQ(model.integrations().helperStatus(), HelperStatus::outdated);
    // The entries are installed but the program is outdated, which is reported as needing repair.
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::needsRepair);

    // Entries unchanged, hook program outdated: only the copy is made, and that counts as a set-up.
    ASSERT_TRUE(review(model, SetupAction::setUp(), Provider::claudeCode));
    EXPECT_TRUE(model.integrations().setupReview()->hasWork());
    // The settings text would not change, yet the review has work because the program copy is
    // still pending.
    EXPECT_TRUE(model.integrations().setupReview()->plan->isNoOp());
    const Date applyTime = clock->now() + 1h;
    clock->set(applyTime);
    ASSERT_TRUE(apply(model));
    EXPECT_EQ(logCount(setupLine("set-up", Provider::claudeCode) + " wroteConfig=false copiedHelper=true backup=none"),
              1);
    // setUpAt is the clock's time at the apply, one hour after the start.
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt, applyTime);
    ASSERT_TRUE(waitSettled(model));
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);

    // Nothing to change and the program current: logged, but no set-up time.
    ASSERT_TRUE(review(model, SetupAction::repair(), Provider::claudeCode));
    EXPECT_FALSE(model.integrations().setupReview()->hasWork());
    clock->set(applyTime + 1h);
    ASSERT_TRUE(apply(model));
    // A review with no work completes with an empty outcome.
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::done({}));
    EXPECT_EQ(logCount(setupLine("repair", Provider::claudeCode) + " wroteConfig=false copiedHelper=false backup=none"),
              1);
    // setUpAt keeps the earlier time, because this apply changed nothing.
    EXPECT_EQ(model.integrations().healthRecords().at(Provider::claudeCode).setUpAt, applyTime);

    // An uninstall that finds nothing of ours has no work; creating a file has.
    ASSERT_TRUE(review(model, SetupAction::uninstall(), Provider::codexCLI));
    // codexCLI has none of the entries, so an uninstall has nothing to remove.
    EXPECT_FALSE(model.integrations().setupReview()->hasWork());
    ASSERT_TRUE(review(model, SetupAction::setUp(), Provider::codexCLI));
    // No original text means the file does not exist yet. Creating it is work even without a
    // program copy; the earlier set-up already left the program current.
    EXPECT_FALSE(model.integrations().setupReview()->plan->originalText);
    EXPECT_FALSE(model.integrations().setupReview()->copiesHelper);
    EXPECT_TRUE(model.integrations().setupReview()->hasWork());
}

TEST_F(SetupFlowTest, WithoutItsOwnHookProgramTheAppCannotCopyOne) {
    AppModelOptions o = options();
    // A bundled helper path with no file behind it, so the app has no program to copy.
    o.bundledHelper = dir.filePath("nowhere/harkwell-hook").toStdString();
    AppModel model(std::move(o));
    ASSERT_TRUE(waitSettled(model));
    EXPECT_FALSE(model.integrations().bundledHelperURL());
    // With nothing to compare against, the status is empty rather than missing.
    EXPECT_FALSE(model.integrations().helperStatus());
    const int passes = recorder->detections;

    // No status means it cannot be known to be current: the review wants a copy.
    ASSERT_TRUE(review(model, SetupAction::setUp(), Provider::claudeCode));
    EXPECT_TRUE(model.integrations().setupReview()->copiesHelper);
    ASSERT_TRUE(apply(model));
    // The apply fails before writing anything: no settings file, no log line, and, checked after
    // drainBackground, no extra detection pass.
    EXPECT_EQ(model.integrations().setupReview()->phase,
              SetupPhase::failed("This copy of Harkwell has no helper to install. Run it from the app built by "
                                 "scripts/build-app.sh."));
    EXPECT_FALSE(std::filesystem::exists(claudeSettings()));
    EXPECT_EQ(logCount("app: setup"), 0);
    drainBackground();
    EXPECT_EQ(recorder->detections, passes);

    // Uninstall copies nothing, so it works.
    writeInstalled(Provider::claudeCode);
    ASSERT_TRUE(review(model, SetupAction::uninstall(), Provider::claudeCode));
    ASSERT_TRUE(apply(model));
    EXPECT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done);
}

TEST_F(SetupFlowTest, FailuresBecomeTheReviewsText) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));

    // A settings file that is not JSON: planning fails, nothing is logged.
    writeText(claudeSettings(), "{\"hooks\": ");
    model.integrations().beginSetup(SetupAction::setUp(), Provider::claudeCode);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::failed));
    // Only the message's fixed start is checked; rfind at position 0 tests a prefix.
    EXPECT_EQ(model.integrations().setupReview()->phase.message.rfind("The file is not valid JSON (", 0), 0u)
        << model.integrations().setupReview()->phase.message;
    EXPECT_FALSE(model.integrations().setupReview()->plan);
    EXPECT_EQ(logCount("app: setup"), 0);

    // A backup deleted after the review opened.
    writeText(claudeSettings(), userSettings);
    // A backup path with no file behind it, so planning the restore reports the backup as gone.
    const std::filesystem::path gone = paths.backupsDirectory() + "/settings.json.20260102T030405Z.00ff.bak";
    model.integrations().beginSetup(SetupAction::restore({gone, currentDate()}), Provider::claudeCode);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::failed));
    EXPECT_EQ(model.integrations().setupReview()->phase.message, "The backup " + gone.string() + " no longer exists.");

    // The file changed after the preview: refused, logged, and planned again on request.
    ASSERT_TRUE(review(model, SetupAction::setUp(), Provider::claudeCode));
    // Changing the file after the preview makes the apply refuse to write.
    writeText(claudeSettings(), "{\"model\": \"sonnet\"}\n");
    ASSERT_TRUE(apply(model));
    const std::string refused = claudeSettings().string() +
                                " changed after the preview was made. Nothing was written; review the new preview.";
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::failed(refused));
    EXPECT_EQ(logCount(setupLine("set-up", Provider::claudeCode) + " failed: " + refused), 1);
    EXPECT_EQ(readText(claudeSettings()), "{\"model\": \"sonnet\"}\n");
    // The hook program copied before the refusal stays.
    EXPECT_EQ(IntegrationSetup::helperStatus(paths.installedHelper(), builtHookProgram), HelperStatus::current);
    const auto oldPlan = model.integrations().setupReview()->plan;
    // Plans again inside the same review. The phase returns to loading while the old plan stays
    // shown.
    model.integrations().loadSetupPreview();
    EXPECT_EQ(model.integrations().setupReview()->phase, SetupPhase::loading());
    EXPECT_EQ(model.integrations().setupReview()->plan, oldPlan) << "the old plan stays until the new one arrives";
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    EXPECT_EQ(model.integrations().setupReview()->plan->originalText, "{\"model\": \"sonnet\"}\n");
}

// ---------------------------------------------------------------- detection

TEST_F(SetupFlowTest, DetectionRequestsDuringAPassCoalesceIntoOneMore) {
    std::atomic<bool> release{false};
    std::atomic<int> passes{0};
    AppModelOptions o = options();
    // Each pass is counted, then blocks until release is set, so the first pass stays open while
    // more requests arrive.
    o.detector = [&, home = home] {
        ++passes;
        while (!release) std::this_thread::sleep_for(1ms);
        return testing::scratchDetector(home);
    };
    AppModel model(std::move(o));
    // Started with one counted pass means the first pass is under way and blocked.
    ASSERT_TRUE(waitFor([&] { return model.started() && passes == 1; }));
    // Before the first pass ends nothing is known.
    EXPECT_TRUE(model.integrations().isDetecting());
    EXPECT_TRUE(model.integrations().integrationStates().empty());
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::unknown);
    EXPECT_EQ(model.integrations().setupNeed(Provider::codexCLI), SetupNeed::unknown);

    QSignalSpy states(&model.integrations(), &Integrations::integrationStatesChanged);
    // Three requests made during the open pass fold into a single pending request.
    for (int i = 0; i < 3; ++i) model.integrations().refreshDetections();
    EXPECT_TRUE(model.integrations().detectionRequested());
    release = true;
    // Exactly two passes: the first one, plus one more for all three requests.
    ASSERT_TRUE(waitFor([&] { return passes == 2 && settled(model); }));
    drainBackground();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(states.count(), 1) << "the second pass found the same";
    EXPECT_FALSE(model.integrations().isDetecting());
    EXPECT_FALSE(model.integrations().detectionRequested());
}

TEST_F(SetupFlowTest, DetectionRecordsStatesErrorsAndBackupsPerAgent) {
    // Broken JSON in claudeCode's file, with a backup of it beside the file.
    writeText(claudeSettings(), "{\"hooks\": [1,");
    const std::string backup = paths.backupsDirectory() + "/settings.json.20260102T030405Z.00ff.bak";
    writeText(backup, "{}");
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));

    // Detections come in a fixed order, claudeCode first and codexCLI second.
    ASSERT_EQ(model.integrations().detections().size(), 2u);
    EXPECT_EQ(model.integrations().detections()[0].provider, Provider::claudeCode);
    EXPECT_EQ(model.integrations().detections()[1].provider, Provider::codexCLI);
    // Codex is not installed and has no file: still detected, and not configured.
    EXPECT_EQ(model.integrations().detections()[1].state, ProviderDetection::State::notDetected);
    EXPECT_EQ(model.integrations().integrationStates().at(Provider::codexCLI), HookInstallState::notConfigured());
    EXPECT_EQ(model.integrations().setupNeed(Provider::codexCLI), SetupNeed::needsSetUp);
    EXPECT_TRUE(model.integrations().backups().at(Provider::codexCLI).empty());
    // Claude Code's file is broken: an error, no state, and its backups listed all the same.
    EXPECT_FALSE(model.integrations().integrationStates().contains(Provider::claudeCode));
    ASSERT_TRUE(model.integrations().integrationErrors().contains(Provider::claudeCode));
    EXPECT_EQ(model.integrations().integrationErrors().at(Provider::claudeCode).rfind("The file is not valid JSON (", 0), 0u);
    // With an error and no state, the need cannot be judged, so it is unknown.
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::unknown);
    ASSERT_EQ(model.integrations().backups().at(Provider::claudeCode).size(), 1u);
    EXPECT_EQ(model.integrations().backups().at(Provider::claudeCode)[0].url, backup);
    EXPECT_EQ(model.integrations().helperStatus(), HelperStatus::missing);

    // Mended on disk: the next pass drops the error.
    writeInstalled(Provider::claudeCode);
    // Puts the built hook program in place, so the helper status becomes current.
    installHook();
    // Another detection pass replaces the recorded errors rather than adding to them.
    ASSERT_TRUE(redetect(model));
    EXPECT_TRUE(model.integrations().integrationErrors().empty());
    EXPECT_EQ(model.integrations().integrationStates().at(Provider::claudeCode), HookInstallState::installed());
    EXPECT_EQ(model.integrations().helperStatus(), HelperStatus::current);
    EXPECT_EQ(model.integrations().setupNeed(Provider::claudeCode), SetupNeed::ready);
}

}  // namespace
}  // namespace harkwell
