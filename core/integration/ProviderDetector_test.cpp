/*
 * Checks how ProviderDetector builds its candidate executable paths, picks the first one that is
 * executable, optionally probes it for a version, and reports a state with evidence lines.
 * FakeMachine stands in for the file system through the four callbacks the detector takes, and it
 * records each probed path, so the tests can see which programs would have run. The LiveDetection
 * fixture then runs the detector from `live` against real scripts in a scratch folder, with HOME
 * and PATH pointed there. Across the tests, relative search entries are never searched and a
 * failing probe never hides an installed agent.
 */
#include "core/integration/ProviderDetector.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"
#include <unistd.h>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using State = ProviderDetection::State;

// The fake home folder that each expected path under the user's home is built from.
const std::string home = "/home/dev";

// A file system of plain sets: executables, folders and folder listings.
struct FakeMachine {
    // Absolute paths that count as runnable programs; any other path is treated as absent.
    std::set<std::string> executables;
    std::set<std::string> folders;
    // Folder path to the names it holds, standing in for a directory listing.
    std::map<std::string, std::vector<std::string>> listings;
    // Version-probe output by path; a path that maps to nothing fails its probe just like one with
    // no entry.
    std::map<std::string, std::optional<std::string>> versions;
    // Mutable because the probe lambda runs inside a const method; it records every path in the
    // order it was probed.
    mutable std::vector<std::string> probed;

    // The lambdas capture `this` and read the sets at call time, so the FakeMachine must outlive
    // the detector, and changes made after it is built still apply. StatesAndEvidenceLines relies
    // on this.
    ProviderDetector detector(std::vector<std::string> searchPath = {}) const {
        return ProviderDetector{
            home,
            std::move(searchPath),
            [this](const std::string& path) { return executables.count(path) > 0; },
            [this](const std::string& path) { return folders.count(path) > 0; },
            [this](const std::string& path) {
                auto found = listings.find(path);
                // A folder with no listing reads as empty, so an editor that is not installed adds
                // no candidates.
                return found == listings.end() ? std::vector<std::string>{} : found->second;
            },
            [this](const std::string& path) {
                // Recorded before lookup, so even a probe that yields nothing shows up in
                // `probed`.
                probed.push_back(path);
                auto found = versions.find(path);
                return found == versions.end() ? std::nullopt : found->second;
            },
        };
    }
};

// The Codex extension folder for the architecture this test is built for; the detector is expected
// to try it before the other Linux one.
std::string hostCodexFolder() {
#if defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-x86_64";
#endif
}
// Whichever of the two Linux folders is not the host's.
std::string otherCodexFolder() { return hostCodexFolder() == "linux-x86_64" ? "linux-aarch64" : "linux-x86_64"; }

// Search-path entries come first in their given order. The empty entry is dropped, and
// "/opt/homebrew/bin" appears once, at its search-path position, rather than again among the fixed
// locations.
TEST(ProviderDetector, SearchPathComesFirstAndRepeatsAreDropped) {
    FakeMachine machine;
    machine.executables = {"/opt/homebrew/bin/claude"};
    machine.versions["/opt/homebrew/bin/claude"] = "2.0.14 (Claude Code)";
    auto detector = machine.detector({"/usr/bin", "", "/opt/homebrew/bin"});

    EXPECT_EQ(detector.candidateExecutables(Provider::claudeCode),
              (std::vector<std::string>{
                  "/usr/bin/claude",
                  "/opt/homebrew/bin/claude",
                  home + "/.local/bin/claude",
                  "/usr/local/bin/claude",
                  home + "/.npm-global/bin/claude",
                  home + "/.claude/local/claude",
              }));

    // "/usr/bin/claude" is not executable, so the first executable candidate is the Homebrew path.
    // There is no ~/.claude folder, so the evidence has no config line.
    auto detection = detector.detect(Provider::claudeCode);
    EXPECT_EQ(detection, (ProviderDetection{
                             Provider::claudeCode,
                             State::installed,
                             "/opt/homebrew/bin/claude",
                             "2.0.14 (Claude Code)",
                             home + "/.claude/settings.json",
                             {"Executable: /opt/homebrew/bin/claude", "Version: 2.0.14 (Claude Code)"},
                         }));
    // Only the chosen executable is probed; candidates that failed the executable check are never
    // run.
    EXPECT_EQ(machine.probed, std::vector<std::string>{"/opt/homebrew/bin/claude"});
}

// Relative entries ("." or "node_modules/.bin") would make detection run a
// program from whatever folder the user stands in.
TEST(ProviderDetector, RelativeSearchPathEntriesAreNeverSearched) {
    FakeMachine machine;
    // These are all marked executable, so the not-detected result below can only come from
    // filtering. "/claude" is what a careless join of the empty entry would give, so it proves the
    // empty entry is dropped too. "~/bin" is not expanded.
    machine.executables = {"./claude", "node_modules/.bin/claude", "bin/claude", "~/bin/claude", "/claude"};
    auto detector = machine.detector({".", "node_modules/.bin", "bin", "~/bin", "", "/usr/bin"});

    auto candidates = detector.candidateExecutables(Provider::claudeCode);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front(), "/usr/bin/claude");
    // Every candidate must be absolute; the streamed candidate names the one that fails.
    for (const auto& candidate : candidates) EXPECT_EQ(candidate.front(), '/') << candidate;

    auto detection = detector.detect(Provider::claudeCode);
    EXPECT_EQ(detection.state, State::notDetected);
    // Nothing is probed at all, so no relative program could have been started.
    EXPECT_TRUE(machine.probed.empty());
}

TEST(ProviderDetector, CodexCandidatesIncludeEditorExtensionsNewestFirst) {
    FakeMachine machine;
    // Only folders named with the "openai.chatgpt-" prefix count; the Python and Claude extensions
    // here must add nothing. 0.4.10 has to sort before 0.4.9, which a plain string sort would
    // reverse.
    machine.listings[home + "/.vscode/extensions"] = {
        "openai.chatgpt-0.4.9-linux-x64", "ms-python.python-2024.1.0", "openai.chatgpt-0.4.10-linux-x64",
        "anthropic.claude-code-1.0.0"};
    machine.listings[home + "/.cursor/extensions"] = {"openai.chatgpt-0.5.0"};
    auto detector = machine.detector({"/usr/bin"});

    const std::string vscode = home + "/.vscode/extensions/";
    const std::string cursor = home + "/.cursor/extensions/";
    // Each extension adds four paths: the host's Linux build, the other Linux build, then the two
    // macOS builds.
    auto entry = [&](const std::string& base) {
        return std::vector<std::string>{base + "/bin/" + hostCodexFolder() + "/codex",
                                        base + "/bin/" + otherCodexFolder() + "/codex",
                                        base + "/bin/macos-aarch64/codex", base + "/bin/macos-x86_64/codex"};
    };
    std::vector<std::string> expected = {"/usr/bin/codex", home + "/.local/bin/codex", "/opt/homebrew/bin/codex",
                                         "/usr/local/bin/codex", home + "/.npm-global/bin/codex"};
    // VS Code extensions come first, newest version first, then Cursor's. This holds even though
    // Cursor's 0.5.0 is the highest version.
    for (const auto& base : {vscode + "openai.chatgpt-0.4.10-linux-x64", vscode + "openai.chatgpt-0.4.9-linux-x64",
                             cursor + "openai.chatgpt-0.5.0"}) {
        auto paths = entry(base);
        expected.insert(expected.end(), paths.begin(), paths.end());
    }
    // The app bundle path is the last candidate, after all extension paths.
    expected.push_back("/Applications/Codex.app/Contents/Resources/codex");
    EXPECT_EQ(detector.candidateExecutables(Provider::codexCLI), expected);

    // The native executable an editor extension ships on Linux is found.
    const std::string native = vscode + "openai.chatgpt-0.4.9-linux-x64/bin/" + hostCodexFolder() + "/codex";
    // This is the older extension's host build, so detection walks past the 0.4.10 paths and picks
    // the first executable one.
    machine.executables = {native};
    auto detection = detector.detect(Provider::codexCLI);
    EXPECT_EQ(detection.state, State::installed);
    EXPECT_EQ(detection.executablePath, native);
    // The hook config path is reported from home alone, even though no ~/.codex folder exists
    // here.
    EXPECT_EQ(detection.hookConfigPath, home + "/.codex/hooks.json");
}

TEST(ProviderDetector, ClaudeExtensionsSortByVersionNumbers) {
    FakeMachine machine;
    // Versions compare component by component: 1.10.2 is newer than 1.9.0, and 2.0.10 is newer
    // than 2.0.9.
    machine.listings[home + "/.vscode/extensions"] = {"anthropic.claude-code-1.9.0", "anthropic.claude-code-1.10.2"};
    machine.listings[home + "/.vscode-insiders/extensions"] = {"anthropic.claude-code-2.0.9",
                                                               "anthropic.claude-code-2.0.10"};
    auto candidates = machine.detector().candidateExecutables(Provider::claudeCode);
    const std::string suffix = "/resources/native-binary/claude";
    // With no search path and no other extensions, the extension paths are the last four
    // candidates. VS Code's come before Insiders' even though Insiders' versions are higher, so
    // sorting is per editor folder.
    std::vector<std::string> extensionPaths(candidates.end() - 4, candidates.end());
    EXPECT_EQ(extensionPaths, (std::vector<std::string>{
                                  home + "/.vscode/extensions/anthropic.claude-code-1.10.2" + suffix,
                                  home + "/.vscode/extensions/anthropic.claude-code-1.9.0" + suffix,
                                  home + "/.vscode-insiders/extensions/anthropic.claude-code-2.0.10" + suffix,
                                  home + "/.vscode-insiders/extensions/anthropic.claude-code-2.0.9" + suffix,
                              }));
}

TEST(ProviderDetector, StatesAndEvidenceLines) {
    FakeMachine machine;
    // Both config folders exist, but no executables do.
    machine.folders = {home + "/.codex", home + "/.claude"};
    auto detector = machine.detector({"/usr/bin"});

    // Folder only.
    EXPECT_EQ(detector.detect(Provider::codexCLI),
              (ProviderDetection{Provider::codexCLI, State::configOnly, std::nullopt, std::nullopt,
                                 home + "/.codex/hooks.json", {"Config directory: " + home + "/.codex"}}));
    // A config-only result never probes anything.
    EXPECT_TRUE(machine.probed.empty());

    // Executable, folder and version: three lines in this order.
    machine.executables = {home + "/.npm-global/bin/claude"};
    machine.versions[home + "/.npm-global/bin/claude"] = "2.0.14 (Claude Code)";
    EXPECT_EQ(detector.detect(Provider::claudeCode).evidence,
              (std::vector<std::string>{"Executable: " + home + "/.npm-global/bin/claude",
                                        "Config directory: " + home + "/.claude", "Version: 2.0.14 (Claude Code)"}));

    // Probe gives nothing: still installed, no version line.
    machine.versions.clear();
    auto unversioned = detector.detect(Provider::claudeCode);
    EXPECT_EQ(unversioned.state, State::installed);
    EXPECT_EQ(unversioned.version, std::nullopt);
    EXPECT_EQ(unversioned.evidence.size(), 2u);

    // Neither.
    machine.folders.clear();
    machine.executables.clear();
    // Even when nothing is found, the hook config path is still filled in from home, and the
    // evidence list is empty.
    EXPECT_EQ(detector.detect(Provider::claudeCode),
              (ProviderDetection{Provider::claudeCode, State::notDetected, std::nullopt, std::nullopt,
                                 home + "/.claude/settings.json", {}}));
}

TEST(ProviderDetector, StateRawValues) {
    // These strings are the stored raw values, and `enumFromRaw` must map them back.
    EXPECT_EQ(rawValue(State::installed), "installed");
    EXPECT_EQ(rawValue(State::configOnly), "configOnly");
    EXPECT_EQ(rawValue(State::notDetected), "notDetected");
    EXPECT_EQ(enumFromRaw<State>("configOnly"), State::configOnly);
}

// Empty lines before the first text are skipped. A line holding only spaces or control characters
// still counts as the line, yields nothing, and stops later lines from being read. The result is
// trimmed and capped at 80 characters: 200 x's give 80, and two spaces plus 100 y's give 80 y's.
// The remaining cases pin how escape bytes, other line separators and non-ASCII bytes come out.
TEST(ProviderDetector, SanitizeVersion) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"2.0.14 (Claude Code)\n", "2.0.14 (Claude Code)"},
        {"\ncodex-cli 0.46.0\nmore\n", "codex-cli 0.46.0"},
        {"\r\n\r\n  tool 1.0  \r\nrest", "tool 1.0"},
        {"\x1b[0m\x1b[1m", "[0m[1m"},
        {"\x1b\x07\x01\nlater 1.0", std::nullopt},
        {"   \nlater 1.0", std::nullopt},
        {"", std::nullopt},
        {"\n\n\n", std::nullopt},
        {"v1\xC2\x85v2", "v1"},
        {"v1\xE2\x80\xA8v2", "v1"},
        {"\xE2\x80\xA9v2", "v2"},
        {"\vform\ffeed", "form"},
        {"caf\xC3\xA9 1.0", "caf 1.0"},
        {"\xEF\xBF\xBD" "1.0", "1.0"},
        {std::string(200, 'x'), std::string(80, 'x')},
        {"  " + std::string(100, 'y'), std::string(80, 'y')},
    };
    // Each failure prints its input so the case can be found.
    for (const auto& c : cases) EXPECT_EQ(ProviderDetector::sanitizeVersion(c.in), c.out) << c.in;
}

// The live detector on a real folder tree: HOME and PATH pointed at a scratch folder.
class LiveDetection : public ::testing::Test {
protected:
    // HOME and PATH are saved before they are overwritten. Each test sets PATH itself, and HOME
    // always points at the scratch home.
    void SetUp() override {
        fs::create_directories(root / "home");
        fs::create_directories(root / "bin");
        fs::create_directories(root / "cwd/node_modules/.bin");
        saveEnv("HOME");
        saveEnv("PATH");
        // Saved because one test moves into the scratch "cwd" folder; TearDown changes back before
        // anything else.
        previousCwd = fs::current_path();
        setenv("HOME", (root / "home").c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(previousCwd);
        // A variable that was unset at the start is unset again, rather than being set to an empty
        // string.
        for (const auto& [name, value] : savedEnv) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    void saveEnv(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        savedEnv[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Writes a /bin/sh script and gives the owner read, write and execute rights, so the live
    // executable check accepts it.
    static void script(const fs::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    // Must be declared before `root`, since members initialise in declaration order and `root` is
    // built from `temp.path()`.
    testing::TempFolder temp{"harkwell-detect"};
    fs::path root{temp.path()};
    fs::path previousCwd;
    std::map<std::string, std::optional<std::string>> savedEnv;
};

TEST_F(LiveDetection, FindsAndProbesTheExecutableOnPath) {
    // The script prints a blank line, the version, then an extra line. The sanitised version is
    // therefore the first nonblank line.
    script(root / "bin/claude", "printf '\\n2.0.14 (Claude Code)\\nextra\\n'");
    fs::create_directories(root / "home/.claude");
    // The leading "::" puts empty entries on PATH, which must be skipped before the scratch bin
    // folder is reached.
    setenv("PATH", ("::" + (root / "bin").string() + ":/usr/bin:/bin").c_str(), 1);

    auto detection = ProviderDetector::live(true).detect(Provider::claudeCode);
    EXPECT_EQ(detection.state, State::installed);
    EXPECT_EQ(detection.executablePath, (root / "bin/claude").string());
    EXPECT_EQ(detection.version, "2.0.14 (Claude Code)");
    EXPECT_EQ(detection.hookConfigPath, (root / "home/.claude/settings.json").string());
    // Executable, Config directory and Version.
    EXPECT_EQ(detection.evidence.size(), 3u);

    // With probing switched off, no script runs, so there is no version and the evidence keeps
    // only two lines.
    auto unprobed = ProviderDetector::live(false).detect(Provider::claudeCode);
    EXPECT_EQ(unprobed.state, State::installed);
    EXPECT_EQ(unprobed.version, std::nullopt);
    EXPECT_EQ(unprobed.evidence.size(), 2u);
}

TEST_F(LiveDetection, FailingProbesLeaveTheAgentInstalledWithoutVersion) {
    setenv("PATH", (root / "bin").c_str(), 1);
    // The three bodies cover a nonzero exit despite version-like output, an exit with no output,
    // and output of only control characters. Each overwrites the previous script.
    for (const char* body : {"echo codex-cli 1.0; exit 1", "exit 0", "printf '\\033\\007\\n'"}) {
        script(root / "bin/codex", body);
        auto detection = ProviderDetector::live(true).detect(Provider::codexCLI);
        EXPECT_EQ(detection.state, State::installed) << body;
        EXPECT_EQ(detection.version, std::nullopt) << body;
        // No ~/.codex folder exists in the scratch home, so the evidence is only the executable
        // line.
        EXPECT_EQ(detection.evidence, std::vector<std::string>{"Executable: " + (root / "bin/codex").string()});
    }
}

TEST_F(LiveDetection, NeverRunsAProgramFromTheCurrentFolder) {
    const auto marker = root / "ran";
    // If either script is ever run, it leaves this marker file behind.
    const std::string body = "touch '" + marker.string() + "'; echo trap 6.6.6";
    script(root / "cwd/claude", body);
    script(root / "cwd/node_modules/.bin/claude", body);
    fs::current_path(root / "cwd");
    // Every PATH entry is relative, empty or missing, so nothing under the scratch folder may be
    // chosen.
    setenv("PATH", ".:node_modules/.bin::/nonexistent", 1);

    auto detection = ProviderDetector::live(true).detect(Provider::claudeCode);
    // (An agent installed system-wide may still be found; never the ones here.)
    EXPECT_FALSE(detection.executablePath.value_or("").starts_with(root.string()));
    // A missing path maps to "/" and passes; a found path must be absolute.
    EXPECT_FALSE(detection.executablePath.value_or("/").front() != '/');
    // The marker's absence shows neither script was started, not even as a probe.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(LiveDetection, AFolderNamedLikeTheAgentIsNoExecutable) {
    // A folder with the agent's name sits on PATH, and it must not be taken as the executable.
    fs::create_directories(root / "bin/claude");
    EXPECT_TRUE(ProviderDetector::isFolder((root / "bin/claude").string()));
    setenv("PATH", (root / "bin").c_str(), 1);
    EXPECT_NE(ProviderDetector::live(false).detect(Provider::claudeCode).executablePath,
              (root / "bin/claude").string());
    // Listing a folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ProviderDetector::folderEntries((root / "missing").string()).empty());
}

}  // namespace
}  // namespace harkwell
