// The app's set-up writes settings files the real agents accept: Claude Code
// and Codex CLI installed from the npm registry judge what a confirmed set-up
// review wrote into a scratch home folder whose path holds a quote and a
// space. Skipped when npm or the registry is not reachable.
#include <gtest/gtest.h>

#include "app/model/AppModel.h"
#include "app/model/Integrations.h"
#include "app/model/IntegrationTestSupport.h"
#include "core/capture/TempFolder_test.h"
#include "core/integration/AgentPeers_test.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::waitFor;

// Files of the user's own, with a hook of their own, before the set-up.
const std::string claudeUserSettings = R"({
  "model": "opus",
  "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "echo pre"}]}]}
}
)";
// The user's own Codex hooks file, which the app's set-up also writes. Afterwards exactly one hook
// running echo pre must still be listed.
const std::string codexUserHooks = R"({
  "hooks": {"PreToolUse": [{"matcher": "shell", "hooks": [{"type": "command", "command": "echo pre"}]}]}
}
)";

// Each test gets a fresh scratch folder. Home inside it contains a quote and a space, so every
// path written into the agents' settings carries both.
class AppSetupPeerTest : public ::testing::Test {
protected:
    testing::TempFolder temp{"harkwell-app-peers"};
    fs::path scratch{temp.path()};
    fs::path home{scratch / "it's home"};

    void SetUp() override { fs::create_directories(home); }

    // Points the model's data folder, settings file, home and detector into the scratch folder and
    // uses the built hook program as the bundled helper. It then waits until the integrations
    // settle, so each test starts from a known state.
    std::unique_ptr<AppModel> makeModel() {
        AppModelOptions o;
        o.paths = HarkwellPaths((home / ".local/share/Harkwell").string());
        o.settingsFile = QString::fromStdString((scratch / "Harkwell.conf").string());
        o.arguments = std::vector<std::string>{"harkwell"};
        o.home = home.string();
        o.detector = [home = home.string()] { return testing::scratchDetector(home); };
        o.bundledHelper = testing::builtHookProgram;
        auto model = std::make_unique<AppModel>(std::move(o));
        // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(testing::IntegrationFixture::waitSettled(*model));
        return model;
    }

    // Sets the agent up through a confirmed review.
    void setUp(AppModel& model, Provider provider) {
        // Follows the review's order: begin, wait until the review is ready, apply, then wait for
        // the apply callback before checking the phase.
        model.integrations().beginSetup(SetupAction::setUp(), provider);
        ASSERT_TRUE(testing::IntegrationFixture::waitPhase(model, SetupPhase::Kind::ready));
        bool applied = false;
        model.integrations().applySetup([&] { applied = true; });
        ASSERT_TRUE(waitFor([&] { return applied; }));
        // On failure, the phase's message is printed to show why the set-up did not reach done.
        ASSERT_EQ(model.integrations().setupReview()->phase.kind, SetupPhase::Kind::done) << model.integrations().setupReview()->phase.message;
        ASSERT_TRUE(testing::IntegrationFixture::waitSettled(model));
        // Once settled, the integrations must report the provider as ready.
        ASSERT_EQ(model.integrations().setupNeed(provider), SetupNeed::ready);
    }
};

TEST_F(AppSetupPeerTest, ClaudeCodeAcceptsTheSettingsTheAppWrites) {
    std::string skipReason;
    // installAgent fills skipReason when npm or the registry cannot be reached, and the test then
    // skips instead of failing.
    const auto claude = peers::installAgent(scratch / "npm", "@anthropic-ai/claude-code", "claude", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the Claude Code check: " << skipReason;
    ASSERT_TRUE(claude.has_value());

    peers::writeFile(home / ".claude" / "settings.json", claudeUserSettings);
    auto model = makeModel();
    setUp(*model, Provider::claudeCode);
    const std::string report = peers::claudeDoctor(*claude, home);
    // The doctor report must have been produced and must not mention invalid settings. On failure
    // the tail of the output is printed.
    EXPECT_NE(report.find("doctor"), std::string::npos) << peers::tail(report);
    EXPECT_EQ(report.find("Invalid settings"), std::string::npos) << peers::tail(report);
}

TEST_F(AppSetupPeerTest, CodexLoadsTheHooksTheAppWrites) {
    std::string skipReason;
    const auto codex = peers::installAgent(scratch / "npm", "@openai/codex", "codex", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the Codex CLI check: " << skipReason;
    ASSERT_TRUE(codex.has_value());

    peers::writeFile(home / ".codex" / "hooks.json", codexUserHooks);
    auto model = makeModel();
    setUp(*model, Provider::codexCLI);
    const fs::path hooksFile = home / ".codex" / "hooks.json";
    const auto listed = peers::codexHooksList(*codex, home);
    EXPECT_EQ(listed.value("warnings", nlohmann::json::array()), nlohmann::json::array()) << listed.dump(2);
    EXPECT_EQ(listed.value("errors", nlohmann::json::array()), nlohmann::json::array()) << listed.dump(2);
    // The spec supplies the command line and the events the app installs for Codex, built with the
    // helper's installed path.
    const HookInstallSpec spec = IntegrationSetup::spec(Provider::codexCLI, model->paths().installedHelper());
    std::map<std::string, int> ours;
    for (const auto& hook : listed.value("hooks", nlohmann::json::array())) {
        // Counts, per event, the hooks that come from this hooks file and run the app's command.
        // Each event in the spec must count exactly once, so both missing and duplicated hooks
        // fail.
        if (hook.value("sourcePath", "") == hooksFile.string() && hook.value("command", "") == spec.command.commandLine)
            ++ours[hook.value("eventName", "")];
    }
    for (const auto& event : spec.events) EXPECT_EQ(ours[peers::codexEventName(event)], 1) << event << listed.dump(2);
    // The user's own hook is still loaded.
    size_t theirs = 0;
    // Counts hooks running the user's command anywhere in the listing. Exactly one means the
    // set-up kept it without copying it.
    for (const auto& hook : listed.value("hooks", nlohmann::json::array())) theirs += hook.value("command", "") == "echo pre";
    EXPECT_EQ(theirs, 1u) << listed.dump(2);
}

}  // namespace
}  // namespace harkwell
