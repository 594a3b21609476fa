// harkwellctl detect and diagnostics (see CtlTestSupport.h for how the rows
// run).

#include "ctl/CtlTestSupport.h"

namespace fs = std::filesystem;
using namespace harkwell;
using namespace harkwell::testing;

namespace {

// Reads the first of the two files that opens and returns its PRETTY_NAME value. When the value
// starts with a double or single quote, the first and last characters are cut: `"Example OS 1"`
// becomes `Example OS 1`.
std::string osPrettyName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        if (!in) continue;
        std::string line;
        while (std::getline(in, line)) {
            // rfind starting at 0 can only match at the start, so this tests for a prefix.
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            // 12 is the length of "PRETTY_NAME=".
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    // With no name found, the expected platform is just "Linux".
    return "";
}

}  // namespace

// detect also looks in fixed system folders outside the sandbox PATH, so an installed agent there
// would break every "notDetected" line below.
TEST(HarkwellCtl, DetectAndDiagnostics) {
    if (systemHasAgents()) GTEST_SKIP() << "an agent is installed in a fixed system location";
    Sandbox box;
    fs::path fake = makeFakeHelper(box);
    // Builds "Linux", followed by a space and the pretty name when one exists, so the header
    // matches on any distribution.
    const std::string platform = "Linux" + (osPrettyName().empty() ? "" : " " + osPrettyName());
    const std::string head = "Harkwell diagnostics (sanitized)\nApp n/a (CLI) · helper/adapter 0.1.0 · " + platform +
                             "\n";
    // Inside the sandbox home, so diagnostics show it shortened to "~/data 'dir'".
    const fs::path data = box.home / "data 'dir'";
    std::string logLines;
    // Twelve lines, each followed by a blank line. Then comes a line with a tab and the home path,
    // then a 450-character line.
    for (int i = 1; i <= 12; ++i) logLines += "2026-01-02T03:04:05.678Z helper: line " + std::to_string(i) + "\n\n";
    const std::string longLine(450, 'x');
    const std::string logTail = logLines + "tab\tthen " + box.home.string() + "/proj\n" + longLine + "\n";
    std::string shownTail = "Recent helper diagnostics:\n";
    // Expected: only the last ten non-blank log lines (5 to 12, plus the two extra ones), each
    // indented two spaces. The tab becomes a space, the home path becomes "~", and the long line
    // is cut to 400 characters plus "…".
    for (int i = 5; i <= 12; ++i) shownTail += "  2026-01-02T03:04:05.678Z helper: line " + std::to_string(i) + "\n";
    shownTail += "  tab then ~/proj\n  " + std::string(400, 'x') + "…\n";

    // Rows run in order. The first three run before any file exists, and the after check shows
    // that diagnostics created nothing under ~/.local. The before step of "helper install" sets up
    // the agents that the later detect and diagnostics rows report.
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
             // The fake claude prints a blank line before its version, yet detect reports just
             // "2.0.1 (Claude Code)". The Codex file is not JSON, so Codex shows as configOnly
             // with integration unreadable.
             writeFile(box.bin / "claude", "#!/bin/sh\necho\necho '2.0.1 (Claude Code)'\n", 0755);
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
             // Three of these files are counted as pending spool segments and notes.txt is not,
             // giving "pending spool segments: 3".
             writeFile(data / "spool" / "events.jsonl", "{}\n");
             writeFile(data / "spool" / "overflow-1767323045678000-4242-9f3a01c.jsonl", "{}\n");
             writeFile(data / "spool" / "ingest-1767323045679000-4242-1.jsonl", "{}\n");
             writeFile(data / "spool" / "notes.txt", "not a segment\n");
             // The source of the trimmed "Recent helper diagnostics" block expected in shownTail.
             writeFile(data / "logs" / "helper.log", logTail);
         }},
    });
}
