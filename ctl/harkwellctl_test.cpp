// Black-box tests of harkwellctl: each row runs the built program as a process
// with its own HOME, PATH and working folder, and compares standard output,
// standard error and the exit status exactly. Rows of one table run in order
// in one sandbox, so later rows see the files earlier rows wrote. Every sandbox
// path holds a space and a single quote, as real home folders sometimes do.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/capture/EventCoding.h"
#include "core/capture/TempFolder_test.h"

namespace fs = std::filesystem;
using namespace harkwell;

namespace {

// An absolute path from the build folder. execve does not search PATH, and the child's PATH holds
// only the sandbox bin folder.
const std::string kCtl = std::string(HARKWELL_BINARY_DIR) + "/ctl/harkwellctl";
// The real hook program, used by the end-to-end test and as the {HOOK} placeholder.
const std::string kHook = std::string(HARKWELL_BINARY_DIR) + "/hook/harkwell-hook";

// The usage text without its last newline. Rows that expect it add "\n": on standard output for
// --help or no arguments, on standard error for unknown commands.
const std::string kUsage =
    "Usage:\n"
    "  harkwellctl detect\n"
    "  harkwellctl hooks status    --provider claude|codex --config <file|default> [--helper <path>]\n"
    "  harkwellctl hooks plan      --provider claude|codex --config <file|default> [--helper <path>]\n"
    "  harkwellctl hooks install   --provider claude|codex --config <file|default> [--helper <path>] "
    "[--backup-dir <dir>] [--yes]\n"
    "  harkwellctl hooks uninstall --provider claude|codex --config <file|default> [--helper <path>] "
    "[--backup-dir <dir>] [--yes]\n"
    "  harkwellctl helper install  --from <built harkwell-hook> [--home <dir>]\n"
    "  harkwellctl diagnostics     [--home <dir>]\n"
    "\n"
    "--config default means ~/.claude/settings.json (claude) or ~/.codex/hooks.json (codex).\n"
    "--helper defaults to ~/.local/share/Harkwell/bin/harkwell-hook.\n"
    "install/uninstall only print the preview unless --yes is given.";

// Argument errors print their message, a blank line and the usage text.
const std::string kConfigRequired = "--config is required (a path, or 'default').\n\n" + kUsage + "\n";
const std::string kProviderRequired = "--provider must be 'claude' or 'codex'.\n\n" + kUsage + "\n";
// Printed after a preview when --yes is missing, and after every plan.
const std::string kPreviewOnly = "Preview only. Re-run with --yes to apply (a timestamped backup is made first).\n";
// Printed after the "Wrote" line when the settings file did not exist before.
const std::string kNoBackup = "No previous file existed, so no backup was needed.\n";

// Claude events in the order installedDocument writes them. There are nine, so a full install has
// nine handlers.
const std::vector<std::string> kClaudeEvents = {"SessionStart", "UserPromptSubmit", "PermissionRequest",
                                                "Notification", "PostToolUse",      "PostToolUseFailure",
                                                "Stop",         "StopFailure",      "SessionEnd"};
// Codex events in document order. There are seven, and only codex has Interrupt.
const std::vector<std::string> kCodexEvents = {"SessionStart", "UserPromptSubmit", "PermissionRequest", "PostToolUse",
                                               "Stop",         "Interrupt",        "SessionEnd"};

// status stays -1 when run cannot create its pipes. Otherwise it is the exit code, or 128 plus the
// signal number.
struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs `argv` with exactly the environment `env`, in `cwd`, feeding `input`.
RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
              const std::string& input = "") {
    // Three pipes for the child's stdin, stdout and stderr. O_CLOEXEC closes the original ends in
    // the exec'd program, while the dup2 copies on 0, 1 and 2 stay open across exec.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return {};
    }
    // execve needs null-terminated char* arrays. The pointers point into argv and env, which
    // outlive the call.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    // In the child: wire the pipes to the standard descriptors, change folder, then exec. 126
    // marks a chdir failure and 127 an exec failure, and both show up as the row's status.
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // The parent closes the child's ends, so reads see end of file once the child side closes.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // With SIGPIPE ignored, writing to a child that already exited returns an error instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // With no input, stdin is closed at once so the child reads end of file instead of waiting.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    RunResult result;
    // A program that hangs is killed after 120 seconds, and the row fails instead of blocking the
    // suite.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool outOpen = true, errOpen = true;
    // Loops until both output pipes reach end of file and the input is fully written or abandoned.
    // Reading both outputs while writing input keeps a child that fills one pipe from blocking
    // both sides.
    while (outOpen || errOpen || in[1] >= 0) {
        // The poll set is rebuilt each turn, so closed descriptors drop out.
        std::vector<pollfd> fds;
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        if (in[1] >= 0) fds.push_back({in[1], POLLOUT, 0});
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "timed out: " << argv[0];
            break;
        }
        // The one-second timeout lets the deadline check run even while the child is silent.
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            // Writes as much as the pipe accepts, and partial writes resume from written. Input is
            // closed when complete or when a write fails, e.g. with EPIPE after the child exits.
            if (p.fd == in[1]) {
                ssize_t n = write(in[1], input.data() + written, input.size() - written);
                if (n > 0) written += size_t(n);
                if (n < 0 || written == input.size()) {
                    close(in[1]);
                    in[1] = -1;
                }
                continue;
            }
            // Reads up to 64 KiB at a time. End of file, or an error other than EINTR, marks that
            // stream closed.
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
    // After a timeout the loop may leave with stdin still open.
    if (in[1] >= 0) close(in[1]);
    int status = 0;
    // Reaps the child, also after SIGKILL; a killed child reports 128 + 9 = 137.
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A missing or unreadable file yields empty text, since nothing is inserted into the stream.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates parent folders, writes the bytes, then sets the mode. The chmod afterwards makes the
// final mode exactly mode whatever the umask is, e.g. 0640 for the merge test.
void writeFile(const fs::path& path, const std::string& text, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    chmod(path.c_str(), mode);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty from would match at every position and the loop would never end, so the text is
    // returned unchanged.
    if (from.empty()) return text;
    // The search resumes after the inserted text, so a replacement containing from is not
    // rescanned: replaceAll("a'b", "'", "'\\''") makes exactly one replacement.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The JSON text of a string as the settings-file printer writes it (slashes
// and single quotes unescaped).
std::string jsonString(const std::string& text) { return nlohmann::json(text).dump(); }

// Single-quote shell quoting: each ' inside becomes '\'' (close, escaped quote, reopen), so home
// 'dev' gives 'home '\''dev'\'''.
std::string shellQuote(const std::string& text) { return "'" + replaceAll(text, "'", "'\\''") + "'"; }

// A freshly installed settings file, in the printer's two-space layout.
std::string installedDocument(const std::string& helper, bool codex) {
    // Builds the expected text by hand instead of through the JSON library, so rows compare the
    // exact bytes the program prints.
    const auto& events = codex ? kCodexEvents : kClaudeEvents;
    std::string text = "{\n  \"hooks\": {\n";
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string& e = events[i];
        // SessionEnd for both providers, and Interrupt for codex, get no timeout key. Every other
        // handler gets "timeout": 5, and the key before it then needs a trailing comma.
        bool timeout = !(e == "SessionEnd" || (codex && e == "Interrupt"));
        text += "    \"" + e + "\": [\n      {\n        \"hooks\": [\n          {\n";
        text += "            \"type\": \"command\",\n";
        // Codex stores one shell command line: the quoted helper path followed by the word codex.
        // Claude stores the plain path as command and the provider word as its only arg.
        if (codex) {
            text += "            \"command\": " + jsonString(shellQuote(helper) + " codex") + (timeout ? ",\n" : "\n");
        } else {
            text += "            \"command\": " + jsonString(helper) + ",\n";
            text += "            \"args\": [\n              \"claude-code\"\n            ]" +
                    std::string(timeout ? ",\n" : "\n");
        }
        if (timeout) text += "            \"timeout\": 5\n";
        // Every event entry except the last ends with a comma.
        text += "          }\n        ]\n      }\n    ]" + std::string(i + 1 < events.size() ? ",\n" : "\n");
    }
    text += "  }\n}\n";
    return text;
}

// getline splits on '\n', and a final newline adds no empty last line: "a\n\nb\n" gives "a", ""
// and "b", and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The unified diff that creates `text` at `path`.
std::string creationDiff(const std::string& path, const std::string& text) {
    auto lines = linesOf(text);
    // A creation hunk removes zero lines and adds all of them: "{}\n" gives "@@ -1,0 +1,1 @@" then
    // "+{}".
    std::string diff = "--- /dev/null\n+++ " + path + "\n@@ -1,0 +1," + std::to_string(lines.size()) + " @@\n";
    for (const auto& l : lines) diff += "+" + l + "\n";
    return diff;
}

// The unified diff that replaces every line of `before` by every line of
// `after` (no line in common).
std::string replacementDiff(const std::string& path, const std::string& before, const std::string& after) {
    // Matches the program's diff only when the two texts share no line, because all old lines are
    // listed as removed before all new lines as added.
    auto oldLines = linesOf(before), newLines = linesOf(after);
    std::string diff = "--- " + path + "\n+++ " + path + "\n@@ -1," + std::to_string(oldLines.size()) + " +1," +
                       std::to_string(newLines.size()) + " @@\n";
    for (const auto& l : oldLines) diff += "-" + l + "\n";
    for (const auto& l : newLines) diff += "+" + l + "\n";
    return diff;
}

// The platform name used in the diagnostics header. It is empty when neither file has the key.
std::string osPrettyName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        if (!in) continue;
        std::string line;
        while (std::getline(in, line)) {
            // Keeps only lines beginning with PRETTY_NAME=, whose twelve characters substr(12)
            // skips.
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            std::string value = line.substr(12);
            // A value starting with a quote loses its first and last characters.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return "";
}

// Permission bits, including setuid, setgid and sticky. Returns 0 when stat fails, so a missing
// file never equals an expected mode such as 0600.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The error_code form gives an empty list for a missing folder instead of throwing. Sorting makes
// the order stable, so backups[0] is well defined.
std::vector<fs::path> filesIn(const fs::path& folder) {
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
    // Shown by SCOPED_TRACE on any failure in the row. In table literals the fields go
    // positionally: name, args, out, err, status, before, after. cwd and outCheck are set
    // afterwards, through named or by assignment.
    std::string name;
    // Arguments after the program path; each is expanded.
    std::vector<std::string> args;
    // Expected standard output, compared exactly unless outCheck is set.
    std::string out;
    std::string err;
    int status = 0;
    // Runs before the program, to write the files the row needs.
    std::function<void()> before = {};
    // Runs after output and status are compared, for checks on files.
    std::function<void()> after = {};
    // Expanded like the other texts.
    std::string cwd = "{WORK}";
    // When set, checks standard output instead of comparing it with `out`.
    std::function<void(const std::string&)> outCheck = {};
};

// Returns a copy with only cwd changed, so a table literal can name a row's folder inline.
Row named(Row row, std::string cwd) {
    row.cwd = std::move(cwd);
    return row;
}

// One sandbox per test: a temporary root holding home, data, bin and work folders whose names
// contain a space and a single quote. Tables run in it in order and share its files.
class Sandbox {
public:
    // data is not created here, so rows can check whether the program created it.
    Sandbox() {
        home = root / "home 'dev'";
        data = root / "data 'x' folder";
        bin = home / "bin dir";
        work = root / "work dir";
        for (const auto& p : {home, bin, work}) fs::create_directories(p);
    }
    // temp is declared before root, so root is initialised from an existing temporary folder. The
    // constructor body then builds the other paths below root.
    harkwell::testing::TempFolder temp{"harkwell ctl's test"};
    fs::path root{temp.path()};
    fs::path home, data, bin, work;
    // Empty until a row sets it; once set, it stays for later rows of the same sandbox.
    fs::path backupFolder;  // where {BACKUP} is looked up; default DATA/backups

    // Fills every placeholder except {BACKUP}, which runTable can resolve only after the run.
    std::string expand(std::string text) const {
        text = replaceAll(text, "{DATA}", data.string());
        text = replaceAll(text, "{BIN}", bin.string());
        text = replaceAll(text, "{HOME}", home.string());
        text = replaceAll(text, "{WORK}", work.string());
        text = replaceAll(text, "{ROOT}", root.string());
        text = replaceAll(text, "{HOOK}", kHook);
        return text;
    }

    // Only HOME and PATH, so the program sees none of the test's own variables and finds only the
    // programs placed in bin.
    std::vector<std::string> env() const { return {"HOME=" + home.string(), "PATH=" + bin.string()}; }

    // kCtl is prepended unexpanded. args and cwd are expanded on each call, so a changed home
    // shows up in later rows.
    RunResult ctl(const std::vector<std::string>& args, const std::string& cwd = "{WORK}") const {
        std::vector<std::string> argv = {kCtl};
        for (const auto& a : args) argv.push_back(expand(a));
        return run(argv, env(), expand(cwd));
    }

    // For each row: trace, before step, run, expansion of the expected texts, {BACKUP} lookup,
    // comparison of output, error and status, then the after step. Failures are recorded with
    // EXPECT, so later rows still run.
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
            // outCheck replaces only the standard-output comparison; standard error and status are
            // still compared exactly.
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

// True when an executable exists at any of these fixed locations. The tests whose detect output
// expects nothing detected are skipped then.
bool systemHasAgents() {
    for (const char* p : {"/opt/homebrew/bin/claude", "/opt/homebrew/bin/codex", "/usr/local/bin/claude",
                          "/usr/local/bin/codex", "/Applications/Codex.app/Contents/Resources/codex"}) {
        if (access(p, X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

// Pins the argument rules by output. --help anywhere wins with exit 0. Unknown or wrong-case
// command words print usage on standard error with exit 1. A missing --config is reported before a
// bad --provider. Each option takes the next word as its value, even "--yes", and an option word
// with nothing after it counts as positional. Options may precede the command, a repeated option
// keeps its last value, and unknown options with their value and extra words are ignored.
TEST(HarkwellCtl, CommandLineParsing) {
    Sandbox box;
    // The status line for the default claude settings that several rows expect.
    const std::string claudeStatus = "{HOME}/.claude/settings.json: not configured\n";
    // --config default stays under the real HOME even when --home names another folder. "~"
    // expands to HOME. A relative --config is joined to the working folder, with "." segments
    // dropped but ".." kept.
    box.runTable({
        {"no arguments", {}, kUsage + "\n", "", 0},
        {"--help alone", {"--help"}, kUsage + "\n", "", 0},
        {"--help anywhere wins",
         {"hooks", "install", "--provider", "claude", "--config", "default", "--yes", "--help"},
         kUsage + "\n",
         "",
         0},
        {"unknown command", {"frobnicate"}, "", kUsage + "\n", 1},
        {"command words are case-sensitive", {"Detect"}, "", kUsage + "\n", 1},
        {"hooks without sub-command", {"hooks"}, "", kUsage + "\n", 1},
        {"helper without sub-command", {"helper"}, "", kUsage + "\n", 1},
        {"helper with unknown sub-command", {"helper", "remove", "--from", "{HOOK}"}, "", kUsage + "\n", 1},
        {"unknown sub-command with valid options",
         {"hooks", "frob", "--provider", "claude", "--config", "default"},
         "",
         kUsage + "\n",
         1},
        {"unknown sub-command without options reports --config first", {"hooks", "frob"}, "", kConfigRequired, 1},
        {"missing --config", {"hooks", "status", "--provider", "claude"}, "", kConfigRequired, 1},
        {"missing --provider", {"hooks", "status", "--config", "default"}, "", kProviderRequired, 1},
        {"provider words are case-sensitive",
         {"hooks", "status", "--config", "default", "--provider", "Claude"},
         "",
         kProviderRequired,
         1},
        {"unknown provider", {"hooks", "plan", "--config", "default", "--provider", "gemini"}, "", kProviderRequired, 1},
        {"a trailing option word is positional",
         {"hooks", "status", "--config", "default", "--provider"},
         "",
         kProviderRequired,
         1},
        {"--yes after --config is its value, and a relative config is taken from the working folder",
         {"hooks", "status", "--provider", "claude", "--config", "--yes"},
         "{WORK}/--yes: not configured\n",
         "",
         0},
        {"options may come before the command", {"--provider", "claude", "hooks", "status", "--config", "default"},
         claudeStatus, "", 0},
        {"a later option replaces an earlier one",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--provider", "claude"},
         claudeStatus,
         "",
         0},
        {"an unknown option takes the next word as its value", {"--verbose", "detect"}, kUsage + "\n", "", 0},
        {"an unknown option and its value are ignored",
         {"hooks", "status", "--colour", "always", "--provider", "claude", "--config", "default"},
         claudeStatus,
         "",
         0},
        {"extra positional words are ignored",
         {"hooks", "status", "extra", "words", "--provider", "claude", "--config", "default"},
         claudeStatus,
         "",
         0},
        {"--config default is the real home folder's file, also with --home",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--home", "{DATA}"},
         "{HOME}/.codex/hooks.json: not configured\n",
         "",
         0},
        {"tilde in --config is the home folder",
         {"hooks", "status", "--provider", "codex", "--config", "~/.codex/hooks.json"},
         "{HOME}/.codex/hooks.json: not configured\n",
         "",
         0},
        {"relative --config from a nested working folder",
         {"hooks", "status", "--provider", "codex", "--config", "../home 'dev'/./x.json"},
         "{WORK}/../home 'dev'/x.json: not configured\n",
         "",
         0},
    });
}

namespace {

// A stand-in hook program for the set-up rows; the end-to-end test uses the real one.
fs::path makeFakeHelper(const Sandbox& box) {
    // A shell script that exits 0, placed under a folder name with a quote; mode 0755 so it passes
    // the executable check.
    fs::path helper = box.root / "built 'hook'" / "harkwell-hook";
    writeFile(helper, "#!/bin/sh\nexit 0\n", 0755);
    return helper;
}

// The error for the helper missing from DATA; runTable expands {DATA}.
const std::string kHelperMissing =
    "Helper not found or not executable at {DATA}/bin/harkwell-hook.\n"
    "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was written.\n";

}  // namespace

// One claude settings file goes through refusals, helper install, previews, creation, no-op
// repeats, status with two helper paths, uninstall into a custom backup folder, and a final
// status. The rows build on each other's files.
TEST(HarkwellCtl, InstallPlanAndUninstallClaudeHooks) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const fs::path settings = box.home / ".claude" / "settings.json";
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    // The expected claude document for the helper under DATA.
    const std::string installed = installedDocument(helper, false);
    const std::string settingsPath = settings.string();
    auto noSettings = [&] { EXPECT_FALSE(fs::exists(settings)); };
    auto noBackups = [&] { EXPECT_FALSE(fs::exists(box.data / "backups")); };
    // The words every hooks row in this test shares.
    const std::vector<std::string> claude = {"--provider", "claude", "--config", "default", "--home", "{DATA}"};
    // Puts the shared words after the command words and then the extras: cmd({"hooks", "plan"},
    // {"--yes"}) gives hooks plan --provider claude --config default --home {DATA} --yes.
    auto cmd = [&](std::vector<std::string> words, std::vector<std::string> extra = {}) {
        words.insert(words.end(), claude.begin(), claude.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    };
    // What plan, and install without --yes, print for a file that does not exist yet.
    const std::string preview = creationDiff(settingsPath, installed) + "\n" + kPreviewOnly;
    // The uninstall output: the diff back to "{}\n", then a blank line.
    const std::string removal = replacementDiff(settingsPath, installed, "{}\n") + "\n";
    // A folder and a file without execute permission. Each is named by --helper in a row that
    // expects the missing-helper error.
    fs::create_directories(box.root / "a folder");
    writeFile(box.root / "not executable", "#!/bin/sh\n", 0644);

    box.runTable({
        {"plan refuses while the helper is missing", cmd({"hooks", "plan"}), "", kHelperMissing, 1, {}, noSettings},
        {"install refuses while the helper is missing", cmd({"hooks", "install"}, {"--yes"}), "", kHelperMissing, 1,
         {}, noSettings},
        {"a folder is no helper", cmd({"hooks", "plan"}, {"--helper", "{ROOT}/a folder"}), "",
         "Helper not found or not executable at {ROOT}/a folder.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1},
        {"a file without execute permission is no helper",
         cmd({"hooks", "install"}, {"--helper", "../not executable", "--yes"}), "",
         "Helper not found or not executable at {WORK}/../not executable.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1, {}, noSettings},
        {"uninstall needs no helper", cmd({"hooks", "uninstall"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0, {}, noSettings},
        {"helper install needs --from", {"helper", "install", "--home", "{DATA}"}, "",
         "--from <path to built harkwell-hook> is required.\n", 1},
        {"helper install from a missing file", {"helper", "install", "--from", "../nowhere/harkwell-hook", "--home",
                                                "{DATA}"},
         "", "Error: The helper to copy was not found at {WORK}/../nowhere/harkwell-hook.\n", 1, {},
         [&] { EXPECT_FALSE(fs::exists(box.data)); }},
        {"helper install with --from", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0, {},
         [&] {
             // The copied helper has mode 0700 whatever the source's mode.
             EXPECT_EQ(modeOf(helper), 0700u);
             // The copy is byte-identical to the source.
             EXPECT_EQ(readFile(helper), readFile(fake));
         }},
        {"plan previews a new file", cmd({"hooks", "plan"}), preview, "", 0, {}, noSettings},
        {"plan never writes, also with --yes", cmd({"hooks", "plan"}, {"--yes"}), preview, "", 0, {}, noSettings},
        {"install without --yes only previews", cmd({"hooks", "install"}), preview, "", 0, {}, noSettings},
        {"install --yes creates the file", cmd({"hooks", "install"}, {"--yes"}),
         creationDiff(settingsPath, installed) + "\nWrote " + settingsPath + ".\n" + kNoBackup, "", 0, {},
         [&] {
             // The new file equals the expected document and has mode 0600, and with nothing to
             // back up, no backup folder exists.
             EXPECT_EQ(readFile(settings), installed);
             EXPECT_EQ(modeOf(settings), 0600u);
             noBackups();
         }},
        {"a second install needs no changes", cmd({"hooks", "install"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0, {}, noBackups},
        {"so does a second plan", cmd({"hooks", "plan"}), "No changes needed for " + settingsPath + ".\n", "", 0},
        {"status after install", cmd({"hooks", "status"}), settingsPath + ": installed\n", "", 0},
        {"status with another helper path counts stale handlers",
         cmd({"hooks", "status"}, {"--helper", "/opt/other/harkwell-hook"}),
         settingsPath + ": needs repair (9 handler(s) point at another helper path)\n", "", 0},
        {"uninstall without --yes only previews", cmd({"hooks", "uninstall"}), removal + kPreviewOnly, "", 0, {},
         [&] { EXPECT_EQ(readFile(settings), installed); }},
        {"uninstall --yes writes a backup into --backup-dir",
         cmd({"hooks", "uninstall"}, {"--yes", "--backup-dir", "~/my 'backups'"}),
         removal + "Wrote " + settingsPath + ".\nBackup: {BACKUP}\n", "", 0,
         [&] { box.backupFolder = box.home / "my 'backups'"; },
         [&] {
             // Uninstall leaves "{}\n" and a single 0600 backup of the installed text named
             // settings.json.*, inside ~/my 'backups', while DATA/backups stays absent.
             EXPECT_EQ(readFile(settings), "{}\n");
             auto backups = filesIn(box.backupFolder);
             ASSERT_EQ(backups.size(), 1u);
             EXPECT_EQ(readFile(backups[0]), installed);
             EXPECT_EQ(modeOf(backups[0]), 0600u);
             EXPECT_TRUE(backups[0].filename().string().starts_with("settings.json.")) << backups[0];
             noBackups();
         }},
        {"a second uninstall needs no changes", cmd({"hooks", "uninstall"}, {"--yes"}),
         "No changes needed for " + settingsPath + ".\n", "", 0},
        {"status after uninstall", cmd({"hooks", "status"}), settingsPath + ": not configured\n", "", 0},
    });
}

// A user's settings at an explicit path are merged without losing their entries and backed up. A
// partial file and a file with one stale handler are reported and then repaired.
TEST(HarkwellCtl, ExistingSettingsAreMergedAndBackedUp) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    // A config outside the home folder, in a folder whose name holds a space and a quote.
    const fs::path config = box.root / "their 'config'" / "hooks.json";
    const std::string configPath = config.string();
    // The user's file: a model key and one user Stop hook, which must both survive the merge.
    const std::string theirs =
        "{\n  \"model\": \"o4\",\n  \"hooks\": {\n    \"Stop\": [\n      {\n        \"hooks\": [\n"
        "          {\n            \"type\": \"command\",\n            \"command\": \"notify-send done\"\n"
        "          }\n        ]\n      }\n    ]\n  }\n}\n";
    // Codex hooks on every event but Interrupt and SessionEnd, one of them pointing at an old copy.
    nlohmann::ordered_json partial = nlohmann::ordered_json::parse(installedDocument(helper, true));
    // Removing Interrupt and SessionEnd gives the partial file that status names as missing
    // exactly those two.
    partial["hooks"].erase("Interrupt");
    partial["hooks"].erase("SessionEnd");
    // ordered_json keeps keys in insertion order and dump(2) indents by two spaces, so adding the
    // newline matches the printer's layout.
    const std::string partialText = partial.dump(2) + "\n";
    nlohmann::ordered_json stale = partial;
    // Only this one command points elsewhere, so status reports one stale handler.
    stale["hooks"]["Stop"][0]["hooks"][0]["command"] = "'/old place/harkwell-hook' codex";
    const std::string staleText = stale.dump(2) + "\n";
    const std::vector<std::string> codex = {"--provider", "codex", "--config", configPath, "--home", "{DATA}"};
    // Same append order as the other cmd helpers, with the codex words and the explicit config
    // path.
    auto cmd = [&](std::vector<std::string> words, std::vector<std::string> extra = {}) {
        words.insert(words.end(), codex.begin(), codex.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    };
    // For rows whose full diff is not spelled out, checks just the head and the tail of standard
    // output.
    auto startsAndEnds = [](std::string head, std::string tail) {
        return [head, tail](const std::string& out) {
            EXPECT_TRUE(out.starts_with(head)) << out;
            EXPECT_TRUE(out.ends_with(tail)) << out;
        };
    };
    // Both header lines name the config because it already exists; the hunk ranges after "@@ " are
    // not compared.
    const std::string diffHead = "--- " + configPath + "\n+++ " + configPath + "\n@@ ";

    // The before step writes the user's file with mode 0640. Afterwards the model key and the
    // user's command must remain, the mode must still be 0640, and the single backup must equal
    // the user's text.
    Row merge{"install --yes keeps the user's entries and backs the file up",
              cmd({"hooks", "install"}, {"--yes"}),
              "",
              "",
              0,
              [&] { writeFile(config, theirs, 0640); },
              [&] {
                  std::string now = readFile(config);
                  EXPECT_NE(now.find("\"model\": \"o4\""), std::string::npos) << now;
                  EXPECT_NE(now.find("notify-send done"), std::string::npos) << now;
                  EXPECT_EQ(modeOf(config), 0640u);
                  auto backups = filesIn(box.data / "backups");
                  ASSERT_EQ(backups.size(), 1u);
                  EXPECT_EQ(readFile(backups[0]), theirs);
              }};
    // The backup's name is read after the run to build the expected ending. The added line must be
    // the shell-quoted helper followed by codex.
    merge.outCheck = [&](const std::string& out) {
        auto backups = filesIn(box.data / "backups");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(out.starts_with(diffHead)) << out;
        EXPECT_TRUE(out.ends_with("\n\nWrote " + configPath + ".\nBackup: " + backups[0].string() + "\n")) << out;
        EXPECT_NE(out.find("+            \"command\": " + jsonString(shellQuote(helper) + " codex")),
                  std::string::npos)
            << out;
    };
    // The partial file is written again in the before step. The plan must print a diff and end
    // with a blank line and the preview note.
    Row partialPlan{"plan on a partial file", cmd({"hooks", "plan"}), "", "", 0,
                    [&] { writeFile(config, partialText); }};
    partialPlan.outCheck = startsAndEnds(diffHead, "\n\n" + kPreviewOnly);

    // The repair reads the stale file the previous row wrote, and sends its backup to {ROOT}/b.
    Row repair{"install repairs it", cmd({"hooks", "install"}, {"--yes", "--backup-dir", "{ROOT}/b"}), "", "", 0,
               {}, [&] {
                   auto backups = filesIn(box.root / "b");
                   ASSERT_EQ(backups.size(), 1u);
                   EXPECT_EQ(readFile(backups[0]), staleText);
               }};
    // The removed stale command ends with a comma because a timeout key follows it in every
    // non-final codex handler except Interrupt and SessionEnd.
    repair.outCheck = [&](const std::string& out) {
        auto backups = filesIn(box.root / "b");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(out.starts_with(diffHead)) << out;
        EXPECT_NE(out.find("\n-            \"command\": \"'/old place/harkwell-hook' codex\",\n"), std::string::npos)
            << out;
        EXPECT_TRUE(out.ends_with("\n\nWrote " + configPath + ".\nBackup: " + backups[0].string() + "\n")) << out;
    };

    // Rows in order: status on the user's file, merge, status, partial status and plan, stale
    // status, repair, and a final status that must read installed.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status of a file with only the user's hooks", cmd({"hooks", "status"}),
         configPath + ": not configured\n", "", 0, [&] { writeFile(config, theirs, 0640); }},
        merge,
        {"status after the merge", cmd({"hooks", "status"}), configPath + ": installed\n", "", 0},
        {"status of a partial file", cmd({"hooks", "status"}),
         configPath + ": partially installed (missing: Interrupt, SessionEnd)\n", "", 0,
         [&] { writeFile(config, partialText); }},
        partialPlan,
        {"status of a file with a stale handler", cmd({"hooks", "status"}),
         configPath + ": needs repair (1 handler(s) point at another helper path)\n", "", 0,
         [&] { writeFile(config, staleText); }},
        repair,
        {"and then it is installed", cmd({"hooks", "status"}), configPath + ": installed\n", "", 0},
    });
}

// Unparsable, wrongly shaped or non-UTF-8 settings are refused by every hooks command with exit 1.
// The file bytes stay as they were and no backup folder appears.
TEST(HarkwellCtl, UnreadableSettingsAreNeverWritten) {
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // The default codex settings path, read by every row with --config default.
    const fs::path config = box.home / ".codex" / "hooks.json";
    const std::string configPath = config.string();
    const std::vector<std::string> codex = {"--provider", "codex", "--config", "default", "--home", "{DATA}"};
    // Appends the codex words and then the extras after the command words.
    auto cmd = [&](std::vector<std::string> words, std::vector<std::string> extra = {}) {
        words.insert(words.end(), codex.begin(), codex.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    };
    // The comma after the hooks object makes this invalid; the closing brace after it is the 24th
    // character, the column the error names.
    const std::string notJSON = "{\"hooks\": {\"Stop\": []},}\n";
    const std::string parseError =
        "Error: The file is not valid JSON (line 1, column 24: Expected a string key). It was not modified.\n"
        "Nothing was written.\n";
    // Returns one after-check per expected text. The inner lambda holds its own copy of text,
    // while config and box are referenced from this test.
    auto untouched = [&](std::string text) {
        return [&, text] {
            EXPECT_EQ(readFile(config), text);
            EXPECT_FALSE(fs::exists(box.data / "backups"));
        };
    };
    // The helper-install row's before step writes the invalid JSON that the next four rows read.
    // The last three rows each write their own bad file first.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0,
         [&] { writeFile(config, notJSON); }},
        {"status of invalid JSON", cmd({"hooks", "status"}), "", parseError, 1, {}, untouched(notJSON)},
        {"plan of invalid JSON", cmd({"hooks", "plan"}), "", parseError, 1, {}, untouched(notJSON)},
        {"install of invalid JSON", cmd({"hooks", "install"}, {"--yes"}), "", parseError, 1, {}, untouched(notJSON)},
        {"uninstall of invalid JSON", cmd({"hooks", "uninstall"}, {"--yes"}), "", parseError, 1, {},
         untouched(notJSON)},
        {"a top-level array", cmd({"hooks", "install"}, {"--yes"}), "",
         "Error: The file's top-level value is not a JSON object. It was not modified.\nNothing was written.\n", 1,
         [&] { writeFile(config, "[]\n"); }, untouched("[]\n")},
        {"hooks that are not an object", cmd({"hooks", "install"}, {"--yes"}), "",
         "Error: Unexpected structure at hooks (expected object). The merge is ambiguous, so the file was not "
         "modified.\nNothing was written.\n",
         1, [&] { writeFile(config, "{\"hooks\": []}\n"); }, untouched("{\"hooks\": []}\n")},
        {"bytes that are not UTF-8", cmd({"hooks", "status"}), "",
         "Error: " + configPath + " is not UTF-8 text. It was not modified.\nNothing was written.\n", 1,
         [&] { writeFile(config, "{\"a\": \"\xff\"}\n"); }},
    });
}

// Failures that used to hang (a named pipe at a settings path) or to lose the
// closing line (a folder that cannot be made): each ends with the error and
// "Nothing was written.", and the files stay as they were.
TEST(HarkwellCtl, EveryFailureToWriteSaysNothingWasWritten) {
    // Named pipes and an uncreatable folder must each end with the error and "Nothing was
    // written.", with the pipes and files left as they were.
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const fs::path claudeSettings = box.home / ".claude" / "settings.json";
    const fs::path pipe = box.root / "pipe.json";
    // mkfifo does not create parent folders, so .claude is made first.
    fs::create_directories(claudeSettings.parent_path());
    // A pipe at the default claude settings path; reading it with no writer would block, so these
    // rows finish only if the program refuses it by type.
    ASSERT_EQ(::mkfifo(claudeSettings.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A regular file, so creating any folder below {ROOT}/afile fails with "Not a directory".
    writeFile(box.root / "afile", "not a folder");
    const fs::path codexSettings = box.home / ".codex" / "hooks.json";
    // Existing codex settings, which the backup-folder row would have to back up before replacing.
    writeFile(codexSettings, "{}\n");
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    const std::vector<std::string> claude = {"--provider", "claude", "--config", "default", "--home", "{DATA}"};
    // No --config, so each codex row adds its own.
    const std::vector<std::string> codex = {"--provider", "codex", "--home", "{DATA}"};
    // Appends the extra words after the command words, so the provider words follow the command.
    auto with = [](std::vector<std::string> words, const std::vector<std::string>& extra) {
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    };
    const std::string claudePipe = "Error: {HOME}/.claude/settings.json is a named pipe, not a regular file. It was "
                                   "not modified.\nNothing was written.\n";
    // Both pipes must still be named pipes, and no backup folder may exist.
    auto pipesStay = [&] {
        EXPECT_TRUE(fs::is_fifo(claudeSettings));
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_FALSE(fs::exists(box.data / "backups"));
    };
    // The document an install would write, used for the diffs these rows print before failing.
    const std::string codexInstalled = installedDocument(helper, true);
    // The last two rows print their diff on standard output, then fail creating {ROOT}/afile. The
    // settings keep "{}\n", and afile keeps its text.
    box.runTable({
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", "{DATA}"},
         "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status of a pipe", with({"hooks", "status"}, claude), "", claudePipe, 1, {}, pipesStay},
        {"install over a pipe", with({"hooks", "install", "--yes"}, claude), "", claudePipe, 1, {}, pipesStay},
        {"plan of a pipe named by --config", with({"hooks", "plan", "--config", pipe.string()}, codex), "",
         "Error: {ROOT}/pipe.json is a named pipe, not a regular file. It was not modified.\nNothing was written.\n",
         1, {}, pipesStay},
        {"helper install from a pipe", {"helper", "install", "--from", pipe.string(), "--home", "{DATA}"}, "",
         "Error: The helper to copy at {ROOT}/pipe.json is a named pipe, not a regular file.\n", 1, {}, pipesStay},
        {"a backup folder that cannot be made",
         with({"hooks", "install", "--config", "default", "--backup-dir", "{ROOT}/afile/sub", "--yes"}, codex),
         replacementDiff(codexSettings.string(), "{}\n", codexInstalled) + "\n",
         "Error: Could not create the folder {ROOT}/afile: Not a directory\nNothing was written.\n", 1, {},
         [&] { EXPECT_EQ(readFile(codexSettings), "{}\n"); }},
        {"a settings folder that cannot be made",
         with({"hooks", "install", "--config", "{ROOT}/afile/hooks.json", "--yes"}, codex),
         creationDiff(box.root.string() + "/afile/hooks.json", codexInstalled) + "\n",
         "Error: Could not create the folder {ROOT}/afile: Not a directory\nNothing was written.\n", 1, {},
         [&] { EXPECT_EQ(readFile(box.root / "afile"), "not a folder"); }},
    });
}

// A path that is not UTF-8 would make the settings file unreadable for every
// later command; it is refused before anything is written.
TEST(HarkwellCtl, HelperPathsThatAreNotUTF8AreRefused) {
    // A helper path that is not UTF-8 is refused by install and by plan. A non-UTF-8 home is
    // accepted for helper install and status, but its default helper path cannot be written.
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // The folder name holds a byte that is not valid UTF-8 by itself.
    const fs::path latin = box.root / "lat\xE9n" / "harkwell-hook";
    writeFile(latin, "#!/bin/sh\nexit 0\n", 0755);
    // The path as the error prints it, with U+FFFD in place of that byte.
    const std::string shown = replaceAll(latin.string(), "\xE9", "\uFFFD");
    const std::string tail = " is not UTF-8 text, so it cannot be written into the agent's settings file. Use a "
                             "helper path, and a home folder, whose names are UTF-8.\nNothing was written.\n";
    const fs::path codexSettings = box.home / ".codex" / "hooks.json";
    // Neither refusal may create the codex settings file.
    auto noSettings = [&] { EXPECT_FALSE(fs::exists(codexSettings)); };
    // The helper exists and is executable, so only its encoding can cause these refusals.
    box.runTable({
        {"--helper", {"hooks", "install", "--provider", "codex", "--config", "default", "--helper", latin.string(), "--yes"},
         "", "Error: The helper path " + shown + tail, 1, {}, noSettings},
        {"plan too", {"hooks", "plan", "--provider", "codex", "--config", "default", "--helper", latin.string()},
         "", "Error: The helper path " + shown + tail, 1, {}, noSettings},
    });

    // A home folder that is not UTF-8 puts the default helper path there.
    box.home = box.root / "h\xE9me";
    // From here on, box.env, ctl and expand use this home, since they read box.home on each call.
    fs::create_directories(box.home);
    const fs::path claudeSettings = box.home / ".claude" / "settings.json";
    // The default helper under the new home, as rendered in the error.
    const std::string defaultHelper = replaceAll(box.home.string(), "\xE9", "\uFFFD") +
                                      "/.local/share/Harkwell/bin/harkwell-hook";
    // Helper install and status succeed in the new home; only install with the default helper is
    // refused, and no claude settings file appears.
    box.runTable({
        {"helper install into that home", {"helper", "install", "--from", fake.string()},
         "Installed helper at {HOME}/.local/share/Harkwell/bin/harkwell-hook (mode 0700).\n", "", 0},
        {"status still reads", {"hooks", "status", "--provider", "claude", "--config", "default"},
         "{HOME}/.claude/settings.json: not configured\n", "", 0},
        {"install refuses the default helper", {"hooks", "install", "--provider", "claude", "--config", "default", "--yes"},
         "", "Error: The helper path " + defaultHelper + tail, 1, {},
         [&] { EXPECT_FALSE(fs::exists(claudeSettings)); }},
    });
}

// Relative --home, --from and --helper given from {ROOT} must resolve against that folder and be
// written as absolute paths.
TEST(HarkwellCtl, RelativeHelperPathsAreWrittenAbsolute) {
    // The agents run hooks from other working folders: a relative path in the
    // settings file would never run while status still said "installed".
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    const std::string helper = (box.data / "bin" / "harkwell-hook").string();
    const fs::path config = box.home / ".codex" / "hooks.json";
    const std::string configPath = config.string();
    // The relative form, from {ROOT}, of the helper that the first row installs.
    const std::string relativeHelper = "./" + box.data.filename().string() + "/bin/harkwell-hook";
    // The expected file holds the absolute helper path, so comparing it with the written file
    // shows the relative word was resolved.
    const std::string installed = installedDocument(helper, true);
    // The first three rows run from {ROOT}. The rest run from {WORK}: the --home row finds the
    // same absolute path installed, a missing relative helper is named joined to {WORK}, and a "~"
    // helper still lets status run.
    box.runTable({
        named({"relative --home and --from",
               {"helper", "install", "--from", "built 'hook'/harkwell-hook", "--home", box.data.filename().string()},
               "Installed helper at {DATA}/bin/harkwell-hook (mode 0700).\n", "", 0},
              "{ROOT}"),
        named({"install with a relative --helper writes the absolute path",
               {"hooks", "install", "--provider", "codex", "--config", "default", "--helper", relativeHelper, "--yes"},
               creationDiff(configPath, installed) + "\nWrote " + configPath + ".\n" + kNoBackup, "", 0, {},
               [&] { EXPECT_EQ(readFile(config), installed); }},
              "{ROOT}"),
        named({"status with the same relative --helper", {"hooks", "status", "--provider", "codex", "--config",
                                                          "default", "--helper", relativeHelper},
               configPath + ": installed\n", "", 0},
              "{ROOT}"),
        {"status with the default helper of --home",
         {"hooks", "status", "--provider", "codex", "--config", "default", "--home", "{DATA}"},
         configPath + ": installed\n", "", 0},
        {"a relative helper that does not exist is named in full",
         {"hooks", "plan", "--provider", "codex", "--config", "default", "--helper", "bin/harkwell-hook"}, "",
         "Helper not found or not executable at {WORK}/bin/harkwell-hook.\n"
         "Run: harkwellctl helper install --from <path to harkwell-hook>, or pass --helper <path>. Nothing was "
         "written.\n",
         1},
        {"a tilde --helper", {"hooks", "status", "--provider", "claude", "--config", "default", "--helper", "~"},
         "{HOME}/.claude/settings.json: not configured\n", "", 0},
    });
}

// HOME with extra slashes must give the same clean paths in status and detect output.
TEST(HarkwellCtl, HomeWithExtraSlashesGivesTheSamePaths) {
    // The expected detect output says nothing is detected, which an executable at one of the fixed
    // places would contradict.
    if (systemHasAgents()) GTEST_SKIP() << "an agent is installed in a fixed system location";
    Sandbox box;
    const std::string home = box.home.string();
    // A trailing slash, two trailing slashes, and a leading extra slash giving "//" before the
    // absolute path.
    for (const std::string& variable : {home + "/", home + "//", "/" + home}) {
        SCOPED_TRACE(variable);
        // Built by hand because Sandbox::env always uses the clean path.
        const std::vector<std::string> env = {"HOME=" + variable, "PATH=" + box.bin.string()};
        RunResult status = run({kCtl, "hooks", "status", "--provider", "claude", "--config", "default"}, env,
                               box.work.string());
        EXPECT_EQ(status.out, home + "/.claude/settings.json: not configured\n");
        EXPECT_EQ(status.status, 0);
        // Both hook config paths in the detect output use the clean home.
        RunResult detect = run({kCtl, "detect"}, env, box.work.string());
        EXPECT_EQ(detect.out, "Claude Code: notDetected\n  Hook config file: " + home +
                                  "/.claude/settings.json\nCodex CLI: notDetected\n  Hook config file: " + home +
                                  "/.codex/hooks.json\n");
    }
}

// detect and diagnostics on an empty sandbox, then with a fake claude in PATH, an unparsable codex
// hooks file, installed claude hooks, spool segments and a helper log.
TEST(HarkwellCtl, DetectAndDiagnostics) {
    if (systemHasAgents()) GTEST_SKIP() << "an agent is installed in a fixed system location";
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // "Linux", followed by the pretty name when os-release has one.
    const std::string platform = "Linux" + (osPrettyName().empty() ? "" : " " + osPrettyName());
    // The header line shared by the three diagnostics rows.
    const std::string head = "Harkwell diagnostics (sanitized)\nApp n/a (CLI) · helper/adapter 0.1.0 · " + platform +
                             "\n";
    // A data folder under the sandbox home, so diagnostics shows it as ~/data 'dir'.
    const fs::path data = box.home / "data 'dir'";
    std::string logLines;
    // Twelve numbered log lines, each followed by a blank line.
    for (int i = 1; i <= 12; ++i) logLines += "2026-01-02T03:04:05.678Z helper: line " + std::to_string(i) + "\n\n";
    // A 450-character line, to show how long lines are cut.
    const std::string longLine(450, 'x');
    // A line with a tab and the sandbox home path, then the long line.
    const std::string logTail = logLines + "tab\tthen " + box.home.string() + "/proj\n" + longLine + "\n";
    std::string shownTail = "Recent helper diagnostics:\n";
    for (int i = 5; i <= 12; ++i) shownTail += "  2026-01-02T03:04:05.678Z helper: line " + std::to_string(i) + "\n";
    // The tab becomes a space and the home folder becomes "~". The long line is cut to 400
    // characters and followed by an ellipsis.
    shownTail += "  tab then ~/proj\n  " + std::string(400, 'x') + "…\n";

    // Diagnostics on the empty data folder must not create ~/.local. A --home outside the home
    // folder is shown in full as {DATA}, while one inside it is shown with "~".
    box.runTable({
        {"detect finds nothing", {"detect"},
         "Claude Code: notDetected\n  Hook config file: {HOME}/.claude/settings.json\n"
         "Codex CLI: notDetected\n  Hook config file: {HOME}/.codex/hooks.json\n",
         "", 0},
        {"diagnostics on an empty data folder", {"diagnostics"},
         head +
             "Data directory: ~/.local/share/Harkwell\n"
             "Notification permission: n/a (CLI)\n"
             "Stored events: unavailable · pending spool segments: 0\n"
             "Sessions: none\n"
             "Last event: never\n"
             "Claude Code: notDetected · hooks file ~/.claude/settings.json · integration not configured\n"
             "Codex CLI: notDetected · hooks file ~/.codex/hooks.json · integration not configured\n",
         "", 0, {}, [&] { EXPECT_FALSE(fs::exists(box.home / ".local")); }},
        {"diagnostics with --home outside the home folder", {"diagnostics", "--home", "{DATA}"},
         head +
             "Data directory: {DATA}\n"
             "Notification permission: n/a (CLI)\n"
             "Stored events: unavailable · pending spool segments: 0\n"
             "Sessions: none\n"
             "Last event: never\n"
             "Claude Code: notDetected · hooks file ~/.claude/settings.json · integration not configured\n"
             "Codex CLI: notDetected · hooks file ~/.codex/hooks.json · integration not configured\n",
         "", 0},
        {"helper install", {"helper", "install", "--from", fake.string(), "--home", data.string()},
         "Installed helper at " + data.string() + "/bin/harkwell-hook (mode 0700).\n", "", 0,
         [&] {
             // A fake claude in the sandbox PATH whose output starts with a blank line. The
             // expected Version line shows that this blank line is skipped.
             writeFile(box.bin / "claude", "#!/bin/sh\necho\necho '2.0.1 (Claude Code)'\n", 0755);
             // An unparsable codex hooks file with no codex program: detect reports configOnly and
             // diagnostics reports the integration as unreadable.
             writeFile(box.home / ".codex" / "hooks.json", "{ not json");
         }},
        {"install the claude hooks", {"hooks", "install", "--provider", "claude", "--config", "default", "--home",
                                      data.string(), "--yes"},
         creationDiff((box.home / ".claude/settings.json").string(),
                      installedDocument(data.string() + "/bin/harkwell-hook", false)) +
             "\nWrote {HOME}/.claude/settings.json.\n" + kNoBackup,
         "", 0},
        {"detect finds the agents", {"detect"},
         "Claude Code: installed\n  Executable: {BIN}/claude\n  Config directory: {HOME}/.claude\n"
         "  Version: 2.0.1 (Claude Code)\n  Hook config file: {HOME}/.claude/settings.json\n"
         "Codex CLI: configOnly\n  Config directory: {HOME}/.codex\n  Hook config file: {HOME}/.codex/hooks.json\n",
         "", 0},
        {"diagnostics on a populated data folder", {"diagnostics", "--home", "~/data 'dir'"},
         head +
             "Data directory: ~/data 'dir'\n"
             "Notification permission: n/a (CLI)\n"
             "Stored events: unavailable · pending spool segments: 3\n"
             "Sessions: none\n"
             "Last event: never\n"
             "Claude Code: installed · 2.0.1 (Claude Code) · ~/bin dir/claude · hooks file ~/.claude/settings.json · "
             "integration installed\n"
             "Codex CLI: configOnly · hooks file ~/.codex/hooks.json · integration unreadable\n" +
             shownTail,
         "", 0,
         [&] {
             // events.jsonl and the two segment-named files count as 3 pending segments in the
             // expected output, while notes.txt is not counted.
             writeFile(data / "spool" / "events.jsonl", "{}\n");
             writeFile(data / "spool" / "overflow-1767323045678000-4242-9f3a01c.jsonl", "{}\n");
             writeFile(data / "spool" / "ingest-1767323045679000-4242-1.jsonl", "{}\n");
             writeFile(data / "spool" / "notes.txt", "not a segment\n");
             // The helper log that supplies the "Recent helper diagnostics" tail.
             writeFile(data / "logs" / "helper.log", logTail);
         }},
    });
}

TEST(HarkwellCtl, InstalledHookDeliversEventsToTheSpool) {
    // Stops at once when the hook program is not built, since every later step runs it.
    ASSERT_EQ(access(kHook.c_str(), X_OK), 0) << "the hook program is not built: " << kHook;
    Sandbox box;
    // Without --home, the data folder defaults to .local/share/Harkwell under the sandbox HOME.
    const fs::path dataHome = box.home / ".local" / "share" / "Harkwell";
    const std::string helper = (dataHome / "bin" / "harkwell-hook").string();
    Row claudeHooks{"claude hooks", {"hooks", "install", "--provider", "claude", "--config", "default", "--yes"},
                    "", "", 0};
    // Only the ending after the path-dependent diff is compared; expand fills {HOME}, since
    // outCheck gets raw output.
    claudeHooks.outCheck = [&](const std::string& out) {
        EXPECT_TRUE(out.ends_with(box.expand("\nWrote {HOME}/.claude/settings.json.\n") + kNoBackup)) << out;
    };
    Row codexHooks{"codex hooks", {"hooks", "install", "--provider", "codex", "--config", "default", "--yes"},
                   "", "", 0};
    codexHooks.outCheck = [&](const std::string& out) {
        EXPECT_TRUE(out.ends_with(box.expand("\nWrote {HOME}/.codex/hooks.json.\n") + kNoBackup)) << out;
    };
    // The helper is copied from the built hook program, then both providers' default settings are
    // written.
    box.runTable({
        {"helper install from the built hook program", {"helper", "install", "--from", "{HOOK}"},
         "Installed helper at " + helper + " (mode 0700).\n", "", 0},
        claudeHooks,
        codexHooks,
    });

    // Claude Code starts the command with its arguments, no shell.
    auto claude = nlohmann::json::parse(readFile(box.home / ".claude" / "settings.json"));
    const auto& claudeHandler = claude["hooks"]["SessionStart"][0]["hooks"][0];
    // The claude handler's command and args are used as argv directly, as the agent starts it
    // without a shell.
    std::vector<std::string> argv = {claudeHandler["command"].get<std::string>()};
    for (const auto& a : claudeHandler["args"]) argv.push_back(a.get<std::string>());
    // The command must be the absolute helper path, since nothing will search for it.
    EXPECT_EQ(argv[0], helper);
    // The event JSON goes to standard input. box.env makes the helper write under the sandbox
    // home, and it must exit 0 silently.
    RunResult r = run(argv, box.env(), box.work.string(),
                      R"({"hook_event_name":"SessionStart","session_id":"e2e-claude","cwd":"/tmp","source":"startup"})");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    // Codex hands its command line to a shell.
    auto codex = nlohmann::json::parse(readFile(box.home / ".codex" / "hooks.json"));
    // The codex handler stores one shell command line.
    std::string line = codex["hooks"]["SessionStart"][0]["hooks"][0]["command"].get<std::string>();
    // Running it through /bin/sh -c checks the quoting of a helper path with a space and a quote.
    r = run({"/bin/sh", "-c", line}, box.env(), box.work.string(),
            R"({"hook_event_name":"SessionStart","session_id":"e2e-codex","cwd":"/tmp"})");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    auto lines = linesOf(readFile(dataHome / "spool" / "events.jsonl"));
    // One spool line per run, in run order; on a mismatch, the helper log is printed with the
    // failure.
    ASSERT_EQ(lines.size(), 2u) << readFile(dataHome / "logs" / "helper.log");
    // The first line decodes to the claude provider, the given session and the session-started
    // category; the second to codex with its session.
    AgentEvent first = EventCoding::decodeLine(lines[0]);
    EXPECT_EQ(first.provider, Provider::claudeCode);
    EXPECT_EQ(first.sessionID, "e2e-claude");
    EXPECT_EQ(first.category, EventCategory::sessionStarted);
    AgentEvent second = EventCoding::decodeLine(lines[1]);
    EXPECT_EQ(second.provider, Provider::codexCLI);
    EXPECT_EQ(second.sessionID, "e2e-codex");
    // Neither run may have created a helper log.
    EXPECT_FALSE(fs::exists(dataHome / "logs" / "helper.log"));
}
