// The window desktop tests' own main(): the private desktop (Xvfb with
// openbox, a session bus with no notification server on it, and trayer as
// the tray host) comes up before the QApplication, so
// Qt runs on xcb against it, in a fixed locale and time zone.
//
// The tests run in a child process. A crash of the app under test ends that
// child without its clean-up, so the parent adopts the desktop's programs
// (it is their subreaper) and stops whatever is left once the child ends,
// and the child keeps every temporary folder inside one the parent removes.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/DesktopPrograms.h"
#include "app/testing/DesktopSession.h"

namespace harkwell::testing {
namespace {
DesktopSession* session = nullptr;
}
DesktopSession& windowDesktop() { return *session; }
}  // namespace harkwell::testing

namespace {

pid_t testsProcess = -1;

// Ending the tests (a time-out, Ctrl+C) ends them through the parent.
void forward(int signal) {
    if (testsProcess > 0) ::kill(testsProcess, signal);
}

int runTests(int argc, char** argv) {
    QTemporaryDir folder(QDir::tempPath() + "/desktop-XXXXXX");
    harkwell::testing::DesktopSession desktop(folder.path().toStdString(), {.windowManager = true, .sessionBus = true, .trayHost = true});
    if (!desktop.ok()) {
        std::fprintf(stderr, "test desktop: %s\n", desktop.error().c_str());
        return 1;
    }
    desktop.exportToProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("TZ", "UTC");
    ::tzset();
    qunsetenv("QT_QUICK_CONTROLS_STYLE");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    harkwell::testing::session = &desktop;
    return RUN_ALL_TESTS();
}

// The processes this one adopted or started that are still there.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its last ')'.
        const std::string stat = harkwell::testing::readTextFile("/proc/" + entry.toStdString() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        const QStringList fields = QString::fromStdString(stat.substr(close + 2)).split(' ');
        if (fields.size() > 1 && fields[1] == self) found.push_back(pid);
    }
    return found;
}

// Stops every remaining child's process group, SIGKILL after a grace period,
// and reaps them all.
void stopChildren() {
    for (int round = 0; round < 2; ++round) {
        const std::vector<pid_t> left = children();
        if (left.empty()) return;
        for (pid_t pid : left) {
            ::kill(-pid, round == 0 ? SIGTERM : SIGKILL);
            ::kill(pid, round == 0 ? SIGTERM : SIGKILL);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            if (children().empty()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no desktop.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    QTemporaryDir scratch(QDir::tempPath() + "/window_desktop_tests-XXXXXX");
    if (scratch.isValid()) qputenv("TMPDIR", scratch.path().toLocal8Bit());
    std::fflush(nullptr);
    const pid_t tests = ::fork();
    if (tests < 0) return runTests(argc, argv);
    if (tests == 0) return runTests(argc, argv);
    testsProcess = tests;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, forward);
    int status = 0;
    while (::waitpid(tests, &status, 0) < 0 && errno == EINTR) {
    }
    // Reaped: its pid may be another process's from now on.
    testsProcess = -1;
    stopChildren();
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "the tests ended on signal %d\n", WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
