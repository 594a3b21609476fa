/*
 * Knows the editor family by extension folders, URL schemes and executables, and reads the window
 * records their extension leaves in a folder. Each record goes through decodeWindow one file at a
 * time and is kept only while its host process runs. owner then scans the kept records in listing
 * order for a window that holds one of a set of shell processes. Requests for the extension to
 * show a shell's terminal are written only after expired ones are cleared, so requests older than
 * the lifetime are gone before a new one lands. Window titles are matched against up to three
 * folder names, nearest folder first.
 */
#include "core/terminal/EditorBridge.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "core/capture/AtomicWrite.h"
#include "core/capture/ExecutableSearch.h"
#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"
#include "core/capture/Uuid.h"

namespace harkwell {

namespace fs = std::filesystem;

std::string EditorApp::extensionPageURL() const {
    return urlScheme + ":extension/" + std::string(EditorBridge::extensionID);
}

// Lowercases the ASCII letters of each entry and checks for the id followed by a dash. So
// "Harkwell.Harkwell-0.3.1" counts, but a bare "harkwell.harkwell" or
// "other.harkwell.harkwell-1.0.0" does not. A missing or unreadable folder gives false.
bool EditorApp::hasExtension(const std::string& home) const {
    const std::string wanted = std::string(EditorBridge::extensionID) + "-";
    std::error_code error;
    fs::directory_iterator it(fs::path(home) / extensionsFolder, error);
    if (error) return false;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (name.starts_with(wanted)) return true;
    }
    return false;
}

std::optional<std::string> EditorWindow::openTarget() const {
    if (workspace) return workspace;
    if (folders.size() == 1) return folders.front();
    return std::nullopt;
}

namespace EditorBridge {

// Built once on first call; the returned reference and addresses into it stay valid for the
// program's life, which editorWithExecutable relies on when it hands out pointers.
const std::vector<EditorApp>& editors() {
    static const std::vector<EditorApp> table = {
        {"VS Code", "com.microsoft.VSCode", "vscode", ".vscode/extensions", "code"},
        {"VS Code Insiders", "com.microsoft.VSCodeInsiders", "vscode-insiders", ".vscode-insiders/extensions",
         "code-insiders"},
        {"Cursor", "com.todesktop.230313mzl4w4u92", "cursor", ".cursor/extensions", "cursor"},
        {"Windsurf", "com.exafunction.windsurf", "windsurf", ".windsurf/extensions", "windsurf"},
        {"VSCodium", "com.vscodium", "vscodium", ".vscode-oss/extensions", "codium"},
    };
    return table;
}

const std::set<std::string>& bundleIdentifiers() {
    // Collected once from the editor table, so it holds one entry per distinct identifier.
    static const std::set<std::string> identifiers = [] {
        std::set<std::string> set;
        for (const EditorApp& editor : editors()) set.insert(editor.bundleIdentifier);
        return set;
    }();
    return identifiers;
}

const EditorApp* editorWithExecutable(std::string_view name) {
    // A name shorter than 15 bytes, such as "code-insiders" at 13, must match exactly; only a name
    // of exactly 15 bytes may be the start of a longer executable. The first table entry that
    // matches wins.
    constexpr size_t kernelNameLength = 15;
    if (name.empty()) return nullptr;
    for (const EditorApp& editor : editors()) {
        std::string_view executable = editor.executable;
        if (name == executable) return &editor;
        if (name.size() == kernelNameLength && executable.starts_with(name)) return &editor;
    }
    return nullptr;
}

bool processIsRunning(int32_t pid) {
    if (pid < 2) return false;
    // Signal 0 sends nothing and only checks the process: success, or EPERM for another user's
    // process, both mean it exists. Pid 1 and pids of 0 or below are refused before kill, because
    // 0 and negative values would address process groups.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

namespace {

// Accepts only JSON integers that fit in int32_t: unsigned ones are checked against the maximum,
// signed ones against both bounds. Floats, strings and other kinds give nothing. For example,
// 2147483648 gives nothing, while -2147483648 passes.
std::optional<int32_t> int32Of(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    return std::nullopt;
}

// Absent and null both read as no value; any other kind fails the record.
bool optionalString(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
    // out is left unchanged when the key is absent or null.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// The whole content of a regular file; nothing for anything else (a FIFO
// must not block the reader, a folder is no record).
std::optional<std::string> readRegularFile(const std::string& path) {
    // Any FileSystemError from reading becomes nothing, so a bad entry only skips that one file.
    try {
        return readWholeFile(path);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<EditorWindow> decodeWindow(std::string_view json) {
    // The parser would stop at a NUL byte and accept what came before it.
    if (json.find('\0') != std::string_view::npos) return std::nullopt;
    // Parsing without exceptions: malformed text yields a discarded value instead of throwing, and
    // a top level that is not an object, such as an array, is refused.
    auto object = nlohmann::json::parse(json, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;

    EditorWindow window;
    // hostPid is required, appName and workspace may be missing or null, and members not named
    // here are ignored.
    auto host = object.find("hostPid");
    if (host == object.end()) return std::nullopt;
    auto hostPid = int32Of(*host);
    if (!hostPid) return std::nullopt;
    window.hostPid = *hostPid;
    if (!optionalString(object, "appName", window.appName)) return std::nullopt;
    if (!optionalString(object, "workspace", window.workspace)) return std::nullopt;

    auto folders = object.find("folders");
    // folders and shellPids must both be present as arrays, even when empty; one element of the
    // wrong kind rejects the whole record.
    if (folders == object.end() || !folders->is_array()) return std::nullopt;
    for (const auto& folder : *folders) {
        if (!folder.is_string()) return std::nullopt;
        window.folders.push_back(folder.get<std::string>());
    }
    auto shells = object.find("shellPids");
    if (shells == object.end() || !shells->is_array()) return std::nullopt;
    for (const auto& shell : *shells) {
        auto pid = int32Of(shell);
        if (!pid) return std::nullopt;
        window.shellPids.push_back(*pid);
    }
    return window;
}

std::vector<EditorWindow> windows(const std::string& folder, const std::function<bool(int32_t)>& isRunning) {
    std::vector<EditorWindow> result;
    std::error_code error;
    // A missing or unlistable folder gives an empty list.
    fs::directory_iterator it(folder, error);
    if (error) return result;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : it) {
        const fs::path& path = entry.path();
        const std::string name = path.filename().string();
        // The match is case-sensitive, so "Window-2.json" and "window-3.JSON" are passed over,
        // while "window-.json" is taken.
        if (name.starts_with("window-") && path.extension() == ".json") files.push_back(path.string());
    }
    // Each file is read and decoded on its own; one that cannot be read or decoded is skipped
    // without affecting the rest.
    for (const std::string& file : files) {
        auto text = readRegularFile(file);
        if (!text) continue;
        auto window = decodeWindow(*text);
        // The liveness test runs on decoded records only, and records of dead hosts are left out,
        // not deleted.
        if (window && isRunning(window->hostPid)) result.push_back(std::move(*window));
    }
    return result;
}

std::optional<Owner> owner(const std::vector<int32_t>& pids, const std::vector<EditorWindow>& windows) {
    // The search goes by window, then by shell within the window, not by the order of pids. With
    // pids {21, 20} and a window whose shells are {30, 20, 21}, the owner's shell is 20.
    const std::unordered_set<int32_t> wanted(pids.begin(), pids.end());
    for (const EditorWindow& window : windows) {
        for (int32_t shell : window.shellPids) {
            if (wanted.contains(shell)) return Owner{window, shell};
        }
    }
    return std::nullopt;
}

void requestTerminal(int32_t shellPid, const std::string& requestsFolder, Date now) {
    // The folder must exist before expired files are cleared and the new one is written; a failure
    // here throws before anything is removed.
    HarkwellPaths::ensureDirectory(requestsFolder);
    removeExpiredRequests(requestsFolder, now);
    const std::string text = "{\"shellPid\":" + std::to_string(shellPid) + "}";
    // Written under a temporary ".tmp" name and renamed, so the extension
    // never reads half a request.
    writeFileAtomically(text, (fs::path(requestsFolder) / (Uuid::random().string() + ".json")).string(), 0600);
}

void removeExpiredRequests(const std::string& requestsFolder, Date now) {
    std::error_code error;
    fs::directory_iterator it(requestsFolder, error);
    if (error) return;
    const auto lifetime = std::chrono::duration<double>(requestLifetime);
    for (const fs::directory_entry& entry : it) {
        const fs::path& path = entry.path();
        // Only names with a .json extension are considered; anything else in the folder is left
        // alone.
        if (path.extension() != ".json" || path.filename() == ".json") continue;
        // A file whose date cannot be read counts as infinitely old.
        bool expired = true;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            const auto modified =
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
            // Age is compared with a strict greater-than. With a 10-second lifetime, a file 10.0
            // seconds old stays and one 10.5 seconds old goes.
            expired = now.time_since_epoch() - modified > lifetime;
        }
        // unlink, never a recursive removal: a folder that happens to end in
        // ".json" is not ours to empty.
        if (expired) ::unlink(path.c_str());
    }
}

std::optional<std::string> findExecutable(const EditorApp& editor, const std::vector<std::string>& searchPath) {
    return ExecutableSearch::findOnSearchPath(editor.executable, searchPath);
}

}  // namespace EditorBridge

namespace EditorWindowTitle {
namespace {

// "/a/b/../c/" → "/a/c"; the root stays "/".
std::string standardized(const std::string& path) {
    // Lexical normalization works without touching the disk and removes ".", ".." and doubled
    // slashes. A trailing slash survives lexically_normal and is stripped by the next line.
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.ends_with("/")) normal.pop_back();
    return normal;
}

// Length in bytes of a Unicode space separator or tab at the start
// (`fromEnd` false) or end of `text`, 0 when there is none.
size_t spaceAt(std::string_view text, bool fromEnd) {
    // Checked in this order, and the first match decides the byte length: 1 for tab and space, 2
    // or 3 for the others in UTF-8.
    static constexpr std::string_view spaces[] = {
        "\t",           " ",            "\u00A0",       "\u1680",       "\u2000",       "\u2001",
        "\u2002",       "\u2003",       "\u2004",       "\u2005",       "\u2006",       "\u2007",
        "\u2008",       "\u2009",       "\u200A",       "\u202F",       "\u205F",       "\u3000",
    };
    for (std::string_view space : spaces) {
        if (fromEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (size_t n = spaceAt(text, false)) text.remove_prefix(n);
    while (size_t n = spaceAt(text, true)) text.remove_suffix(n);
    return text;
}

}  // namespace

std::vector<std::string> candidateNames(const std::string& folder, const std::string& home) {
    std::vector<std::string> names;
    std::string path = standardized(folder);
    // An empty home stays empty instead of being normalized, and both paths are normalized so
    // "/home/u/" and "/home/u" compare equal.
    const std::string homePath = home.empty() ? std::string() : standardized(home);
    // Worked through for "/home/u/src/app" with home "/home/u": "app" is taken and the path
    // becomes "/home/u/src", then "src" is taken and the path becomes "/home/u", which equals home
    // and ends the walk. The stop needs an exact match, so a folder outside home can yield names
    // above it; for example, "/home" gives "home".
    for (int step = 0; step < 3; ++step) {
        if (path.empty() || path == "/" || path == homePath) break;
        size_t slash = path.rfind('/');
        std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!last.empty()) names.push_back(last);
        // A relative path with no slash gives its own name and ends there.
        if (slash == std::string::npos) break;
        // Cutting at the leading slash leaves "/", which the next round treats as the end.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return names;
}

bool matches(std::string_view title, std::string_view name) {
    if (name.empty()) return false;
    std::string split(title);
    // Em dash separators are replaced first, so their surrounding spaces are gone before " - " is
    // searched; in "a — - b" no hyphen separator remains. Each separator becomes one NUL, and a
    // NUL already in the title splits it as well.
    for (std::string_view separator : {std::string_view(" \u2014 "), std::string_view(" - ")}) {
        // Searching on from at + 1 works because the single NUL is shorter than the separator it
        // replaced.
        for (size_t at = split.find(separator); at != std::string::npos; at = split.find(separator, at + 1)) {
            split.replace(at, separator.size(), 1, '\0');
        }
    }
    std::string_view rest(split);
    for (;;) {
        size_t nul = rest.find('\0');
        std::string_view piece = rest.substr(0, nul);
        // Empty pieces, such as those between two adjacent separators, never match; the others are
        // compared after trimming, and case matters.
        if (!piece.empty() && trimmed(piece) == name) return true;
        if (nul == std::string_view::npos) break;
        rest.remove_prefix(nul + 1);
    }
    // The whole title is checked only when no piece matched, as with title "a - b" and name "a -
    // b".
    return title == name;
}

std::optional<size_t> bestMatch(const std::vector<std::string>& titles, const std::string& folder,
                                const std::string& home) {
    // Candidate order is the outer loop, so the folder's own name in any title beats its parent's
    // name in an earlier title.
    for (const std::string& name : candidateNames(folder, home)) {
        for (size_t i = 0; i < titles.size(); ++i) {
            if (matches(titles[i], name)) return i;
        }
    }
    return std::nullopt;
}

}  // namespace EditorWindowTitle

}  // namespace harkwell
