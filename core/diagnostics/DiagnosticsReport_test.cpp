/*
 * Tests the diagnostics report with a fixed home folder and system text, so rendered lines compare
 * exactly. The tests cover the smallest report, the session and date lines, the detection lines,
 * where the home folder is shortened, the cut of the helper log, tail on many kinds of file, and
 * os-release parsing.
 */
#include "core/diagnostics/DiagnosticsReport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"

using namespace harkwell;
namespace fs = std::filesystem;

namespace {

const std::string kHome = "/home/dev";
const std::string kSystem = "Linux Debian GNU/Linux 12 (bookworm)";

// Every optional part is empty, so this report renders only the seven fixed lines; each test
// changes just the fields it checks.
DiagnosticsReport baseReport() {
    return DiagnosticsReport{
        .appVersion = "1.2.3",
        .helperVersion = "0.1.0",
        .paths = HarkwellPaths(kHome + "/.local/share/Harkwell"),
        .detections = {},
        .integrationStates = {},
        .integrationHealth = {},
        .notificationAuthorization = "Allowed",
        .storedEventCount = std::nullopt,
        .sessionCountsByStatus = {},
        .lastEventAt = std::nullopt,
        .pendingSpoolFiles = 0,
        .helperLogTail = {},
    };
}

// Splits on "\n" and keeps empty pieces and the final piece, so a trailing line feed would show up
// as an extra empty line; the line counts below therefore also prove there is none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 1;
    }
}

// A small file written into `folder`; its path.
std::string writeFile(const harkwell::testing::TempFolder& folder, const std::string& name, const std::string& bytes) {
    std::string file = folder / name;
    // The bytes are written exactly as given, including the invalid UTF-8 sequences the tail test
    // needs.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

}  // namespace

TEST(DiagnosticsReport, MinimalReportHasSevenLinesAndNoTrailingLineFeed) {
    std::string text = baseReport().render(kHome, kSystem);
    // Compared as one whole string, so any extra line or trailing line feed fails the test.
    EXPECT_EQ(text,
              "Harkwell diagnostics (sanitized)\n"
              "App 1.2.3 · helper/adapter 0.1.0 · Linux Debian GNU/Linux 12 (bookworm)\n"
              "Data directory: ~/.local/share/Harkwell\n"
              "Notification permission: Allowed\n"
              "Stored events: unavailable · pending spool segments: 0\n"
              "Sessions: none\n"
              "Last event: never");
}

TEST(DiagnosticsReport, CountsSessionsInStatusOrderAndDatesInTheEventDialect) {
    DiagnosticsReport report = baseReport();
    report.storedEventCount = 0;
    report.pendingSpoolFiles = 3;
    // The map lists completed first, but render walks the statuses in allCases order; Unknown=0
    // checks that a zero count is still printed.
    report.sessionCountsByStatus = {{SessionStatus::completed, 3}, {SessionStatus::needsAttention, 1},
                                    {SessionStatus::unknown, 0}};
    // The date is parsed from and formatted back into the same EventCoding text, so the last line
    // must reproduce it exactly.
    report.lastEventAt = *EventCoding::parseTimestamp("2026-01-02T03:04:05.678Z");
    auto lines = linesOf(report.render(kHome, kSystem));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "Stored events: 0 · pending spool segments: 3");
    EXPECT_EQ(lines[5], "Sessions: Needs Attention=1, Completed=3, Unknown=0");
    EXPECT_EQ(lines[6], "Last event: 2026-01-02T03:04:05.678Z");
}

TEST(DiagnosticsReport, DetectionLinesShortenPathsButNotOtherTexts) {
    DiagnosticsReport report = baseReport();
    // A data folder outside the home folder stays whole.
    report.paths = HarkwellPaths("/srv/harkwell data");
    report.notificationAuthorization = "n/a " + kHome;  // caller texts are written unchanged
    report.detections = {
        ProviderDetection{.provider = Provider::claudeCode,
                          .state = ProviderDetection::State::installed,
                          .executablePath = kHome + "/.local/bin/claude",
                          .version = "2.0.1 (Claude Code)",
                          .hookConfigPath = kHome + "/.claude/settings.json",
                          .evidence = {"Executable: " + kHome + "/.local/bin/claude"}},
        ProviderDetection{.provider = Provider::codexCLI,
                          .state = ProviderDetection::State::notDetected,
                          .executablePath = std::nullopt,
                          .version = std::nullopt,
                          .hookConfigPath = kHome + "/.codex/hooks.json",
                          .evidence = {}},
    };
    report.integrationStates = {{Provider::claudeCode, "installed"}};
    report.integrationHealth = {{Provider::claudeCode, "receiving since 2026-01-02T03:04:05.678Z"}};
    auto lines = linesOf(report.render(kHome, kSystem));
    // Seven fixed lines plus one line per detection give nine lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "Data directory: /srv/harkwell data");
    EXPECT_EQ(lines[3], "Notification permission: n/a /home/dev");
    EXPECT_EQ(lines[7],
              "Claude Code: installed · 2.0.1 (Claude Code) · ~/.local/bin/claude · hooks file "
              "~/.claude/settings.json · integration installed · receiving since 2026-01-02T03:04:05.678Z");
    // Codex has no version, no executable and no integration entries, so its line holds only the
    // state and the hooks file.
    EXPECT_EQ(lines[8], "Codex CLI: notDetected · hooks file ~/.codex/hooks.json");
}

TEST(DiagnosticsReport, HomeIsShortenedOnlyAtAFolderBoundary) {
    DiagnosticsReport report = baseReport();
    // "/home/dev" is a prefix of "/home/devel" but not at a folder boundary, so that path stays
    // whole; a trailing slash on the home folder still matches; "" and "/" shorten nothing.
    for (auto [home, shown] : std::vector<std::pair<std::string, std::string>>{
             {"/home/dev", "/home/devel/Harkwell"},  // a longer sibling name stays whole
             {"/home/devel", "~/Harkwell"},
             {"/home/devel/", "~/Harkwell"},
             {"", "/home/devel/Harkwell"},
             {"/", "/home/devel/Harkwell"},
         }) {
        report.paths = HarkwellPaths("/home/devel/Harkwell");
        EXPECT_EQ(linesOf(report.render(home, kSystem))[2], "Data directory: " + shown) << home;
    }
}

TEST(DiagnosticsReport, HelperLogShowsTheLastTenLinesSanitized) {
    DiagnosticsReport report = baseReport();
    for (int i = 1; i <= 15; ++i) report.helperLogTail.push_back("line " + std::to_string(i));
    // Only the whole home folder is replaced; the "/home/devel" made from kHome + "el" stays as
    // written.
    report.helperLogTail[12] = "helper: open " + kHome + ": EACCES cwd=\"" + kHome + "\" other=" + kHome + "el";
    // The tab is shown as a space.
    report.helperLogTail[13] = "tab\there " + kHome + "/proj";
    // 450 characters are cut to 400 followed by an ellipsis.
    report.helperLogTail[14] = std::string(450, 'x');
    auto lines = linesOf(report.render(kHome, kSystem));
    // Seven fixed lines, one heading and ten log lines.
    ASSERT_EQ(lines.size(), 7u + 1 + 10);
    EXPECT_EQ(lines[7], "Recent helper diagnostics:");
    EXPECT_EQ(lines[8], "  line 6");
    EXPECT_EQ(lines[15], "  helper: open ~: EACCES cwd=\"~\" other=/home/devel");
    EXPECT_EQ(lines[16], "  tab here ~/proj");
    EXPECT_EQ(lines[17], "  " + std::string(400, 'x') + "…");
}

TEST(DiagnosticsReport, TailReturnsTheLastNonEmptyLines) {
    harkwell::testing::TempFolder folder;
    // The empty line between a and b is skipped, so asking for 2 lines gives b and c.
    auto file = writeFile(folder, "helper.log", "a\n\nb\nc\n");
    EXPECT_EQ(DiagnosticsReport::tail(file, 2), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(DiagnosticsReport::tail(file, 10), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(DiagnosticsReport::tail(file, 0), std::vector<std::string>{});
    // The unterminated last line is kept.
    auto unterminated = writeFile(folder, "last.log", "a\nb");
    EXPECT_EQ(DiagnosticsReport::tail(unterminated, 10), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DiagnosticsReport::tail(folder / "missing.log", 10), std::vector<std::string>{});
    EXPECT_EQ(DiagnosticsReport::tail(folder.path(), 10), std::vector<std::string>{});  // a folder
    const std::string pipe = folder / "pipe.log";
    // A named pipe with no writer must give an empty result rather than blocking the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(DiagnosticsReport::tail(pipe, 10), std::vector<std::string>{});  // never waits for a writer
    // A stray 0xFF after a valid line, an overlong form and an encoded surrogate each make the
    // whole file count as not text.
    for (std::string bad : {std::string("ok\n\xff\n"), std::string("\xc0\xaf"), std::string("\xed\xa0\x80")}) {
        auto notText = writeFile(folder, "bad.log", bad);
        EXPECT_EQ(DiagnosticsReport::tail(notText, 10), std::vector<std::string>{});
    }
    // Valid two-byte and four-byte sequences pass through unchanged.
    auto text = writeFile(folder, "utf8.log", "caf\xc3\xa9\n\xf0\x9f\x98\x80\n");
    EXPECT_EQ(DiagnosticsReport::tail(text, 10), (std::vector<std::string>{"caf\xc3\xa9", "\xf0\x9f\x98\x80"}));
}

TEST(DiagnosticsReport, PrettyNameIsReadFromOsRelease) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    // The cases cover double, single and no quotes, escaped quotes and dollars, a missing key, an
    // empty value and a key with a prefix.
    for (const Case& c : std::vector<Case>{
             {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
              "Debian GNU/Linux 12 (bookworm)"},
             {"PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
             {"PRETTY_NAME=Alpine\n", "Alpine"},
             {"PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"", "Say \"hi\" $x"},
             {"NAME=Arch\nVERSION_ID=1\n", std::nullopt},
             {"PRETTY_NAME=\"\"\n", std::nullopt},
             {"XPRETTY_NAME=\"No\"\n", std::nullopt},
         }) {
        EXPECT_EQ(DiagnosticsReport::prettyName(c.text), c.name) << c.text;
    }
    // systemVersionText reads the real machine, so only its fixed prefix can be checked.
    EXPECT_TRUE(DiagnosticsReport::systemVersionText().starts_with("Linux"));
}
