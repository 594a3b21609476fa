#pragma once
// What bringing a terminal forward needs of the desktop: the apps that own
// windows, their window titles, raising and activating them, opening a
// folder in an editor, and (where the desktop has it) scripting terminal
// apps. The jumper's logic runs only against this interface; the app
// supplies the X11 implementation and tests a fake.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/terminal/EditorBridge.h"
#include "core/terminal/TerminalApp.h"
#include "core/terminal/TerminalHost.h"

namespace harkwell {

// A process that owns top-level windows: what the desktop counts as an app.
struct RunningApp {
    int32_t pid = 0;
    std::optional<std::string> name;      // the app's name for messages
    std::optional<TerminalApp> terminal;  // a terminal app whose tabs can be scripted
    std::optional<EditorApp> editor;      // one of the VS Code-family editors
    std::vector<uint64_t> windows;        // the platform's handles, front-most first

    bool operator==(const RunningApp&) const = default;
};

// The failure of one script run: the scripting component's error number (0
// when it gave none) and its brief message, when it gave one.
struct ScriptError {
    int32_t code = 0;
    std::optional<std::string> briefMessage;

    bool operator==(const ScriptError&) const = default;
};

struct ScriptRun {
    std::optional<ScriptError> error;
    std::optional<std::string> answer;  // the script's text result, when it ran

    bool operator==(const ScriptRun&) const = default;
};

// Everything runs on the main thread except automationPermission(), which
// may wait for the user, and confirmActive(), which waits for the window
// manager: both are always called from a background thread.
class JumpPlatform {
public:
    virtual ~JumpPlatform() = default;

    // Whether this display lets Harkwell bring other apps' windows forward
    // at all (false on Wayland, offscreen, or without an EWMH window manager).
    virtual bool canActivate() = 0;
    // The app whose process is `process`, or nothing when it owns no window.
    virtual std::optional<RunningApp> application(const TerminalHost::Process& process) = 0;
    // Whether the terminal app runs and can be scripted.
    virtual bool isRunning(TerminalApp app) = 0;
    // 0 when scripting `app` is allowed, -1743 when the user refused, other codes otherwise.
    virtual int32_t automationPermission(TerminalApp app) = 0;
    virtual ScriptRun runScript(TerminalApp app, const std::string& source) = 0;
    // Titles of the app's windows, in the order of `app.windows`.
    virtual std::vector<std::string> windowTitles(const RunningApp& app) = 0;
    // Asks the desktop to raise the window at `index` of `app.windows`; false
    // when the request could not be made. A window manager may still ignore
    // it: only confirmActive() tells.
    virtual bool raiseWindow(const RunningApp& app, size_t index) = 0;
    // Asks the desktop to bring the app forward; a window raised just before stays in front.
    virtual void activate(const RunningApp& app, std::optional<size_t> raisedWindow) = 0;
    // Waits briefly (a fraction of a second at most) until the desktop shows
    // the window at `index` of `app.windows` as the active one, or without an
    // index any of the app's windows; false when it did not. Called off the
    // main thread, after raiseWindow() or activate().
    virtual bool confirmActive(const RunningApp& app, std::optional<size_t> index) = 0;
    // Opens `path` (absolute, existing) with the editor, which brings the
    // window holding it forward; without a path, brings the editor forward.
    virtual void openInEditor(const RunningApp& editor, const std::optional<std::string>& path) = 0;
};

}  // namespace harkwell
