#pragma once
// What the harkwellctl tests share. Each row of a table runs the built program
// as a process with its own HOME, PATH and working folder, and compares
// standard output, standard error and the exit status exactly. Rows of one
// table run in order in one sandbox, so later rows see the files earlier rows
// wrote. Every sandbox path holds a space and a single quote, as real home
// folders sometimes do.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/capture/TempFolder_test.h"

namespace harkwell::testing {

namespace fs = std::filesystem;

inline const std::string kCtl = std::string(HARKWELL_BINARY_DIR) + "/ctl/harkwellctl";
inline const std::string kHook = std::string(HARKWELL_BINARY_DIR) + "/hook/harkwell-hook";

inline const std::string kNoBackup = "No previous file existed, so no backup was needed.\n";

inline const std::vector<std::string> kClaudeEvents = {
    "SessionStart", "UserPromptSubmit", "PermissionRequest", "Notification", "PostToolUse",
    "PostToolUseFailure", "Stop", "StopFailure", "SessionEnd"};
inline const std::vector<std::string> kCodexEvents = {
    "SessionStart", "UserPromptSubmit", "PermissionRequest", "PostToolUse", "Stop", "Interrupt", "SessionEnd"};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs `argv` with exactly the environment `env`, in `cwd`, feeding `input`.
inline RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd, const std::string& input = "") {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return {};
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen || in[1] >= 0) {
        std::vector<pollfd> fds;
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        if (in[1] >= 0) fds.push_back({in[1], POLLOUT, 0});
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "timed out: " << argv[0];
            break;
        }
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == in[1]) {
                ssize_t n = write(in[1], input.data() + written, input.size() - written);
                if (n > 0) written += size_t(n);
                if (n < 0 || written == input.size()) {
                    close(in[1]);
                    in[1] = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n > 0) {
                (p.fd == out[0] ? result.out : result.err).append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                (p.fd == out[0] ? outOpen : errOpen) = false;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (in[1] >= 0) close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    chmod(path.c_str(), mode);
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The JSON text of a string as the settings-file printer writes it (slashes
// and single quotes unescaped).
inline std::string jsonString(const std::string& text) { return nlohmann::json(text).dump(); }

inline std::string shellQuote(const std::string& text) { return "'" + replaceAll(text, "'", "'\\''") + "'"; }

// A freshly installed settings file, in the printer's two-space layout.
inline std::string installedDocument(const std::string& helper, bool codex) {
    const auto& events = codex ? kCodexEvents : kClaudeEvents;
    std::string text = "{\n  \"hooks\": {\n";
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string& e = events[i];
        bool timeout = !(e == "SessionEnd" || (codex && e == "Interrupt"));
        text += "    \"" + e + "\": [\n      {\n        \"hooks\": [\n          {\n";
        text += "            \"type\": \"command\",\n";
        if (codex) {
            text += "            \"command\": " + jsonString(shellQuote(helper) + " codex") + (timeout ? ",\n" : "\n");
        } else {
            text += "            \"command\": " + jsonString(helper) + ",\n";
            text += "            \"args\": [\n              \"claude-code\"\n            ]" +
                    std::string(timeout ? ",\n" : "\n");
        }
        if (timeout) text += "            \"timeout\": 5\n";
        text += "          }\n        ]\n      }\n    ]" + std::string(i + 1 < events.size() ? ",\n" : "\n");
    }
    text += "  }\n}\n";
    return text;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The unified diff that creates `text` at `path`.
inline std::string creationDiff(const std::string& path, const std::string& text) {
    auto lines = linesOf(text);
    std::string diff = "--- /dev/null\n+++ " + path + "\n@@ -1,0 +1," + std::to_string(lines.size()) + " @@\n";
    for (const auto& l : lines) diff += "+" + l + "\n";
    return diff;
}

// The unified diff that replaces every line of `before` by every line of
// `after` (no line in common).
inline std::string replacementDiff(const std::string& path, const std::string& before, const std::string& after) {
    auto oldLines = linesOf(before), newLines = linesOf(after);
    std::string diff = "--- " + path + "\n+++ " + path + "\n@@ -1," + std::to_string(oldLines.size()) + " +1," +
                       std::to_string(newLines.size()) + " @@\n";
    for (const auto& l : oldLines) diff += "-" + l + "\n";
    for (const auto& l : newLines) diff += "+" + l + "\n";
    return diff;
}

inline std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One invocation and what it must print. Texts may hold the sandbox
// placeholders {ROOT}, {HOME}, {DATA}, {BIN}, {WORK}, {HOOK} and {BACKUP}
// (the one backup file the run left in its backup folder).
struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
    std::function<void()> before = {};
    std::function<void()> after = {};
    std::string cwd = "{WORK}";
    // When set, checks standard output instead of comparing it with `out`.
    std::function<void(const std::string&)> outCheck = {};
};

class Sandbox {
public:
    Sandbox() {
        home = root / "home 'dev'";
        data = root / "data 'x' folder";
        bin = home / "bin dir";
        work = root / "work dir";
        for (const auto& p : {home, bin, work}) fs::create_directories(p);
    }
    harkwell::testing::TempFolder temp{"harkwell ctl's test"};
    fs::path root{temp.path()};
    fs::path home, data, bin, work;
    fs::path backupFolder;  // where {BACKUP} is looked up; default DATA/backups

    std::string expand(std::string text) const {
        text = replaceAll(text, "{DATA}", data.string());
        text = replaceAll(text, "{BIN}", bin.string());
        text = replaceAll(text, "{HOME}", home.string());
        text = replaceAll(text, "{WORK}", work.string());
        text = replaceAll(text, "{ROOT}", root.string());
        text = replaceAll(text, "{HOOK}", kHook);
        return text;
    }

    std::vector<std::string> env() const { return {"HOME=" + home.string(), "PATH=" + bin.string()}; }

    RunResult ctl(const std::vector<std::string>& args, const std::string& cwd = "{WORK}") const {
        std::vector<std::string> argv = {kCtl};
        for (const auto& a : args) argv.push_back(expand(a));
        return run(argv, env(), expand(cwd));
    }

    void runTable(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            if (row.before) row.before();
            RunResult r = ctl(row.args, row.cwd);
            std::string out = expand(row.out), err = expand(row.err);
            if (out.find("{BACKUP}") != std::string::npos || err.find("{BACKUP}") != std::string::npos) {
                auto files = filesIn(backupFolder.empty() ? data / "backups" : backupFolder);
                EXPECT_EQ(files.size(), 1u);
                std::string backup = files.empty() ? "<none>" : files.back().string();
                out = replaceAll(out, "{BACKUP}", backup);
                err = replaceAll(err, "{BACKUP}", backup);
            }
            if (row.outCheck) {
                row.outCheck(r.out);
            } else {
                EXPECT_EQ(r.out, out);
            }
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.status, row.status);
            if (row.after) row.after();
        }
    }
};

inline bool systemHasAgents() {
    for (const char* p : {"/opt/homebrew/bin/claude", "/opt/homebrew/bin/codex", "/usr/local/bin/claude",
                          "/usr/local/bin/codex", "/Applications/Codex.app/Contents/Resources/codex"}) {
        if (access(p, X_OK) == 0) return true;
    }
    return false;
}

// A stand-in hook program for the set-up rows; the end-to-end test uses the real one.
inline fs::path makeFakeHelper(const Sandbox& box) {
    fs::path helper = box.root / "built 'hook'" / "harkwell-hook";
    writeFile(helper, "#!/bin/sh\nexit 0\n", 0755);
    return helper;
}

// The command words of a row: `words`, then the options every row of a table
// shares, then `extra`.
struct CommandWords {
    std::vector<std::string> options;

    std::vector<std::string> operator()(std::vector<std::string> words,
                                        const std::vector<std::string>& extra = {}) const {
        words.insert(words.end(), options.begin(), options.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }
};

}  // namespace harkwell::testing
