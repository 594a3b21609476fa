// The whole set-up once, as a user does it on the first launch: the real
// agents installed from the npm registry into a scratch prefix, the real app
// driven through its QML items from the welcome screen, through the review
// sheet, to a test event that the agent's card reports as working. Skipped
// when npm or the registry is not reachable.
#include <gtest/gtest.h>

#include "app/model/Navigation.h"
#include "app/shell/SetupScreensTestSupport.h"
#include "core/integration/AgentPeers_test.h"

namespace harkwell {
namespace {

using namespace testing;

// The user's own settings, with a hook of their own.
const std::string userSettings = R"({
  "model": "opus",
  "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "echo mine"}]}]}
}
)";

class FirstLaunchTest : public ::testing::Test, protected ScreensFixture {};

TEST_F(FirstLaunchTest, WelcomeDetectSetUpClaudeCodeAndSeeItWork) {
    const fs::path prefix = fs::path(dir.filePath("npm").toStdString());
    std::string skipReason;
    const auto claude = peers::installAgent(prefix, "@anthropic-ai/claude-code", "claude", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the first launch with real agents: " << skipReason;
    ASSERT_TRUE(claude.has_value());
    const auto codex = peers::installAgent(prefix, "@openai/codex", "codex", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the first launch with real agents: " << skipReason;
    ASSERT_TRUE(codex.has_value());
    writeText(claudeSettings(), userSettings);

    // The agents are found where npm put them; nothing of this machine's own.
    auto app = launch({"harkwell"}, [&](HarkwellAppOptions& o) {
        o.model.detector = [home = home, bin = (prefix / "node_modules" / ".bin").string()] {
            ProviderDetector detector = ProviderDetector::live(false);
            detector.homeDirectory = home;
            detector.searchPath = {bin};
            return detector;
        };
    });
    AppModel& model = app->model();
    QQuickWindow* window = app->mainWindow();
    window->resize(1040, 900);
    settle();

    // 1. The welcome screen, with both agents found and Claude Code first.
    ASSERT_EQ(model.navigation().section(), SidebarSection::welcome);
    QQuickItem* claudeRow = shownItem(window, "checklistRow-claudeCode");
    QQuickItem* codexRow = shownItem(window, "checklistRow-codexCLI");
    ASSERT_TRUE(claudeRow && codexRow);
    const QString found = "Found on this computer. Set Up shows the exact change to its settings before saving it.";
    EXPECT_TRUE(visibleTexts(window, claudeRow).contains(found)) << visibleTexts(window, claudeRow).join(" | ").toStdString();
    EXPECT_TRUE(visibleTexts(window, codexRow).contains(found));
    QQuickItem* setUp = shownItem(window, "checklistAction", claudeRow);
    ASSERT_TRUE(setUp);
    EXPECT_TRUE(setUp->property("highlighted").toBool());
    EXPECT_FALSE(shownItem(window, "checklistAction", codexRow)->property("highlighted").toBool());
    keepPicture(window, "first-launch-welcome");

    // 2. Set Up… opens the review of the exact change.
    ASSERT_TRUE(clickOn(window, setUp));
    ASSERT_TRUE(IntegrationFixture::waitPhase(model, SetupPhase::Kind::ready));
    settle();
    keepPicture(window, "first-launch-review");
    EXPECT_FALSE(namedItems(window, "diffLine-added").empty());
    EXPECT_TRUE(visibleTexts(window).contains("Change ~/.claude/settings.json:"));
    ASSERT_TRUE(clickOn(window, shownItem(window, "sheetButton-apply")));
    ASSERT_TRUE(IntegrationFixture::waitPhase(model, SetupPhase::Kind::done));
    settle();
    EXPECT_TRUE(visibleTexts(window).contains("Claude Code is set up."));

    // 3. The test event goes through the installed hook program into the app.
    ASSERT_TRUE(clickOn(window, shownItem(window, "sendTestEvent")));
    ASSERT_TRUE(waitFor([&] { return model.integrations().testEventResults().contains(Provider::claudeCode); }));
    EXPECT_TRUE(model.integrations().testEventResults().at(Provider::claudeCode).succeeded)
        << model.integrations().testEventResults().at(Provider::claudeCode).message;
    settle();
    keepPicture(window, "first-launch-tested");
    ASSERT_TRUE(clickOn(window, shownItem(window, "sheetButton-done")));
    ASSERT_TRUE(IntegrationFixture::waitSettled(model));
    settle();
    // The checklist moves on: Claude Code waits for its first session, Codex CLI is next.
    EXPECT_TRUE(visibleTexts(window, shownItem(window, "checklistRow-claudeCode"))
                    .contains("Set up. Start a Claude Code session in a folder you trust to confirm it."));
    EXPECT_TRUE(shownItem(window, "checklistAction", shownItem(window, "checklistRow-codexCLI"))
                    ->property("highlighted")
                    .toBool());

    // 4. The agent's card says it works (the sidebar's Integrations row).
    ASSERT_TRUE(clickOn(window, shownItem(window, "sidebarRow:integrations")));
    ASSERT_EQ(model.navigation().section(), SidebarSection::integrations);
    settle();
    QQuickItem* card = shownItem(window, "providerCard-claudeCode");
    ASSERT_TRUE(card);
    keepPicture(window, "first-launch-integrations");
    const QStringList texts = visibleTexts(window, card);
    EXPECT_TRUE(texts.contains("Installed"));
    EXPECT_TRUE(texts.contains("Executable: " + QString::fromStdString(claude->string())));
    EXPECT_TRUE(texts.contains("Ready"));
    QQuickItem* result = shownItem(window, "testEventResult", card);
    ASSERT_TRUE(result);
    const QStringList resultTexts = visibleTexts(window, result);
    ASSERT_EQ(resultTexts.size(), 1);
    EXPECT_TRUE(resultTexts[0].startsWith("Test event received in ")) << resultTexts[0].toStdString();
    EXPECT_TRUE(resultTexts[0].endsWith(" ms. The next Claude Code event will arrive the same way."));

    // 5. On disk: Harkwell's entries beside the user's own, and the backup of the original.
    const std::string written = readText(claudeSettings());
    EXPECT_NE(written.find("\"model\": \"opus\""), std::string::npos) << written;
    EXPECT_NE(written.find("echo mine"), std::string::npos) << written;
    EXPECT_NE(written.find(paths.installedHelper()), std::string::npos) << written;
    const HookInstallSpec spec = IntegrationSetup::spec(Provider::claudeCode, paths.installedHelper());
    EXPECT_EQ(HookConfigMerger::inspect(written, spec), HookInstallState::installed());
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(paths.backupsDirectory())) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readText(backups[0]), userSettings);
    EXPECT_TRUE(fs::exists(paths.installedHelper()));
}

}  // namespace
}  // namespace harkwell
