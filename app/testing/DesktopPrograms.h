#pragma once
// What the desktop tests run on their private desktop besides the desktop
// itself: terminal windows whose shell does something first, the built
// Harkwell app as a process, and the notification daemon's control program.
// Plain C++ over DesktopSession; the tests assert on what these return.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/testing/DesktopSession.h"

namespace harkwell::testing {

// The whole file, empty when it can't be read.
std::string readTextFile(const std::string& path);
// `text` without the line end (and blanks) a program's output closes with.
std::string withoutLineEnd(std::string text);
// `text` in single quotes for sh.
std::string shellQuoted(const std::string& text);

struct TerminalWindow {
    pid_t pid = -1;
    unsigned long window = 0;  // the client window _NET_CLIENT_LIST lists
    std::string tty;           // pts/N of its shell
    int shell = 0;             // the shell's pid

    bool ok() const { return pid > 0 && window != 0 && tty.starts_with("pts/") && shell > 0; }
};

// Opens an xterm (or `program`, an xterm under another name) titled `title`
// whose shell notes its terminal and pid, runs `command` (sh text, may be
// empty) and then waits. Returns once the window is listed and `command` has
// finished, or after `deadline` with ok() false.
TerminalWindow openTerminal(DesktopSession& desktop, const std::string& title, const std::string& command = {},
                            const std::string& program = "xterm",
                            std::chrono::milliseconds deadline = std::chrono::seconds(20));

// `dunstctl <args>` on the desktop's bus; its output without the line end.
std::string dunstctl(const DesktopSession& desktop, std::vector<std::string> args);

// The app's settings file in the desktop's home: `keys` are "key=value" lines
// of its [General] group.
void writeAppSettings(const DesktopSession& desktop, const std::string& keys);

// The built `harkwell` running on the desktop with the desktop's home as its
// own, so its data folder, settings and log are the test's, started with
// `arguments` (launch switches). Stopped (SIGTERM, as at logout) when this
// object goes.
class AppProcess {
public:
    AppProcess(DesktopSession& desktop, const std::string& program,
               const std::map<std::string, std::string>& extraEnv = {},
               const std::vector<std::string>& arguments = {});
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // What this run wrote to logs/app.log (earlier runs' lines left out).
    std::string log() const;
    // Polls the log until it holds `text`.
    bool waitForLog(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(30)) const;
    // Stops the app and returns its exit status (see DesktopSession::stop).
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    // The exit status once the app has ended by itself within `deadline`
    // (nothing is sent to it); -1 while it still runs.
    int waitForExit(std::chrono::milliseconds deadline);

private:
    DesktopSession& desktop_;
    std::string dataFolder_;
    std::string logFile_;
    size_t logStart_ = 0;
    pid_t pid_ = -1;
};

}  // namespace harkwell::testing
