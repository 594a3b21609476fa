/*
 * Implements the jump platform on an X11 desktop. A process is matched to the managed windows
 * whose pid equals its own. Windows are listed, raised and awaited through windows_, and an editor
 * opens a path by running its executable, found on searchPath_, through launcher_. Terminal
 * scripting has no counterpart here, so the terminal calls report nothing running and return a
 * scripting error.
 */
#include "app/platform/X11JumpPlatform.h"

#include <QProcess>
#include <QStringList>

#include "core/capture/ExecutableSearch.h"

namespace harkwell {

X11JumpPlatform::X11JumpPlatform(X11Connection x11, std::vector<std::string> searchPath, Launcher launcher)
    : windows_(x11), searchPath_(std::move(searchPath)), launcher_(std::move(launcher)) {}

bool X11JumpPlatform::canActivate() { return windows_.available(); }

// The app is identified by pid alone; windows are kept in the order windows_.clients() gives them.
std::optional<RunningApp> X11JumpPlatform::application(const TerminalHost::Process& process) {
    RunningApp app;
    app.pid = process.pid;
    for (const EwmhWindows::Client& client : windows_.clients()) {
        if (client.pid == process.pid) app.windows.push_back(client.window);
    }
    // A process with no managed window yields nothing, so jumping never targets a window-less
    // process.
    if (app.windows.empty()) return std::nullopt;
    // The name comes first from a known editor executable, then from the first window's class,
    // then from the process name. When all of these are empty, the name is left unset.
    if (const EditorApp* editor = EditorBridge::editorWithExecutable(process.name)) {
        app.editor = *editor;
        app.name = editor->name;
    } else if (std::string cls = windows_.applicationClass(static_cast<xcb_window_t>(app.windows.front()));
               !cls.empty()) {
        app.name = cls;
    } else if (!process.name.empty()) {
        app.name = process.name;
    }
    return app;
}

// No terminal app can be scripted on Linux: none counts as running, and the
// two calls below are never reached through the jumper.
bool X11JumpPlatform::isRunning(TerminalApp) { return false; }

int32_t X11JumpPlatform::automationPermission(TerminalApp) { return -600; }

ScriptRun X11JumpPlatform::runScript(TerminalApp, const std::string&) {
    return ScriptRun{ScriptError{0, "scripting is unavailable on this desktop"}, std::nullopt};
}

std::vector<std::string> X11JumpPlatform::windowTitles(const RunningApp& app) {
    std::vector<std::string> titles;
    // Titles stay in app.windows order, so an index picked among them is the one raiseWindow
    // takes.
    for (uint64_t window : app.windows) titles.push_back(windows_.title(static_cast<xcb_window_t>(window)));
    return titles;
}

bool X11JumpPlatform::raiseWindow(const RunningApp& app, size_t index) {
    // An index past the last window raises nothing and reports false.
    if (index >= app.windows.size()) return false;
    return windows_.activate(static_cast<xcb_window_t>(app.windows[index]));
}

void X11JumpPlatform::activate(const RunningApp& app, std::optional<size_t> raisedWindow) {
    // Activating a raised window already brought the app forward with it;
    // otherwise the app's front-most window comes forward.
    if (raisedWindow || app.windows.empty()) return;
    windows_.activate(static_cast<xcb_window_t>(app.windows.front()));
}

bool X11JumpPlatform::confirmActive(const RunningApp& app, std::optional<size_t> index) {
    std::vector<xcb_window_t> wanted;
    // With an index, only that window is awaited; without one, any of the app's windows will do.
    if (index) {
        if (*index < app.windows.size()) wanted.push_back(static_cast<xcb_window_t>(app.windows[*index]));
    } else {
        for (uint64_t window : app.windows) wanted.push_back(static_cast<xcb_window_t>(window));
    }
    return windows_.waitUntilActive(wanted, confirmDeadline);
}

void X11JumpPlatform::openInEditor(const RunningApp& editor, const std::optional<std::string>& path) {
    // Opening a path needs a known editor whose executable is on searchPath_. Without one, or when
    // the launch fails, the editor's front window is just brought forward.
    if (path && editor.editor) {
        if (auto executable = EditorBridge::findExecutable(*editor.editor, searchPath_)) {
            // The path is absolute, so the editor never reads it as an option.
            if (launcher_(*executable, {*path})) return;
        }
    }
    activate(editor, std::nullopt);
}

// All three standard streams go to the null device, so the detached child neither writes into the
// app's terminal nor waits on its input.
bool X11JumpPlatform::startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    process.setArguments(list);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// The search path is read from the environment once, when the platform is made; the launcher
// argument is left at its default.
std::shared_ptr<JumpPlatform> makeDesktopJumpPlatform() {
    return std::make_shared<X11JumpPlatform>(qtX11Connection(), ExecutableSearch::environmentSearchPath());
}

}  // namespace harkwell
