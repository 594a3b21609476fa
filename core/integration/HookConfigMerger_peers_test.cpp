// The hook entries we write must be accepted by the real agents: each test
// installs the agent from the npm registry into a scratch folder, writes a
// settings file through the merger into a scratch home folder, and asks the
// agent itself to load it (AgentPeers_test.h). Skipped when npm or the
// registry is not reachable.

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"
#include "core/integration/AgentPeers_test.h"
#include "core/integration/HookConfigMerger.h"

namespace harkwell {
namespace {

using namespace peers;

class AgentSettingsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = scratch / "home";
        fs::create_directories(home);
        // A path with a quote and a space, as a user's home folder may have.
        helper = (home / "it's here" / ".local/share/Harkwell/bin/harkwell-hook").string();
        writeFile(helper, "#!/bin/sh\nexit 0\n");
        fs::permissions(helper, fs::perms::owner_all);
    }

    std::optional<fs::path> installAgent(const std::string& package, const std::string& bin, std::string& skipReason) {
        return peers::installAgent(scratch / "npm", package, bin, skipReason);
    }

    testing::TempFolder temp{"harkwell-peers"};
    fs::path scratch{temp.path()};
    fs::path home;
    std::string helper;
};

// A user's file with other tools' hooks, a stale entry of ours and unrelated settings.
const char* kClaudeUserSettings = R"JSON({
  "model": "opus",
  "env": {"EDITOR": "vim", "PATH_HINT": "\u00e9\/x"},
  "permissions": {"allow": ["Bash(git status:*)"], "deny": []},
  "hooks": {
    "PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "echo pre", "timeout": 10}]}],
    "Stop": [{"hooks": [
      {"type": "command", "command": "/Applications/Harkwell.app/Contents/Helpers/harkwell-hook", "args": ["claude-code"]},
      {"type": "command", "command": "say done"}
    ]}]
  }
}
)JSON";

TEST_F(AgentSettingsPeerTest, ClaudeCodeAcceptsTheInstalledSettings) {
    std::string skipReason;
    const auto claude = installAgent("@anthropic-ai/claude-code", "claude", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the Claude Code check: " << skipReason;
    ASSERT_TRUE(claude.has_value());

    const auto spec = HookInstallSpec::claudeCode(helper);
    const fs::path settings = home / ".claude" / "settings.json";
    auto doctor = [&] { return claudeDoctor(*claude, home); };

    // The check is live: a file it must refuse shows up under "Invalid settings".
    writeFile(settings, R"({"hooks": {"Stop": {"hooks": []}}})");
    const std::string refused = doctor();
    ASSERT_NE(refused.find("Invalid settings"), std::string::npos) << tail(refused);
    ASSERT_NE(refused.find("hooks.Stop"), std::string::npos) << tail(refused);

    const std::string installed = HookConfigMerger::install(std::string(kClaudeUserSettings), spec);
    ASSERT_EQ(HookConfigMerger::inspect(installed, spec), HookInstallState::installed());
    for (const auto& text : {installed, HookConfigMerger::install(std::nullopt, spec)}) {
        writeFile(settings, text);
        const std::string report = doctor();
        EXPECT_NE(report.find("doctor"), std::string::npos) << tail(report);
        EXPECT_EQ(report.find("Invalid settings"), std::string::npos) << text << "\n" << tail(report);
    }
}

const char* kCodexUserHooks = R"JSON({
  "hooks": {
    "PreToolUse": [{"matcher": "shell", "hooks": [{"type": "command", "command": "echo pre", "timeout": 10}]}],
    "Stop": [{"hooks": [{"type": "command", "command": "'/old/place/harkwell-hook' codex", "timeout": 5}]}]
  }
}
)JSON";

TEST_F(AgentSettingsPeerTest, CodexLoadsTheInstalledHooks) {
    std::string skipReason;
    const auto codex = installAgent("@openai/codex", "codex", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the Codex CLI check: " << skipReason;
    ASSERT_TRUE(codex.has_value());

    const auto spec = HookInstallSpec::codex(helper);
    const fs::path hooksFile = home / ".codex" / "hooks.json";
    auto listHooks = [&] { return codexHooksList(*codex, home); };

    // The check is live: a hooks file it cannot use comes back as a warning.
    writeFile(hooksFile, R"({"hooks": {"Stop": {"hooks": []}}})");
    const auto refused = listHooks();
    ASSERT_FALSE(refused.value("warnings", nlohmann::json::array()).empty()) << refused.dump(2);

    const std::string installed = HookConfigMerger::install(std::string(kCodexUserHooks), spec);
    ASSERT_EQ(HookConfigMerger::inspect(installed, spec), HookInstallState::installed());
    writeFile(hooksFile, installed);
    const auto listed = listHooks();
    EXPECT_EQ(listed.value("warnings", nlohmann::json::array()), nlohmann::json::array()) << listed.dump(2);
    EXPECT_EQ(listed.value("errors", nlohmann::json::array()), nlohmann::json::array()) << listed.dump(2);

    std::map<std::string, std::vector<nlohmann::json>> byEvent;
    for (const auto& hook : listed.value("hooks", nlohmann::json::array())) {
        if (hook.value("sourcePath", "") == hooksFile.string()) byEvent[hook.value("eventName", "")].push_back(hook);
    }
    for (const auto& event : spec.events) {
        SCOPED_TRACE(event);
        const auto& hooks = byEvent[codexEventName(event)];
        ASSERT_EQ(hooks.size(), 1u) << listed.dump(2);
        EXPECT_EQ(hooks[0].value("command", ""), spec.command.commandLine);
        EXPECT_EQ(hooks[0].value("handlerType", ""), "command");
        if (!spec.eventsWithoutTimeout.contains(event)) {
            EXPECT_EQ(hooks[0].value("timeoutSec", 0), 5);
        }
    }
    // The user's own hook is still there; the stale one is gone.
    ASSERT_EQ(byEvent["preToolUse"].size(), 1u);
    EXPECT_EQ(byEvent["preToolUse"][0].value("command", ""), "echo pre");
    EXPECT_EQ(byEvent["preToolUse"][0].value("matcher", ""), "shell");
}

}  // namespace
}  // namespace harkwell
