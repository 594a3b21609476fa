#pragma once
// Running the real agents in tests: each is installed from the npm registry
// into a scratch prefix and asked, offline and without signing in, whether it
// accepts the settings we wrote into a scratch home folder:
// - Claude Code: `claude doctor` lists every settings file that fails its
//   validation under "Invalid settings".
// - Codex CLI: `codex app-server` answers "hooks/list" with the handlers it
//   loaded from ~/.codex/hooks.json, plus warnings for a file it could not use.
// Callers skip when npm or the registry is not reachable.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace harkwell::peers {

namespace fs = std::filesystem;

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
inline RunResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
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

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (true) {
        if (doneWhen && doneWhen(result.output)) {
            result.finished = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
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

inline std::vector<std::string> inheritedEnvironment(const std::map<std::string, std::string>& overrides,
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

inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string tail(const std::string& text, size_t bytes = 3000) {
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

// Installs `package` under `prefix` and returns the path of its `bin`
// command; sets `skipReason` when npm or the registry is unavailable.
inline std::optional<fs::path> installAgent(const fs::path& prefix, const std::string& package, const std::string& bin,
                                            std::string& skipReason) {
    // npm's cache goes into the scratch prefix too, never the user's home.
    const auto env = inheritedEnvironment({{"npm_config_cache", (prefix / ".npm-cache").string()}});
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

// What `claude doctor` reports with `home` as the home folder.
inline std::string claudeDoctor(const fs::path& claude, const fs::path& home) {
    const auto env = inheritedEnvironment({{"HOME", home.string()}, {"DISABLE_AUTOUPDATER", "1"}},
                                          {"CLAUDE_CONFIG_DIR", "ANTHROPIC_API_KEY"});
    RunResult run = runProcess({claude.string(), "doctor"}, env, home, "", std::chrono::seconds(180));
    EXPECT_TRUE(run.finished) << "claude doctor did not finish:\n" << tail(run.output);
    return run.output;
}

// Codex's answer to "hooks/list" for `home`: the object with "hooks",
// "warnings" and "errors" (empty when there was no answer).
inline nlohmann::json codexHooksList(const fs::path& codex, const fs::path& home) {
    const auto env = inheritedEnvironment({{"HOME", home.string()}}, {"CODEX_HOME", "OPENAI_API_KEY"});
    const std::string requests =
        R"({"method":"initialize","id":1,"params":{"clientInfo":{"name":"harkwell-test","version":"1"}}})"
        "\n"
        R"({"method":"initialized"})"
        "\n"
        R"({"method":"hooks/list","id":2,"params":{"cwds":[)" + nlohmann::json(home.string()).dump() + "]}}\n";
    std::string answer;
    const RunResult run = runProcess(
        {codex.string(), "app-server"}, env, home, requests, std::chrono::seconds(180),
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
}

// Codex reports events in lower camel case.
inline std::string codexEventName(const std::string& event) {
    std::string name = event;
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace harkwell::peers
