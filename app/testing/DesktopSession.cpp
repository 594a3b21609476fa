/*
 * Runs a private X desktop for tests as child processes of the test. Xvfb starts first and writes
 * its display number into a pipe. After it come, as asked, openbox, a dbus-daemon that writes its
 * address the same way, dunst and trayer. Each later part waits until a check run through xprop,
 * xdotool or dbus-send shows it is ready. Every long-running child is spawned into its own process
 * group and kept in children_, so stop() can signal the whole group. Short helpers go through
 * run(), which reaps them within a timeout, and windowManagerCaughtUp talks to the server directly
 * over xcb.
 */
#include "app/testing/DesktopSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <xcb/xcb.h>

#include "app/testing/DesktopPrograms.h"

extern char** environ;

namespace harkwell::testing {
namespace {

using namespace std::chrono_literals;

struct Spawned {
    // Stays -1 when the pipe or the spawn failed.
    pid_t pid = -1;
    int readEnd = -1;  // the read end of the pipe handed to the child as fd 3, when asked for
};

// posix_spawnp with the given environment, in a new process group, standard
// input from /dev/null and output to `logPath`. With `passPipe` the child gets
// the write end of a fresh pipe as fd 3 (Xvfb's -displayfd, dbus-daemon's
// --print-address).
Spawned spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& logPath, bool passPipe) {
    Spawned result;
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the child; only the dup2 copy on fd 3 survives exec,
    // because dup2 does not carry the flag.
    if (passPipe && ::pipe2(fds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appended, so a program started twice under the same name adds to one log.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Standard error goes to the same log as standard output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (passPipe) posix_spawn_file_actions_adddup2(&actions, fds[1], 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // These three are reset to their default actions and the mask is emptied, so what the test
    // process ignores or blocks does not reach the child, and the SIGTERM from stop() takes
    // effect.
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group id 0 makes the child lead its own group (pgid = pid), so kill(-pid, ...) also reaches
    // what it starts, such as the sh and sleep under an xterm.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent drops its write end, so once the child exits without writing, readLine sees end
    // of file instead of waiting for its whole timeout.
    if (passPipe) ::close(fds[1]);
    if (rc != 0) {
        if (passPipe) ::close(fds[0]);
        return result;
    }
    result.pid = pid;
    result.readEnd = passPipe ? fds[0] : -1;
    return result;
}

// Reads one line from `fd` within `timeout` (the child writes it once it is ready).
std::string readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Data can arrive in pieces; keeps reading until a newline shows up.
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) break;
        pollfd p{fd, POLLIN, 0};
        // Stops on timeout or a poll error.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file or a read error: whatever came so far, even without a newline, is returned.
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    // Returns only the text before the first newline; empty when nothing came.
    if (auto end = line.find('\n'); end != std::string::npos) line.resize(end);
    return line;
}

int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    // Shell convention: killed by SIGTERM (15) gives 143.
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

enum class Reaped { exited, running, unknown };

// Polls until `pid` ends (its wait status in `raw`) or `timeout` passes;
// `unknown` when it is not our child.
Reaped reapWithin(pid_t pid, std::chrono::milliseconds timeout, int& raw) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // WNOHANG gives 0 while the child runs and -1 when it is not our child or was already
        // reaped.
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) return Reaped::exited;
        if (done < 0) return Reaped::unknown;
        if (std::chrono::steady_clock::now() >= deadline) return Reaped::running;
        // Polls every 5 ms; a zero timeout still checks once.
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace

DesktopSession::DesktopSession(std::string folder, DesktopOptions options)
    : folder_(std::move(folder)), home_(folder_ + "/desktop-home"), options_(options) {
    // dunst needs the session bus.
    if (options_.notificationDaemon) options_.sessionBus = true;
    ::mkdir(home_.c_str(), 0700);
    // mkdir errors (such as an existing folder) are ignored.
    for (const char* sub : {"/.config", "/.cache", "/.local", "/.local/share", "/runtime"})
        ::mkdir((home_ + sub).c_str(), 0700);
    // The server comes first, since environment() adds DISPLAY only once display_ is set; the bus
    // comes before dunst. The first failure sets error_ and skips the rest; children already
    // started stay in children_ for the destructor.
    if (!startServer()) return;
    if (options_.windowManager && !startWindowManager()) return;
    if (options_.sessionBus && !startBus()) return;
    if (options_.notificationDaemon && !startNotificationDaemon()) return;
    if (options_.trayHost && !startTrayHost()) return;
}

DesktopSession::~DesktopSession() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) stop(*it, 1s);
}

std::map<std::string, std::string> DesktopSession::environment() const {
    std::map<std::string, std::string> env;
    const char* path = std::getenv("PATH");
    // Fallback when the test process has no PATH.
    env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
    env["HOME"] = home_;
    env["XDG_CONFIG_HOME"] = home_ + "/.config";
    env["XDG_CACHE_HOME"] = home_ + "/.cache";
    env["XDG_DATA_HOME"] = home_ + "/.local/share";
    env["XDG_RUNTIME_DIR"] = home_ + "/runtime";
    env["LANG"] = "C.UTF-8";
    if (!display_.empty()) env["DISPLAY"] = display_;
    // Without a private bus, children see no bus at all rather than the user's.
    env["DBUS_SESSION_BUS_ADDRESS"] = busAddress_.empty() ? "unix:path=" + home_ + "/no-bus" : busAddress_;
    return env;
}

void DesktopSession::exportToProcess() const {
    for (const auto& [key, value] : environment()) {
        // The test process keeps its own PATH, HOME and LANG; the display, bus and XDG_* variables
        // are overwritten.
        if (key == "PATH" || key == "HOME" || key == "LANG") continue;
        ::setenv(key.c_str(), value.c_str(), 1);
    }
}

std::vector<std::string> DesktopSession::envList(const std::map<std::string, std::string>& extra) const {
    auto env = environment();
    // Extra entries override the session's for the same key, e.g. LANG=de_DE.UTF-8 replaces
    // C.UTF-8.
    for (const auto& [key, value] : extra) env[key] = value;
    std::vector<std::string> list;
    for (const auto& [key, value] : env) list.push_back(key + "=" + value);
    return list;
}

pid_t DesktopSession::start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extraEnv) {
    if (argv.empty()) return -1;
    // Log named after the basename: /usr/bin/xterm logs to xterm.log; with no slash, rfind gives
    // npos and npos + 1 is 0, so the whole name is used.
    std::string name = argv[0].substr(argv[0].rfind('/') + 1);
    Spawned child = spawn(argv, envList(extraEnv), folder_ + "/" + name + ".log", false);
    if (child.pid > 0) children_.push_back(child.pid);
    return child.pid;
}

int DesktopSession::stop(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return -1;
    // Dropped first, so the destructor will not stop this pid again.
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    int raw = 0;
    // Already ended: reaped here, no signal sent.
    if (::waitpid(pid, &raw, WNOHANG) == pid) return statusOf(raw);
    ::kill(-pid, SIGTERM);
    // SIGTERM went to the whole group; waits up to `grace` for the leader.
    switch (reapWithin(pid, grace, raw)) {
        // The leader ended; the SIGKILL that follows reaches group members still left.
        case Reaped::exited:
            ::kill(-pid, SIGKILL);  // stragglers of the group
            return statusOf(raw);
        // Not our child, e.g. already reaped by running() or waitForExit().
        case Reaped::unknown: return -1;
        case Reaped::running: break;
    }
    ::kill(-pid, SIGKILL);
    // Blocks until the killed leader is reaped.
    if (::waitpid(pid, &raw, 0) == pid) return statusOf(raw);
    return -1;
}

bool DesktopSession::running(pid_t pid) {
    int raw = 0;
    pid_t done = ::waitpid(pid, &raw, WNOHANG);
    // 0 from WNOHANG means still running; any other result means it was reaped here (its status is
    // dropped) or was never ours.
    if (done == 0) return true;
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    return false;
}

int DesktopSession::waitForExit(pid_t pid, std::chrono::milliseconds deadline) {
    int raw = 0;
    // A child that still runs stays in children_, so stop() or the destructor still handles it.
    if (pid <= 0 || reapWithin(pid, deadline, raw) != Reaped::exited) return -1;
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    return statusOf(raw);
}

DesktopSession::Result DesktopSession::run(const std::vector<std::string>& argv,
                                           std::chrono::milliseconds timeout) const {
    Result result;
    if (argv.empty()) return result;
    static int counter = 0;
    // The pid and a per-process counter make each output file name distinct, e.g. run-4711-3.out.
    std::string out = folder_ + "/run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".out";
    // Not added to children_: run() reaps the helper itself.
    Spawned child = spawn(argv, envList({}), out, false);
    if (child.pid <= 0) return result;
    int raw = 0;
    // On timeout the group is killed and reaped, status stays -1, and whatever output was written
    // is still returned.
    if (reapWithin(child.pid, timeout, raw) == Reaped::exited) {
        result.status = statusOf(raw);
    } else {
        ::kill(-child.pid, SIGKILL);
        ::waitpid(child.pid, &raw, 0);
    }
    // Read, then deleted.
    result.output = readTextFile(out);
    ::unlink(out.c_str());
    return result;
}

bool DesktopSession::waitUntil(const std::function<bool()>& check, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        // Checks before looking at the clock, so even a zero deadline runs `check` once.
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

bool DesktopSession::startServer() {
    // Width x height x depth, e.g. 1280x800x24.
    std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
    // -displayfd 3 lets Xvfb pick a free display and write its number to fd 3; -noreset keeps the
    // server from resetting when the last client disconnects.
    Spawned server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                           envList({}), folder_ + "/Xvfb.log", true);
    if (server.pid <= 0) {
        error_ = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    // Recorded before the wait, so a server that never answers is still stopped by the destructor.
    children_.push_back(server.pid);
    std::string number = readLine(server.readEnd, 15s);
    ::close(server.readEnd);
    if (number.empty()) {
        error_ = "Xvfb did not report a display: " + readTextFile(folder_ + "/Xvfb.log");
        return false;
    }
    // E.g. 99 becomes :99.
    display_ = ":" + number;
    return true;
}

bool DesktopSession::startWindowManager() {
    // The window manager is ready once it announces itself on the root window.
    return startUntil({"openbox", "--sm-disable"}, "come up", [this] {
        // xprop prints the property's "window id" only once the window manager has set it.
        return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") != std::string::npos;
    });
}

bool DesktopSession::startBus() {
    // No <servicedir>: nothing is activated on demand, so a test decides
    // which services exist.
    std::string config = folder_ + "/session-bus.conf";
    // The socket is created inside the test's folder; the policy lets any client own any name and
    // send anywhere.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
                          << folder_
                          << "</listen>\n  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                             "  </policy>\n</busconfig>\n";
    // --nofork keeps the pid the daemon's own; --print-address=3 writes the bus address to the
    // pipe.
    Spawned bus = spawn({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=3"}, envList({}),
                        folder_ + "/dbus-daemon.log", true);
    if (bus.pid <= 0) {
        error_ = "dbus-daemon could not be started";
        return false;
    }
    // Recorded before the wait, so a silent daemon is still stopped.
    children_.push_back(bus.pid);
    busAddress_ = readLine(bus.readEnd, 10s);
    ::close(bus.readEnd);
    if (busAddress_.empty()) {
        error_ = "dbus-daemon did not report its address: " + readTextFile(folder_ + "/dbus-daemon.log");
        return false;
    }
    return true;
}

bool DesktopSession::startNotificationDaemon() {
    // Ready once dunst owns the notification name on the private bus.
    return startUntil({"dunst"}, "take org.freedesktop.Notifications",
                      [this] { return busNameHasOwner("org.freedesktop.Notifications"); });
}

bool DesktopSession::startTrayHost() {
    // Ready once trayer's window named panel can be found.
    return startUntil({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                       "--SetDockType", "true", "--expand", "true"},
                      "show its panel", [this] { return !windowsNamed("^panel$").empty(); });
}

bool DesktopSession::startUntil(const std::vector<std::string>& argv, const std::string& readiness,
                                const std::function<bool()>& ready) {
    // start() records the pid, so a program that never gets ready is still stopped with the
    // session.
    if (start(argv) <= 0) {
        error_ = argv[0] + " could not be started";
        return false;
    }
    if (!waitUntil(ready)) {
        // The log path uses argv[0] as given, which matches start()'s log name for the bare
        // program names used here.
        error_ = argv[0] + " did not " + readiness + ": " + readTextFile(folder_ + "/" + argv[0] + ".log");
        return false;
    }
    return true;
}

bool DesktopSession::busNameHasOwner(const std::string& name) const {
    if (busAddress_.empty()) return false;
    Result r = run({"dbus-send", "--bus=" + busAddress_, "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    // Needs a clean exit and a reply of boolean true; an unreachable bus gives false.
    return r.status == 0 && r.output.find("boolean true") != std::string::npos;
}

unsigned long DesktopSession::activeWindow() const {
    Result r = run({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
    // xprop prints e.g. "window id # 0x400007"; 12 is the length of "window id # ".
    auto at = r.output.find("window id # ");
    if (r.status != 0 || at == std::string::npos) return 0;
    // Base 0 reads the 0x prefix: 0x400007 is 4194311.
    return std::strtoul(r.output.c_str() + at + 12, nullptr, 0);
}

std::vector<unsigned long> DesktopSession::windowsNamed(const std::string& regex, bool onlyVisible) const {
    std::vector<unsigned long> ids;
    std::vector<std::string> argv{"xdotool", "search"};
    if (onlyVisible) argv.push_back("--onlyvisible");
    argv.insert(argv.end(), {"--name", regex});
    Result r = run(argv);
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(line.c_str(), &end, 10);
        // xdotool prints one decimal id per line; lines that are not a number, or that parse as 0,
        // are skipped, so no match yields an empty list.
        if (end != line.c_str() && id != 0) ids.push_back(id);
    }
    return ids;
}

std::string DesktopSession::windowProperty(unsigned long window, const std::string& property) const {
    // Standard error is merged in, so a bad window id returns xprop's error text.
    return run({"xprop", "-id", std::to_string(window), property}).output;
}

bool DesktopSession::screenshot(const std::string& path) const {
    // A longer timeout than run()'s default of 10 s.
    return run({"import", "-window", "root", path}, 20s).status == 0;
}

bool DesktopSession::windowManagerCaughtUp(std::chrono::milliseconds deadline) const {
    xcb_connection_t* x = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure, and it must still be disconnected.
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return false;
    }
    auto atom = [&](const std::string& name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    };
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Without either atom there is nothing to ask, so the call returns false without a round.
    bool answered = request != XCB_NONE && extents != XCB_NONE;
    // A round that goes unanswered ends the loop; each round has its own `deadline`, so the call
    // can take up to twice it.
    for (int round = 0; round < 2 && answered; ++round) {
        // A fresh, never mapped window each round: its extents can only be the answer.
        const xcb_window_t window = xcb_generate_id(x);
        // A 1x1 window that is never mapped.
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = request;
        // Sent to the root with the substructure masks, which is where the window manager listens
        // for such requests; the data words stay zero.
        xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x);
        // Polls for _NET_FRAME_EXTENTS on the new window, asking for up to four CARDINALs (left,
        // right, top, bottom).
        answered = waitUntil([&] {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(x, xcb_get_property(x, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            // Type XCB_NONE means the property is not set yet.
            const bool set = reply && reply->type != XCB_NONE;
            std::free(reply);
            return set;
        }, deadline);
        xcb_destroy_window(x, window);
    }
    xcb_disconnect(x);
    return answered;
}

}  // namespace harkwell::testing
