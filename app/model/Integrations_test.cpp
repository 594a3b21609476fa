// The integrations' rows and the review sheet's values as the screens read
// them: each role computed from the flows' typed values, the enums QML names,
// rows that change in place, and the buttons' operations by row and index.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include "app/model/AppModel.h"
#include "app/model/IntegrationTestSupport.h"
#include "app/model/Integrations.h"
#include "app/model/SetupReviewModel.h"

namespace harkwell {
namespace {

using namespace std::chrono_literals;
using testing::IntegrationFixture;
using testing::waitFor;
namespace fs = std::filesystem;

// The tests below take installHook, options, waitSettled, waitPhase, paths and claudeSettings from
// IntegrationFixture; each builds its own AppModel and waits for it to settle before touching the
// integrations.
class IntegrationsRowsTest : public ::testing::Test, protected IntegrationFixture {
protected:
    // Reads a role the way a view does, through index(row) and data(), so the role mapping itself
    // is exercised rather than the typed getters.
    static QVariant role(const Integrations& integrations, int row, int role) {
        return integrations.data(integrations.index(row), role);
    }
    // The titles of a row's list, "[title]" for a disabled one.
    static QStringList titles(const QVariant& list, const char* titleRole = "title") {
        // The list arrives as a QObject inside a QVariant; anything that is not an item model
        // gives an empty list, so a row without buttons compares equal to {}.
        auto* model = qobject_cast<QAbstractItemModel*>(list.value<QObject*>());
        QStringList out;
        if (!model) return out;
        // Role numbers are looked up by name because each list names its text differently
        // ("title", "signal", "text", "label"); a name that is not found falls back to role 0.
        const int title = model->roleNames().key(titleRole);
        // -1 marks a list with no "enabled" role: all of its entries then count as on and are
        // never bracketed.
        const int enabled = model->roleNames().key("enabled", -1);
        for (int i = 0; i < model->rowCount(); ++i) {
            const QString text = model->index(i, 0).data(title).toString();
            const bool on = enabled < 0 || model->index(i, 0).data(enabled).toBool();
            // For example, a disabled "Sending…" button comes out as "[Sending…]", which the
            // running-test case below expects.
            out << (on ? text : "[" + text + "]");
        }
        return out;
    }
    // Every field but provider and state is fixed, so the checks after the case loop can read
    // these exact values back from whichever detection was set last.
    static ProviderDetection detected(Provider provider, ProviderDetection::State state) {
        ProviderDetection detection;
        detection.provider = provider;
        detection.state = state;
        detection.executablePath = "/usr/bin/claude";
        detection.version = "2.1.0";
        detection.evidence = {"Found claude on PATH", "Found ~/.claude"};
        detection.hookConfigPath = "/home/u/.claude/settings.json";
        return detection;
    }
};

// Walks Claude Code's row (row 0) through successive states and checks every role the row derives
// from them.
TEST_F(IntegrationsRowsTest, EachRoleFromTheFlowsValues) {
    struct Expected {
        QString detectionLabel;
        QString integrationText;
        Integrations::HookState hookState;
        QStringList buttons;
        QString helperNote;
        bool hasError;
        QString error;
    };
    struct Case {
        const char* name;
        std::function<void(Integrations&)> given;
        Expected expected;
    };
    // Each case sets only what differs from the case before it, so later cases inherit earlier
    // detections, states and helper status; reordering or removing a case changes what the
    // following ones must expect.
    const std::vector<Case> cases = {
        {"before any detection", [](Integrations& i) { i.setDetections({}); i.setIntegrationStates({}); },
         {"Not checked", "Unknown", Integrations::HookState::Unknown, {}, "", false, ""}},
        {"detecting", [](Integrations& i) { i.setDetections({}); i.setIsDetecting(true); },
         {"Detecting\u2026", "Unknown", Integrations::HookState::Unknown, {}, "", false, ""}},
        {"installed, not configured",
         [](Integrations& i) {
             i.setDetections({detected(Provider::claudeCode, ProviderDetection::State::installed)});
             i.setIntegrationStates({{Provider::claudeCode, HookInstallState::notConfigured()}});
         },
         {"Installed", "Not configured", Integrations::HookState::NotConfigured, {"Set Up\u2026"}, "", false, ""}},
        {"set up with an outdated hook program",
         [](Integrations& i) {
             // No detection is set here: the "Installed" label still comes from the detection of
             // the previous case.
             i.setIntegrationStates({{Provider::claudeCode, HookInstallState::installed()}});
             // An outdated hook program turns Set Up into Repair plus Uninstall and brings the
             // helper note.
             i.setHelperStatus(HelperStatus::outdated);
         },
         {"Installed", "Ready", Integrations::HookState::Installed, {"Repair\u2026", "Uninstall\u2026"},
          "The installed helper is from an older version of Harkwell. Repair replaces it.", false, ""}},
        {"ready while its test runs",
         [](Integrations& i) {
             // With the helper current the note empties and the first button becomes the test; a
             // test under way shows it disabled as "Sending…".
             i.setHelperStatus(HelperStatus::current);
             i.setTestingProviders({Provider::claudeCode});
         },
         {"Installed", "Ready", Integrations::HookState::Installed, {"[Sending\u2026]", "Uninstall\u2026"}, "", false,
          ""}},
        {"a settings file that cannot be read",
         [](Integrations& i) {
             // Emptying the testing set enables "Send Test Event" again; the read error sets
             // HasError and Error while the integration text still reads Ready.
             i.setTestingProviders({});
             i.setIntegrationErrors({{Provider::claudeCode, "settings.json is not valid JSON"}});
         },
         {"Installed", "Ready", Integrations::HookState::Installed, {"Send Test Event", "Uninstall\u2026"}, "", true,
          "settings.json is not valid JSON"}},
        {"config only",
         [](Integrations& i) {
             i.setIntegrationErrors({});
             // A config-only detection changes just the detection label; the not-configured state
             // brings back the single Set Up button.
             i.setDetections({detected(Provider::claudeCode, ProviderDetection::State::configOnly)});
             i.setIntegrationStates({{Provider::claudeCode, HookInstallState::notConfigured()}});
         },
         {"Config found, executable not found", "Not configured", Integrations::HookState::NotConfigured,
          {"Set Up\u2026"}, "", false, ""}},
    };
    installHook();
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    // Row 0 is Claude Code and row 1 is Codex, the order every test here indexes by.
    ASSERT_EQ(integrations.rowCount(), 2);
    // The cases build on each other, in order, on Claude Code's row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.given(integrations);
        EXPECT_EQ(role(integrations, 0, Integrations::ProviderNameRole).toString(), "Claude Code");
        EXPECT_EQ(role(integrations, 0, Integrations::DetectionLabelRole).toString(), c.expected.detectionLabel);
        EXPECT_EQ(role(integrations, 0, Integrations::IntegrationTextRole).toString(), c.expected.integrationText);
        EXPECT_EQ(role(integrations, 0, Integrations::HookStateRole).value<Integrations::HookState>(),
                  c.expected.hookState);
        EXPECT_EQ(titles(role(integrations, 0, Integrations::SetupButtonsRole)), c.expected.buttons);
        EXPECT_EQ(role(integrations, 0, Integrations::HelperNoteRole).toString(), c.expected.helperNote);
        EXPECT_EQ(role(integrations, 0, Integrations::HasErrorRole).toBool(), c.expected.hasError);
        EXPECT_EQ(role(integrations, 0, Integrations::ErrorRole).toString(), c.expected.error);
    }
    // What the last detection found.
    EXPECT_TRUE(role(integrations, 0, Integrations::DetectedRole).toBool());
    // These are the values from detected(), set by the last case.
    EXPECT_EQ(role(integrations, 0, Integrations::ExecutablePathRole).toString(), "/usr/bin/claude");
    EXPECT_EQ(role(integrations, 0, Integrations::VersionRole).toString(), "2.1.0");
    EXPECT_EQ(role(integrations, 0, Integrations::EvidenceRole).toStringList(),
              (QStringList{"Found claude on PATH", "Found ~/.claude"}));
    EXPECT_EQ(role(integrations, 0, Integrations::ConfigPathRole).toString(), "/home/u/.claude/settings.json");
    // The tables and steps that never change with the state.
    EXPECT_EQ(titles(role(integrations, 0, Integrations::CoverageRole), "signal").size(), 8);
    EXPECT_EQ(titles(role(integrations, 1, Integrations::CoverageRole), "signal").size(), 7);
    EXPECT_EQ(titles(role(integrations, 0, Integrations::SetupStepsRole), "text").size(), 4);
    EXPECT_TRUE(titles(role(integrations, 0, Integrations::SetupStepsRole), "text").front().startsWith("1. "));
}

TEST_F(IntegrationsRowsTest, HelperStatesReachQmlByTheirOwnCase) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    // A missing status maps to NotChecked, a case of its own, so QML never confuses "never
    // checked" with Missing.
    const std::vector<std::pair<std::optional<HelperStatus>, Integrations::HelperState>> cases = {
        {std::nullopt, Integrations::HelperState::NotChecked},
        {HelperStatus::current, Integrations::HelperState::Current},
        {HelperStatus::missing, Integrations::HelperState::Missing},
        {HelperStatus::outdated, Integrations::HelperState::Outdated},
        {HelperStatus::notExecutable, Integrations::HelperState::NotExecutable},
    };
    for (const auto& [status, state] : cases) {
        integrations.setHelperStatus(status);
        // Read through the Qt property by name, as a QML binding would read it.
        EXPECT_EQ(integrations.property("helperStatus").value<Integrations::HelperState>(), state);
    }
}

TEST_F(IntegrationsRowsTest, RowsChangeInPlaceAndOnlyTheAgentThatChanged) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    // Taken before the change so the list object's identity can be compared afterwards.
    QObject* buttons = role(integrations, 1, Integrations::SetupButtonsRole).value<QObject*>();
    QSignalSpy reset(&integrations, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&integrations, &QAbstractItemModel::dataChanged);
    // Changing Codex's test result alone must give one dataChanged, for row 1 only, and no model
    // reset.
    integrations.setTestEventResults({{Provider::codexCLI, {true, "Test event received in 12 ms."}}});
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_TRUE(role(integrations, 1, Integrations::HasTestResultRole).toBool());
    EXPECT_TRUE(role(integrations, 1, Integrations::TestSucceededRole).toBool());
    EXPECT_EQ(role(integrations, 1, Integrations::TestMessageRole).toString(), "Test event received in 12 ms.");
    EXPECT_FALSE(role(integrations, 0, Integrations::HasTestResultRole).toBool());
    // The row's lists keep their objects, so an open menu or disclosure stays.
    EXPECT_EQ(role(integrations, 1, Integrations::SetupButtonsRole).value<QObject*>(), buttons);
    // Nothing changed, nothing announced.
    integrations.refresh();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(IntegrationsRowsTest, ButtonsAndRestoreItemsActByRowAndIndex) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    std::vector<ConfigBackup> backups;
    // Fourteen backups one minute apart, index 0 newest: backups[11] is 1,800,000,000 − 660
    // seconds, eleven minutes older than backups[0].
    for (int i = 0; i < 14; ++i)
        backups.push_back({fs::path(paths.backupsDirectory()) / ("settings.json." + std::to_string(i)),
                           dateFromUnixSeconds(1'800'000'000 - i * 60)});
    integrations.setBackups({{Provider::claudeCode, backups}});
    // The menu offers the newest twelve.
    EXPECT_EQ(titles(role(integrations, 0, Integrations::RestoreItemsRole), "label").size(), 12);

    // No such row, button or backup: nothing opens.
    integrations.pressSetupButton(2, 0);
    integrations.pressSetupButton(0, 5);
    integrations.beginRestore(0, 14);
    integrations.beginRestore(1, 0);
    EXPECT_FALSE(integrations.setupReview());

    // Index 11, the last menu item, opens a review for backups[11], so menu indexes follow the
    // vector's order.
    integrations.beginRestore(0, 11);
    ASSERT_TRUE(integrations.setupReview());
    EXPECT_EQ(integrations.setupReview()->action, SetupAction::restore(backups[11]));
    // Dismissing through the review sheet clears the model's review as well.
    integrations.review()->dismiss();
    EXPECT_FALSE(integrations.setupReview());

    // The first button of an agent to set up opens its set-up review.
    integrations.setIntegrationStates({{Provider::codexCLI, HookInstallState::notConfigured()}});
    integrations.setHelperStatus(HelperStatus::current);
    integrations.pressSetupButton(1, 0);
    ASSERT_TRUE(integrations.setupReview());
    EXPECT_EQ(integrations.setupReview()->provider, Provider::codexCLI);
    EXPECT_EQ(integrations.setupReview()->action, SetupAction::setUp());
    // The review opens in loading; the test then waits for the plan computed off the main thread
    // to make it ready.
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
}

TEST_F(IntegrationsRowsTest, TheReviewSheetThroughItsPhases) {
    AppModel model(options());
    ASSERT_TRUE(waitSettled(model));
    Integrations& integrations = model.integrations();
    // The sheet is fetched once; it follows each later setSetupReview without being fetched again.
    SetupReviewModel& sheet = *integrations.review();
    EXPECT_FALSE(sheet.shown());
    EXPECT_EQ(sheet.phase(), SetupReviewModel::Phase::None);

    SetupReview review;
    review.id = Uuid::random();
    review.provider = Provider::claudeCode;
    review.configURL = claudeSettings();
    // One plan serves every phase, so changesFile and the three diff rows must hold in all of
    // them, even done and failed.
    review.plan = ConfigChangePlan{claudeSettings(), std::nullopt, "{}\n", "--- a\n+++ b\n@@ -0,0 +1 @@\n+{}\n"};
    struct Case {
        SetupPhase phase;
        SetupReviewModel::Phase shown;
        QString busyText;
        std::vector<std::string> trailing;
    };
    // Only loading and applying are busy and carry busy text; done offers a single Done and failed
    // offers Close and Review Again.
    const std::vector<Case> cases = {
        {SetupPhase::loading(), SetupReviewModel::Phase::Loading, "Preparing the preview\u2026", {"Cancel", "Set Up"}},
        {SetupPhase::ready(), SetupReviewModel::Phase::Ready, "", {"Cancel", "Set Up"}},
        {SetupPhase::applying(), SetupReviewModel::Phase::Applying, "Applying\u2026", {"Cancel", "Set Up"}},
        {SetupPhase::done({}), SetupReviewModel::Phase::Done, "", {"Done"}},
        {SetupPhase::failed("no room"), SetupReviewModel::Phase::Failed, "", {"Close", "Review Again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.phase.kind)));
        review.phase = c.phase;
        // Only the phase differs between passes; the review identifier stays the same.
        integrations.setSetupReview(review);
        EXPECT_TRUE(sheet.shown());
        EXPECT_EQ(sheet.title(), "Set Up Claude Code");
        EXPECT_EQ(sheet.phase(), c.shown);
        EXPECT_EQ(sheet.isBusy(), !c.busyText.isEmpty());
        EXPECT_EQ(sheet.busyText(), c.busyText);
        std::vector<std::string> trailing;
        for (const SheetButton& button : sheet.footer().trailing) trailing.push_back(button.title);
        EXPECT_EQ(trailing, c.trailing);
        EXPECT_TRUE(sheet.changesFile());
        EXPECT_EQ(qobject_cast<QAbstractItemModel*>(sheet.diffLines())->rowCount(), 3);
    }
    // After the loop the failed phase is current, so its message is what the sheet shows.
    EXPECT_EQ(sheet.failure(), "no room");
    // Return presses Review Again, which plans anew; Escape closes.
    sheet.pressDefault();
    EXPECT_EQ(sheet.phase(), SetupReviewModel::Phase::Loading);
    ASSERT_TRUE(waitPhase(model, SetupPhase::Kind::ready));
    // With the review ready again, Cancel closes the sheet and clears the model's review.
    sheet.pressCancel();
    EXPECT_FALSE(sheet.shown());
    EXPECT_FALSE(integrations.setupReview());
}

}  // namespace
}  // namespace harkwell
