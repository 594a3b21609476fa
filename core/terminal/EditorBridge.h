#pragma once
// The VS Code-family editors and the file exchange with Harkwell's editor
// extension: the extension writes one record per open window into the data
// folder's "editors" folder, and shows the terminal of the shell named in a
// request file that Harkwell writes into "editors/requests". Also the matching
// of a project folder against window titles, used when only the window can
// be raised.
//
// Nothing here holds state; every function may run on any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/Date.h"

namespace harkwell {

struct EditorApp {
    std::string name;              // for the user: "VS Code"
    std::string bundleIdentifier;  // the macOS identity, kept for the table's sake
    std::string urlScheme;         // "vscode"
    std::string extensionsFolder;  // relative to the user's home folder
    // On Linux an editor is recognised by, and opened through, its executable.
    std::string executable;        // "code"

    // "<scheme>:extension/harkwell.harkwell": the extension's page in this editor.
    std::string extensionPageURL() const;
    // Whether <home>/<extensionsFolder> holds "harkwell.harkwell-<version>" (any case).
    bool hasExtension(const std::string& home) const;

    bool operator==(const EditorApp&) const = default;
};

// One window record written by the extension.
struct EditorWindow {
    int32_t hostPid = 0;  // the editor process owning the window
    std::optional<std::string> appName;
    std::optional<std::string> workspace;
    std::vector<std::string> folders;
    std::vector<int32_t> shellPids;  // shells of the window's integrated terminals

    // What to open to bring this very window forward: the workspace file,
    // else the only folder, else nothing.
    std::optional<std::string> openTarget() const;

    bool operator==(const EditorWindow&) const = default;
};

namespace EditorBridge {

inline constexpr std::string_view extensionID = "harkwell.harkwell";
// Request files older than this (seconds) are deleted by the next request.
inline constexpr double requestLifetime = 10.0;

// VS Code, VS Code Insiders, Cursor, Windsurf, VSCodium, in that order.
const std::vector<EditorApp>& editors();
const std::set<std::string>& bundleIdentifiers();
// The editor whose executable has this name. The kernel keeps only the first
// 15 bytes of a process name, so a name of exactly 15 bytes also matches a
// longer executable that begins with it.
const EditorApp* editorWithExecutable(std::string_view name);

// A process that exists (also one of another user); never 0 or 1.
bool processIsRunning(int32_t pid);

// One record from its JSON text; nothing when a required member is missing
// or of the wrong kind, or a number is outside the signed 32-bit range.
std::optional<EditorWindow> decodeWindow(std::string_view json);

// The readable records of "window-*.json" files in `folder`, in listing
// order, whose editor is still running. Dead editors' records stay on disk.
std::vector<EditorWindow> windows(const std::string& folder,
                                  const std::function<bool(int32_t)>& isRunning = processIsRunning);

struct Owner {
    EditorWindow window;
    int32_t shellPid = 0;

    bool operator==(const Owner&) const = default;
};
// The first window (and within it the first shell) holding one of `pids`.
std::optional<Owner> owner(const std::vector<int32_t>& pids, const std::vector<EditorWindow>& windows);

// Writes {"shellPid":N} atomically to <UUID>.json in `requestsFolder`
// (created 0700 when missing), after removing expired requests. Throws
// FileSystemError when the folder or file cannot be written.
void requestTerminal(int32_t shellPid, const std::string& requestsFolder, Date now);
// Deletes ".json" entries last modified more than `requestLifetime` before
// `now`; other entries are never touched. Never fails.
void removeExpiredRequests(const std::string& requestsFolder, Date now);

// The editor's executable in the first absolute folder of `searchPath` that
// holds it as an executable file.
std::optional<std::string> findExecutable(const EditorApp& editor, const std::vector<std::string>& searchPath);

}  // namespace EditorBridge

namespace EditorWindowTitle {

// Up to three folder names to look for in titles: the folder's own, its
// parent's, its grandparent's; never the home folder or anything above it.
std::vector<std::string> candidateNames(const std::string& folder, const std::string& home);
// True when a piece of the title between " — " or " - " separators (trimmed
// of spaces and tabs), or else the whole title, is exactly `name`.
bool matches(std::string_view title, std::string_view name);
// The index of the title naming the folder best: candidate order first, then
// title order.
std::optional<size_t> bestMatch(const std::vector<std::string>& titles, const std::string& folder,
                                const std::string& home);

}  // namespace EditorWindowTitle

}  // namespace harkwell
