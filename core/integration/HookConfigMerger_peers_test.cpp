// The hook entries we write must be accepted by the real agents. Each test
// installs the agent from the npm registry into a scratch folder, writes a
// settings file through the merger into a scratch home folder, and asks the
// agent itself to load it, offline and without signing in:
// - Claude Code: `claude doctor` lists every settings file that fails its
//   validation under "Invalid settings".
// - Codex CLI: `codex app-server` answers "hooks/list" with the handlers it
//   loaded from ~/.codex/hooks.json, plus warnings for a file it could not use.
// Skipped when npm or the registry is not reachable.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "core/capture/TempFolder_test.h"
#include "core/integration/HookConfigMerger.h"

extern char** environ;

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunResult {
    int status = -1;  // exit status, or -1 when killed / not started
    std::string output;
    bool finished = false;  // exited (or `doneWhen` held) before the time-out
};

// Runs argv[0] (no PATH search) with `environment`, in `folder`, feeding
// `input` on standard input; standard output and error are collected. With
// `doneWhen`, standard input stays open until the output satisfies it (a
// server that must not see end of input before it has answered); then the
// process group is ended.
RunResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     const fs::path& folder, const std::string& input, std::chrono::seconds timeout,
                     const std::function<bool(const std::string&)>& doneWhen = {}) {
    RunResult result;
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return result;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return result;
    }
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::dup2(fromChild[1], 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (pid < 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return result;
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) {
        ssize_t ignored = ::write(toChild[1], input.data(), input.size());
        (void)ignored;
    }
    if (!doneWhen) {
        ::close(toChild[1]);
        toChild[1] = -1;
    }

    const auto deadline = Clock::now() + timeout;
    char buffer[65536];
    while (true) {
        if (doneWhen && doneWhen(result.output)) {
            result.finished = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{fromChild[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
        const ssize_t count = ::read(fromChild[0], buffer, sizeof buffer);
        if (count > 0) {
            result.output.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count == 0) {
            result.finished = !doneWhen;
            break;
        }
        if (errno != EINTR) break;
    }
    if (toChild[1] >= 0) ::close(toChild[1]);
    ::close(fromChild[0]);

    int status = 0;
    bool reaped = false;
    for (int i = 0; i < 50 && !reaped; ++i) {  // up to 5 s to exit on its own
        reaped = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!reaped) {
        ::kill(-pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::vector<std::string> inheritedEnvironment(const std::map<std::string, std::string>& overrides,
                                              const std::set<std::string>& removed = {}) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (overrides.contains(name) || removed.contains(name)) continue;
        result.push_back(text);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string tail(const std::string& text, size_t bytes = 3000) {
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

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

    // Installs `package` under the scratch folder and returns the path of its
    // `bin` command; sets `skipReason` when npm or the registry is unavailable.
    std::optional<fs::path> installAgent(const std::string& package, const std::string& bin, std::string& skipReason) {
        const auto env = inheritedEnvironment({});
        const fs::path prefix = scratch / "npm";
        fs::create_directories(prefix);
        auto shell = [&](const std::string& command, int seconds) {
            return runProcess({"/bin/sh", "-c", command}, env, prefix, "", std::chrono::seconds(seconds));
        };
        if (shell("command -v npm", 30).status != 0) {
            skipReason = "npm is not installed";
            return std::nullopt;
        }
        const RunResult install =
            shell("npm install --no-audit --no-fund --loglevel=error --prefix '" + prefix.string() + "' " + package, 600);
        const fs::path command = prefix / "node_modules" / ".bin" / bin;
        if (install.status == 0 && fs::exists(command)) return command;
        if (shell("npm view --loglevel=error " + package + " version", 60).status != 0) {
            skipReason = "the npm registry cannot be reached";
            return std::nullopt;
        }
        ADD_FAILURE() << "npm install " << package << " failed:\n" << tail(install.output);
        return std::nullopt;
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
    const auto env = inheritedEnvironment({{"HOME", home.string()}, {"DISABLE_AUTOUPDATER", "1"}},
                                          {"CLAUDE_CONFIG_DIR", "ANTHROPIC_API_KEY"});
    auto doctor = [&] {
        RunResult run = runProcess({claude->string(), "doctor"}, env, home, "", std::chrono::seconds(180));
        EXPECT_TRUE(run.finished) << "claude doctor did not finish:\n" << tail(run.output);
        return run.output;
    };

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

// Codex reports events in lower camel case.
std::string codexEventName(const std::string& event) {
    std::string name = event;
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

TEST_F(AgentSettingsPeerTest, CodexLoadsTheInstalledHooks) {
    std::string skipReason;
    const auto codex = installAgent("@openai/codex", "codex", skipReason);
    if (!skipReason.empty()) GTEST_SKIP() << "Skipping the Codex CLI check: " << skipReason;
    ASSERT_TRUE(codex.has_value());

    const auto spec = HookInstallSpec::codex(helper);
    const fs::path hooksFile = home / ".codex" / "hooks.json";
    const auto env = inheritedEnvironment({{"HOME", home.string()}}, {"CODEX_HOME", "OPENAI_API_KEY"});
    auto listHooks = [&]() -> nlohmann::json {
        const std::string requests =
            R"({"method":"initialize","id":1,"params":{"clientInfo":{"name":"harkwell-test","version":"1"}}})"
            "\n"
            R"({"method":"initialized"})"
            "\n"
            R"({"method":"hooks/list","id":2,"params":{"cwds":[)" + nlohmann::json(home.string()).dump() + "]}}\n";
        std::string answer;
        const RunResult run = runProcess(
            {codex->string(), "app-server"}, env, home, requests, std::chrono::seconds(180),
            [&](const std::string& output) {
                size_t start = 0;
                while (true) {
                    const size_t end = output.find('\n', start);
                    if (end == std::string::npos) return false;
                    const auto line = nlohmann::json::parse(output.substr(start, end - start), nullptr, false);
                    if (line.is_object() && line.value("id", 0) == 2) {
                        answer = output.substr(start, end - start);
                        return true;
                    }
                    start = end + 1;
                }
            });
        EXPECT_TRUE(run.finished) << "no hooks/list answer:\n" << tail(run.output);
        auto reply = nlohmann::json::parse(answer, nullptr, false);
        if (!reply.contains("result")) {
            ADD_FAILURE() << "unexpected answer: " << answer;
            return nlohmann::json::object();
        }
        return reply["result"]["data"][0];
    };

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
