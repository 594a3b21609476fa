/*
 * Helpers the desktop tests run on top of DesktopSession. They cover file and shell-text
 * utilities, a terminal opener, a dunstctl wrapper, a settings writer, and AppProcess, which runs
 * the app under the session. The terminal opener learns its window, tty and shell pid through
 * marker files in the session folder. AppProcess notes how long the app log was before the app
 * starts, so log() returns only what this run added, and it stops the app through the session.
 * Stopping it, or seeing it exit, clears the pid, so a later stop() or the destructor sends
 * nothing.
 */
#include "app/testing/DesktopPrograms.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/capture/FileIO.h"
#include "core/capture/HarkwellPaths.h"

namespace harkwell::testing {
std::string readTextFile(const std::string& path) {
    // Read with read(2), whose failures throw as typed errors: a /proc file of
    // a process that ends between the open and the read fails so (ESRCH),
    // and the tests' parent scans every process's stat file while other test
    // programs come and go.
    try {
        return readWholeFile(path);
    } catch (const FileSystemError&) {
        return {};
    }
}

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TerminalWindow openTerminal(DesktopSession& desktop, const std::string& title, const std::string& command,
                            const std::string& program, std::chrono::milliseconds deadline) {
    static int count = 0;
    // A per-process counter keeps each terminal's marker files apart, e.g.
    // <folder>/terminal-1.tty, then terminal-2.tty.
    const std::string tag = desktop.folder() + "/terminal-" + std::to_string(++count);
    std::string script = "tty > " + shellQuoted(tag + ".tty") + "; echo $$ > " + shellQuoted(tag + ".pid") + "; ";
    if (!command.empty()) script += command + "; ";
    // The .done file appears only after `command` has ended; exec sleep keeps the shell's pid and
    // the window alive until the session stops the group.
    script += "touch " + shellQuoted(tag + ".done") + "; exec sleep 600";

    TerminalWindow terminal;
    terminal.pid = desktop.start({program, "-T", title, "-e", "sh", "-c", script});
    // The spawn failed: the other fields keep their defaults, so ok() is false.
    if (terminal.pid <= 0) return terminal;
    std::vector<unsigned long> windows;
    DesktopSession::waitUntil([&] {
        windows = desktop.windowsNamed("^" + title + "$");
        // Both must hold: the window is listed and the shell has got past `command`.
        return !windows.empty() && std::filesystem::exists(tag + ".done");
    }, deadline);
    if (!windows.empty()) terminal.window = windows.front();
    terminal.tty = withoutLineEnd(readTextFile(tag + ".tty"));
    // tty prints /dev/pts/3, and ok() expects pts/3.
    if (terminal.tty.starts_with("/dev/")) terminal.tty = terminal.tty.substr(5);
    // atoi gives 0 for an empty or unreadable file, which ok() rejects.
    terminal.shell = std::atoi(readTextFile(tag + ".pid").c_str());
    return terminal;
}

std::string dunstctl(const DesktopSession& desktop, std::vector<std::string> args) {
    args.insert(args.begin(), "dunstctl");
    return withoutLineEnd(desktop.run(args).output);
}

void writeAppSettings(const DesktopSession& desktop, const std::string& keys) {
    const std::string folder = desktop.home() + "/.config/Harkwell";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Harkwell.conf") << "[General]\n" << keys;
}

AppProcess::AppProcess(DesktopSession& desktop, const std::string& program,
                       const std::map<std::string, std::string>& extraEnv, const std::vector<std::string>& arguments)
    : desktop_(desktop) {
    // The app finds its data folder through HOME, as the hook and harkwellctl do.
    const HarkwellPaths paths(desktop.home() + "/.local/share/Harkwell");
    dataFolder_ = paths.home;
    logFile_ = paths.appLogFile();
    // Where this run's lines will begin; 0 when there is no log yet.
    logStart_ = readTextFile(logFile_).size();
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = desktop_.start(argv, extraEnv);
}

AppProcess::~AppProcess() { stop(); }

std::string AppProcess::log() const {
    // Example: 120 bytes before the start and 200 now gives the last 80.
    std::string text = readTextFile(logFile_);
    // A shorter file was started afresh: all of it is this run's.
    return text.size() >= logStart_ ? text.substr(logStart_) : text;
}

bool AppProcess::waitForLog(const std::string& text, std::chrono::milliseconds deadline) const {
    return DesktopSession::waitUntil([&] { return log().find(text) != std::string::npos; }, deadline);
}

int AppProcess::stop(std::chrono::milliseconds grace) {
    // Never started, or already stopped: nothing to signal.
    if (pid_ <= 0) return -1;
    const int status = desktop_.stop(pid_, grace);
    // Cleared so the destructor's stop() returns -1 without signalling again.
    pid_ = -1;
    return status;
}

int AppProcess::waitForExit(std::chrono::milliseconds deadline) {
    const int status = desktop_.waitForExit(pid_, deadline);
    // Only an ended run clears the pid; while it still runs, the destructor still stops it.
    if (status != -1) pid_ = -1;
    return status;
}

}  // namespace harkwell::testing
