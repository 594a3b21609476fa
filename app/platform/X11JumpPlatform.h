#pragma once
// The terminal jump's desktop on Linux. An "app" is a process owning a
// top-level window that the window manager lists; the jump activates one of
// its windows through EWMH. Editors are recognised by executable name and
// opened by running their own executable with the folder's absolute path,
// never through a shell. Terminal apps cannot be scripted here, so no tab is
// ever selected inside a terminal window.
//
// Offscreen, on Wayland or without an EWMH window manager nothing can be
// activated, and canActivate() says so. With one, a request to activate is
// only a request: the window manager may refuse the window focus, so
// confirmActive() watches _NET_ACTIVE_WINDOW for a moment.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/EwmhWindows.h"
#include "core/terminal/platform/JumpPlatform.h"

namespace harkwell {

class X11JumpPlatform final : public JumpPlatform {
public:
    // Starts `program` with `arguments` without waiting for it; false when it could not start.
    using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

    // `searchPath`: the folders an editor's executable is looked for in
    // (only absolute ones count).
    X11JumpPlatform(X11Connection x11, std::vector<std::string> searchPath, Launcher launcher = startDetached);

    // How long a window manager gets to make a window active: it does so at
    // once when it honours the request, so this bounds only the wait for a
    // refusal, which then sends the user to Harkwell's own window.
    static constexpr std::chrono::milliseconds confirmDeadline{500};

    bool canActivate() override;
    std::optional<RunningApp> application(const TerminalHost::Process& process) override;
    bool isRunning(TerminalApp app) override;
    int32_t automationPermission(TerminalApp app) override;
    ScriptRun runScript(TerminalApp app, const std::string& source) override;
    std::vector<std::string> windowTitles(const RunningApp& app) override;
    bool raiseWindow(const RunningApp& app, size_t index) override;
    void activate(const RunningApp& app, std::optional<size_t> raisedWindow) override;
    bool confirmActive(const RunningApp& app, std::optional<size_t> index) override;
    void openInEditor(const RunningApp& editor, const std::optional<std::string>& path) override;

    // A detached child with no shell, its output discarded.
    static bool startDetached(const std::string& program, const std::vector<std::string>& arguments);

private:
    EwmhWindows windows_;
    std::vector<std::string> searchPath_;
    Launcher launcher_;
};

// The platform for this process: Qt's X11 connection (when there is one) and $PATH.
std::shared_ptr<JumpPlatform> makeDesktopJumpPlatform();

}  // namespace harkwell
