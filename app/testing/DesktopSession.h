#pragma once
// A private desktop for tests: an X server (Xvfb) and, on request, an EWMH
// window manager (openbox), a private session bus without service files, a
// notification daemon on it (dunst) and a tray host (trayer). Everything runs
// with the test's own folder as HOME and is stopped when the session ends, so
// no test touches the user's display, bus or home.
//
// An in-process Qt test calls exportToProcess() before it builds its
// QApplication; programs started with start()/run() get the same environment.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace harkwell::testing {

struct DesktopOptions {
    int width = 1280;
    int height = 800;
    bool windowManager = false;       // openbox
    bool sessionBus = false;          // a private dbus-daemon, nothing activatable
    bool notificationDaemon = false;  // dunst on that bus (implies sessionBus)
    bool trayHost = false;            // trayer on the top edge
};

class DesktopSession {
public:
    // `folder` is the test's temporary folder; logs and HOME live under it.
    DesktopSession(std::string folder, DesktopOptions options = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Everything asked for came up; otherwise error() says what did not.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    const std::string& display() const { return display_; }        // ":N"
    const std::string& busAddress() const { return busAddress_; }  // empty without a bus
    const std::string& home() const { return home_; }
    // The session's own folder (logs, HOME and the helpers' scratch files).
    const std::string& folder() const { return folder_; }

    // DISPLAY, DBUS_SESSION_BUS_ADDRESS, HOME, XDG_* and PATH for child programs.
    std::map<std::string, std::string> environment() const;
    // Puts the same variables into this process's environment.
    void exportToProcess() const;

    struct Result {
        int status = -1;  // exit code; -1 when it could not run or timed out
        std::string output;  // standard output and standard error
    };
    // Runs a program (searched on PATH) to its end with the session's environment.
    Result run(const std::vector<std::string>& argv,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Starts a long-running program in its own process group; it is stopped
    // (SIGTERM, then SIGKILL) by stop() or when the session ends. Output goes
    // to <folder>/<name>.log. Returns the pid, or -1.
    pid_t start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv = {});
    // SIGTERM to the program's group, SIGKILL after `grace`; always reaped.
    // Returns the exit status (or 128 + signal), -1 when unknown.
    int stop(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(2));
    // Whether `pid` is still running (reaps it when it ended).
    bool running(pid_t pid);
    // Waits up to `deadline` for `pid` to end by itself (nothing is sent to
    // it) and returns its exit status (or 128 + signal); -1 while it runs.
    int waitForExit(pid_t pid, std::chrono::milliseconds deadline);

    // Polls `check` every 20 ms until it holds or `deadline` passes.
    static bool waitUntil(const std::function<bool()>& check,
                          std::chrono::milliseconds deadline = std::chrono::seconds(10));

    // Small readers over xprop/xdotool/dbus-send.
    bool busNameHasOwner(const std::string& name) const;
    unsigned long activeWindow() const;                               // _NET_ACTIVE_WINDOW, 0 = none
    // xdotool search --name, with `onlyVisible` --onlyvisible (mapped windows only).
    std::vector<unsigned long> windowsNamed(const std::string& regex, bool onlyVisible = false) const;
    std::string windowProperty(unsigned long window, const std::string& property) const;  // xprop -id
    // Root window as a PNG (ImageMagick's import).
    bool screenshot(const std::string& path) const;
    // A positive signal that the window manager has handled what the server
    // sent it before this call (a click, a key, a request) and what that
    // handling set off in turn (the focus change of a click): it answers a
    // frame-extents request for a fresh window only after those. Twice, since
    // the focus events of a click come back to it a round trip later.
    bool windowManagerCaughtUp(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

private:
    bool startServer();
    bool startWindowManager();
    bool startBus();
    bool startNotificationDaemon();
    bool startTrayHost();
    // Starts `argv` and waits until `ready` holds; otherwise error() says it
    // did not `readiness` ("come up"), with its log.
    bool startUntil(const std::vector<std::string>& argv, const std::string& readiness,
                    const std::function<bool()>& ready);
    std::vector<std::string> envList(const std::map<std::string, std::string>& extra) const;

    std::string folder_;
    std::string home_;
    DesktopOptions options_;
    std::string error_;
    std::string display_;
    std::string busAddress_;
    std::vector<pid_t> children_;  // in start order; stopped in reverse
};

}  // namespace harkwell::testing
