/*
 * Exercises the editor table, reading and decoding of window records, request files and title
 * matching against real temporary folders, the test's own process and a reaped child. Helpers
 * write and read files, make a pid whose process has ended, and back-date a file's times so that
 * expiry can be checked against one fixed now.
 */
#include "core/terminal/EditorBridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "core/capture/TempFolder_test.h"

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Binary mode keeps embedded NUL bytes, which one record test needs.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pid of a process that has ended and been reaped.
int32_t endedPid() {
    // The child exits at once and waitpid reaps it, so the returned pid names a process that has
    // ended.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void setAge(const std::string& path, Date now, double seconds) {
    // The target time is split into whole seconds and nanoseconds from its millisecond count, and
    // both access and modification times are set to it.
    auto at = now - std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    auto ms = at.time_since_epoch().count();
    timespec times[2] = {{ms / 1000, (ms % 1000) * 1'000'000}, {ms / 1000, (ms % 1000) * 1'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(EditorBridge, EditorTableAndRecognitionByExecutable) {
    const auto& editors = EditorBridge::editors();
    // Table order is part of the contract: indices 0 through 4 are checked by position here and in
    // later tests.
    ASSERT_EQ(editors.size(), 5u);
    const char* names[] = {"VS Code", "VS Code Insiders", "Cursor", "Windsurf", "VSCodium"};
    const char* executables[] = {"code", "code-insiders", "cursor", "windsurf", "codium"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(editors[i].name, names[i]);
        EXPECT_EQ(EditorBridge::editorWithExecutable(executables[i]), &editors[i]);
        EXPECT_TRUE(EditorBridge::bundleIdentifiers().contains(editors[i].bundleIdentifier));
    }
    EXPECT_EQ(editors[4].extensionsFolder, ".vscode-oss/extensions");
    EXPECT_EQ(editors[2].bundleIdentifier, "com.todesktop.230313mzl4w4u92");
    EXPECT_EQ(EditorBridge::bundleIdentifiers().size(), 5u);
    EXPECT_EQ(editors[0].extensionPageURL(), "vscode:extension/harkwell.harkwell");
    EXPECT_EQ(editors[1].extensionPageURL(), "vscode-insiders:extension/harkwell.harkwell");
    // "Code" differs in case, "code-oss" is not in the table, "" is refused, and "cod" is too
    // short to be a truncated 15-byte name.
    for (const char* other : {"Code", "code-oss", "xterm", "", "cod"}) {
        EXPECT_EQ(EditorBridge::editorWithExecutable(other), nullptr) << other;
    }
}

TEST(EditorBridge, ExtensionPresenceNeedsIdentifierAndVersion) {
    TempFolder home;
    const EditorApp& code = EditorBridge::editors()[0];
    EXPECT_FALSE(code.hasExtension(home.path()));  // no extensions folder
    fs::create_directories(home / ".vscode/extensions/harkwell.harkwell");
    // The first folder lacks the dash and version, and the second only contains the id, so neither
    // counts.
    fs::create_directories(home / ".vscode/extensions/other.harkwell.harkwell-1.0.0");
    EXPECT_FALSE(code.hasExtension(home.path()));
    // Lowercasing makes this mixed-case name match.
    fs::create_directories(home / ".vscode/extensions/Harkwell.Harkwell-0.3.1");
    EXPECT_TRUE(code.hasExtension(home.path()));
    // The fifth editor looks in its own extensions folder, where nothing was made.
    EXPECT_FALSE(EditorBridge::editors()[4].hasExtension(home.path()));
}

TEST(EditorBridge, WindowRecordsAreReadFromTheirOwnFilesOnly) {
    TempFolder folder;
    const std::string live = std::to_string(::getpid());
    // Every record names this test's process as host, so only the file name and content decide
    // whether a record is returned.
    auto record = [&](const std::string& shells) {
        return R"({"hostPid": )" + live + R"(, "folders": ["/p"], "shellPids": [)" + shells + "]}";
    };
    writeFile(folder / "window-1.json", record("11"));
    writeFile(folder / "Window-2.json", record("12"));
    writeFile(folder / "window-3.JSON", record("13"));
    writeFile(folder / "window-4.json.bak", record("14"));
    writeFile(folder / "other.json", record("15"));
    writeFile(folder / "window-.json", record("16"));
    fs::create_directory(folder / "window-dir.json");
    ASSERT_EQ(::mkfifo((folder / "window-fifo.json").c_str(), 0600), 0);  // must not block the reader
    // Valid JSON followed by a NUL and more bytes is rejected whole rather than parsed up to the
    // NUL.
    writeFile(folder / "window-nul.json", record("17") + std::string("\0junk", 5));

    std::set<int32_t> shells;
    for (const EditorWindow& w : EditorBridge::windows(folder.path())) shells.insert(w.shellPids.at(0));
    // Only "window-1.json" and the empty-suffix "window-.json" are read; the case, extension,
    // prefix, folder, FIFO and NUL cases are all left out.
    EXPECT_EQ(shells, (std::set<int32_t>{11, 16}));
    // A missing folder gives no windows and no error.
    EXPECT_TRUE(EditorBridge::windows(folder / "missing").empty());
}

TEST(EditorBridge, RecordDecoding) {
    struct Case {
        std::string json;
        std::optional<EditorWindow> window;
    };
    // The first four are accepted, including both int32 limits and an extra member; each later
    // case breaks one rule.
    const Case cases[] = {
        {R"({"hostPid": 812, "folders": [], "shellPids": [820, 845]})", EditorWindow{812, {}, {}, {}, {820, 845}}},
        {R"({"hostPid": 812, "appName": null, "workspace": null, "folders": ["/a"], "shellPids": [], "x": 1})",
         EditorWindow{812, {}, {}, {"/a"}, {}}},
        {R"({"hostPid": 9, "appName": "Cursor", "workspace": "/w.code-workspace", "folders": [], "shellPids": [-3]})",
         EditorWindow{9, "Cursor", "/w.code-workspace", {}, {-3}}},
        {R"({"hostPid": 2147483647, "folders": [], "shellPids": [-2147483648]})",
         EditorWindow{2147483647, {}, {}, {}, {-2147483648}}},
        {R"({"hostPid": 812, "shellPids": []})", std::nullopt},                       // no folders
        {R"({"hostPid": 812, "folders": []})", std::nullopt},                         // no shellPids
        {R"({"folders": [], "shellPids": []})", std::nullopt},                        // no hostPid
        {R"({"hostPid": 2147483648, "folders": [], "shellPids": []})", std::nullopt},  // out of range
        {R"({"hostPid": 812, "folders": [], "shellPids": [4294967296]})", std::nullopt},
        {R"({"hostPid": 812.5, "folders": [], "shellPids": []})", std::nullopt},
        {R"({"hostPid": "812", "folders": [], "shellPids": []})", std::nullopt},
        {R"({"hostPid": 812, "appName": 3, "folders": [], "shellPids": []})", std::nullopt},
        {R"({"hostPid": 812, "folders": [1], "shellPids": []})", std::nullopt},
        {R"([812])", std::nullopt},
        {R"({"hostPid": 812, "folders": [], "shellPids": [])", std::nullopt},
    };
    // The optional result is compared whole, so every field of an accepted record is checked.
    for (const Case& c : cases) EXPECT_EQ(EditorBridge::decodeWindow(c.json), c.window) << c.json;
}

TEST(EditorBridge, OnlyRecordsOfLiveEditorsCount) {
    TempFolder folder;
    int n = 0;
    // Hosts 0 and 1 are refused outright, the ended child is not running, and only the test's own
    // pid survives.
    for (int32_t host : {0, 1, endedPid(), static_cast<int32_t>(::getpid())}) {
        writeFile(folder / ("window-" + std::to_string(++n) + ".json"),
                  R"({"hostPid": )" + std::to_string(host) + R"(, "folders": [], "shellPids": [1]})");
    }
    auto live = EditorBridge::windows(folder.path());
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].hostPid, ::getpid());
    // Records of dead hosts are ignored, not deleted: all four files remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 4);  // none deleted
    EXPECT_FALSE(EditorBridge::processIsRunning(0));
    EXPECT_FALSE(EditorBridge::processIsRunning(1));
    // Negative pids are refused before any signal is sent.
    EXPECT_FALSE(EditorBridge::processIsRunning(-5));
    // A custom liveness test replaces the default one.
    EXPECT_EQ(EditorBridge::windows(folder.path(), [](int32_t pid) { return pid == 1; }).size(), 1u);
}

TEST(EditorBridge, OpenTargetAndOwner) {
    // A workspace wins over folders; without one, only a single folder gives an answer.
    EXPECT_EQ((EditorWindow{1, {}, "/w", {"/a"}, {}}).openTarget(), "/w");
    EXPECT_EQ((EditorWindow{1, {}, {}, {"/a", "/b"}, {}}).openTarget(), std::nullopt);
    EXPECT_EQ((EditorWindow{1, {}, {}, {"/a"}, {}}).openTarget(), "/a");
    EXPECT_EQ((EditorWindow{1, {}, {}, {}, {}}).openTarget(), std::nullopt);

    // Shell 21 is in both windows, and 20 comes before 21 in the first one, so the checks below
    // show that window order, then shell order within the window, decide.
    const EditorWindow first{10, {}, {}, {}, {30, 20, 21}};
    const EditorWindow second{11, {}, {}, {}, {21}};
    using Owner = EditorBridge::Owner;
    EXPECT_EQ(EditorBridge::owner({}, {first, second}), std::nullopt);
    EXPECT_EQ(EditorBridge::owner({20, 21}, {}), std::nullopt);
    EXPECT_EQ(EditorBridge::owner({21}, {first, second}), (Owner{first, 21}));     // first window wins
    // Though 21 is listed first in pids, the first window lists 20 before 21, so 20 is the owner's
    // shell.
    EXPECT_EQ(EditorBridge::owner({21, 20}, {first, second}), (Owner{first, 20}));  // first listed shell
    // Swapping the windows makes the other window the owner.
    EXPECT_EQ(EditorBridge::owner({21}, {second, first}), (Owner{second, 21}));
    EXPECT_EQ(EditorBridge::owner({99}, {first, second}), std::nullopt);
}

TEST(EditorBridge, RequestFileAndExpiry) {
    TempFolder folder;
    const std::string requests = folder / "editors/requests";
    const Date now = currentDate();
    fs::create_directories(requests);
    // Four files with back-dated times: one past the 10-second lifetime, one inside it, one
    // exactly at it, and a very old non-JSON file.
    for (const char* name : {"old.json", "recent.json", "exact.json", "old.txt"}) writeFile(requests + "/" + name, "{}");
    setAge(requests + "/old.json", now, 10.5);
    setAge(requests + "/recent.json", now, 9);
    // Exactly 10.0 seconds is not more than the lifetime, so this file must survive.
    setAge(requests + "/exact.json", now, 10.0);
    setAge(requests + "/old.txt", now, 3600);

    EditorBridge::requestTerminal(820, requests, now);

    std::set<std::string> names;
    std::string written;
    for (const auto& entry : fs::directory_iterator(requests)) {
        std::string name = entry.path().filename().string();
        names.insert(name);
        // The new request is the one file named by an uppercase version-4 UUID followed by .json.
        if (std::regex_match(name, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.json")))
            written = readFile(entry.path().string());
    }
    // The four are recent.json, exact.json, old.txt and the new request.
    EXPECT_EQ(names.size(), 4u) << "old.json removed, nothing else";
    EXPECT_FALSE(names.contains("old.json"));
    EXPECT_TRUE(names.contains("recent.json"));
    EXPECT_TRUE(names.contains("exact.json"));
    EXPECT_TRUE(names.contains("old.txt"));
    // The request body is exactly this, with no spaces.
    EXPECT_EQ(written, "{\"shellPid\":820}");
}

TEST(EditorBridge, RequestFolderIsCreatedPrivateAndFailuresThrow) {
    TempFolder folder;
    // Both missing levels are created, and each gets mode 0700.
    EditorBridge::requestTerminal(7, folder / "a/requests", currentDate());
    EXPECT_EQ(testing::modeOf(folder / "a/requests"), 0700u);
    EXPECT_EQ(testing::modeOf(folder / "a"), 0700u);
    writeFile(folder / "file", "x");
    // A plain file in the path makes folder creation fail, and the failure is thrown to the
    // caller.
    EXPECT_ANY_THROW(EditorBridge::requestTerminal(7, folder / "file/requests", currentDate()));
    // The requests path itself is a plain file, which also throws.
    EXPECT_ANY_THROW(EditorBridge::requestTerminal(7, folder / "file", currentDate()));
    // Listing a missing folder is no error.
    EditorBridge::removeExpiredRequests(folder / "missing", currentDate());
}

TEST(EditorBridge, ExecutableIsFoundOnAbsolutePathEntriesOnly) {
    TempFolder folder;
    const EditorApp& code = EditorBridge::editors()[0];
    // Each entry fails for a different reason: a folder named code, a file without execute
    // permission, and relative search entries.
    fs::create_directories(folder / "dir/code");  // a folder is no executable
    fs::create_directories(folder / "plain");
    writeFile(folder / "plain/code", "#!/bin/sh\n");  // not executable
    fs::create_directories(folder / "bin");
    writeFile(folder / "bin/code", "#!/bin/sh\n");
    ::chmod((folder / "bin/code").c_str(), 0755);
    const fs::path before = fs::current_path();
    // With the working directory switched, "bin" and "./bin" lead to a real executable, so only
    // their being relative can exclude them.
    fs::current_path(folder.path());  // so that the relative entries name a real folder
    // The absolute entry with a trailing slash is the one found.
    EXPECT_EQ(EditorBridge::findExecutable(code, {"bin", folder / "dir", folder / "plain", folder / "bin/"}),
              folder / "bin/code");
    EXPECT_EQ(EditorBridge::findExecutable(code, {"bin", "./bin"}), std::nullopt);
    // The original working directory is restored for later tests.
    fs::current_path(before);
}

TEST(EditorWindowTitle, CandidateNames) {
    const std::string home = "/home/ana";
    struct Case {
        std::string folder;
        std::vector<std::string> names;
    };
    // The walk stops at home, at root, or after three names; "." and ".." are resolved first, and
    // "/home", which lies outside the home folder, still yields its own name.
    const Case cases[] = {
        {"/home/ana/proj", {"proj"}},
        {"/home/ana/src/team/app/web", {"web", "app", "team"}},
        {"/home/ana/src/app", {"app", "src"}},
        {"/home/ana", {}},
        {"/home/ana/", {}},
        {"/", {}},
        {"/srv/a/b", {"b", "a", "srv"}},
        {"/home/ana/src/./old/../app/", {"app", "src"}},
        {"/home", {"home"}},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorWindowTitle::candidateNames(c.folder, home), c.names) << c.folder;
    // A trailing slash on home does not keep the walk from stopping there.
    EXPECT_EQ(EditorWindowTitle::candidateNames("/home/ana/x", "/home/ana/"), (std::vector<std::string>{"x"}));
}

TEST(EditorWindowTitle, Matching) {
    struct Case {
        std::string title;
        std::string name;
        bool match;
    };
    // The cases cover both separators, hyphens without spaces, Unicode spaces around a piece,
    // case, the whole-title fallback, empty names, and an em dash that took a hyphen's space.
    const Case cases[] = {
        {"main.rs \u2014 harkwell", "harkwell", true},
        {"main.rs - harkwell - Visual Studio Code", "harkwell", true},
        {"harkwell", "harkwell", true},
        {"harkwellx \u2014 main.rs", "harkwell", false},
        {"harkwell-app", "harkwell", false},  // a hyphen without spaces does not split
        {"main.rs -harkwell", "harkwell", false},
        {"main.rs - \tharkwell\u00A0 ", "harkwell", true},
        {"main.rs - Harkwell", "harkwell", false},
        {"a - b", "a - b", true},  // the whole title
        {"", "", false},
        {"x", "", false},
        {"a \u2014 b - c", "b", true},
        {"a \u2014 - b", "b", false},  // the em dash took the space the hyphen needed
    };
    for (const Case& c : cases) EXPECT_EQ(EditorWindowTitle::matches(c.title, c.name), c.match) << c.title;
}

TEST(EditorWindowTitle, BestMatchPrefersTheFolderOverItsParent) {
    const std::string home = "/home/ana";
    const std::string folder = "/home/ana/src/app";
    // "src" in the first title is the parent's name and "app" in the second is the folder's own,
    // so the second wins despite its position.
    EXPECT_EQ(EditorWindowTitle::bestMatch({"notes - src", "main.c - app"}, folder, home), 1u);
    // With no title naming the folder itself, the parent's name is accepted.
    EXPECT_EQ(EditorWindowTitle::bestMatch({"notes - src", "other"}, folder, home), 0u);
    // When two titles name the same folder, the earlier one wins.
    EXPECT_EQ(EditorWindowTitle::bestMatch({"x - app", "y - app"}, folder, home), 0u);
    EXPECT_EQ(EditorWindowTitle::bestMatch({"nothing", "here"}, folder, home), std::nullopt);
    EXPECT_EQ(EditorWindowTitle::bestMatch({}, folder, home), std::nullopt);
    // The home folder yields no candidates, so even a title naming it matches nothing.
    EXPECT_EQ(EditorWindowTitle::bestMatch({"ana"}, home, home), std::nullopt);
}

}  // namespace
}  // namespace harkwell
