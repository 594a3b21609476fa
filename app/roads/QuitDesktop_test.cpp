// Quitting as a person does it, from every place that offers it: the window's
// menu, Ctrl+Q, the tray panel's button and the tray icon's context menu each
// end the app's event loop with status 0, the status main() returns, and the
// built program ends that way too. A quit or a logout (SIGTERM) leaves work
// that waits on the outside world to end on its own: a hook program that
// hangs, an agent that never answers its version probe.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "app/model/IntegrationTestSupport.h"
#include "app/model/Integrations.h"
#include "app/roads/WindowDesktopSupport.h"
#include "app/shell/MenuBarItem.h"
#include "app/testing/DesktopPrograms.h"

namespace harkwell {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const std::string appProgram = HARKWELL_BINARY_DIR "/app/harkwell";

// Runs the app's event loop as main() does until something quits it, and
// returns the status it ends with; -1 when nothing quit it.
int runUntilQuit() {
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(30s);
    return QApplication::exec();
}

// A program that notes its pid in `pidFile` and then sleeps far longer than
// any test runs: an outside program that hangs.
void writeHangingProgram(const QString& path, const QString& pidFile) {
    writeProgram(path.toStdString(), "echo $$ > '" + pidFile.toStdString() + "'\nexec sleep 600");
}

// The pid the hanging program noted once it runs; 0 when it never did.
pid_t hangingProgramPid(const QString& pidFile) {
    pid_t pid = 0;
    DesktopSession::waitUntil(
        [&] {
            QFile file(pidFile);
            if (!file.open(QIODevice::ReadOnly)) return false;
            pid = file.readAll().trimmed().toInt();
            return pid > 0;
        },
        30s);
    return pid;
}

bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class QuitDesktopTest : public ::testing::Test, protected WindowFixture {};

TEST_F(QuitDesktopTest, EveryPlaceThatOffersQuitEndsTheAppWithStatusZero) {
    struct Place {
        const char* name;
        bool trayIcon;
        std::function<void()> quit;
    };
    const std::vector<Place> places{
        {"the window's menu", false, [this] { chooseMenuItem("Harkwell", "Quit Harkwell"); }},
        {"Ctrl+Q", false, [this] { key("ctrl+q"); }},
        {"the tray panel", true,
         [this] {
             clickTrayIcon(1);
             QQuickWindow* panel = shownPanel();
             ASSERT_TRUE(panel) << "the panel did not open";
             QQuickItem* quit = textItem(panel->contentItem(), "Quit Harkwell");
             ASSERT_TRUE(quit);
             click(quit);
         }},
        {"the tray icon's menu", true,
         [this] {
             QMenu& menu = app->menuBar().menu();
             clickTrayIcon(3);
             ASSERT_TRUE(waitFor([&] { return menu.isVisible(); })) << "the menu did not open";
             QAction* quit = nullptr;
             for (QAction* action : menu.actions())
                 if (action->text() == "Quit Harkwell") quit = action;
             ASSERT_TRUE(quit);
             clickAt(menu.mapToGlobal(menu.actionGeometry(quit).center()));
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        app.reset();
        // The icon of the app before has left the tray.
        ASSERT_TRUE(waitFor([] { return trayIconWindow() == 0; }));
        if (place.trayIcon) ASSERT_NO_FATAL_FAILURE(startWithTrayIcon());
        else ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(place.quit());
        EXPECT_EQ(runUntilQuit(), 0) << "nothing quit the app";
    }
}

TEST_F(QuitDesktopTest, QuittingLeavesAHangingHookProgramRunning) {
    start({}, "welcomeSeen=true\n", [](HarkwellAppOptions& o) { o.model.testEventTimeout = 10min; });
    const QString pidFile = QString::fromStdString(windowDesktop().folder()) + "/hanging-hook.pid";
    QFile::remove(pidFile);
    writeHangingProgram(QString::fromStdString(paths.installedHelper()), pidFile);
    app->model().integrations().sendTestEvent(Provider::claudeCode);
    const pid_t hook = hangingProgramPid(pidFile);
    ASSERT_GT(hook, 0) << "the test event never ran the hook program";

    key("ctrl+q");
    EXPECT_EQ(runUntilQuit(), 0);
    // What main() does next: the app goes, then QApplication, which waits
    // for every task on Qt's global pool.
    app.reset();
    EXPECT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }))
        << "the end of the app waits for the hook program";
    EXPECT_TRUE(alive(hook));
    ::kill(hook, SIGKILL);
}

// The built program, quit from the keyboard.
TEST(QuitProgram, CtrlQEndsTheProgramWithStatusZero) {
    DesktopSession& desktop = windowDesktop();
    AppProcess app(desktop, appProgram, {{"QT_QUICK_BACKEND", "software"}});
    ASSERT_GT(app.pid(), 0);
    std::string window;
    ASSERT_TRUE(DesktopSession::waitUntil([&] {
        const auto found = desktop.windowsNamed("^Harkwell$", true);
        window = found.empty() ? "" : std::to_string(found.front());
        return !window.empty();
    }, 30s)) << app.log();
    // Until the window takes the key: it may still be settling in.
    int status = -1;
    DesktopSession::waitUntil([&] {
        desktop.run({"xdotool", "windowactivate", "--sync", window});
        desktop.run({"xdotool", "key", "--clearmodifiers", "ctrl+q"});
        status = app.waitForExit(3s);
        return status != -1;
    }, 30s);
    EXPECT_EQ(status, 0) << app.log();
}

// A logout while an agent's version probe hangs: the built program ends on
// SIGTERM and leaves the probe behind instead of waiting for it.
TEST(QuitProgram, ALogoutLeavesAHangingVersionProbeRunning) {
    DesktopSession& desktop = windowDesktop();
    QTemporaryDir bin(QString::fromStdString(desktop.folder()) + "/agent-XXXXXX");
    const QString pidFile = bin.filePath("claude.pid");
    writeHangingProgram(bin.filePath("claude"), pidFile);
    const std::string path = bin.path().toStdString() + ":" + desktop.environment().at("PATH");
    AppProcess app(desktop, appProgram, {{"QT_QUICK_BACKEND", "software"}, {"PATH", path}});
    ASSERT_GT(app.pid(), 0);
    const pid_t probe = hangingProgramPid(pidFile);
    ASSERT_GT(probe, 0) << "detection never asked claude for its version\n" << app.log();

    EXPECT_EQ(app.stop(30s), 0);
    EXPECT_TRUE(alive(probe)) << "the app ended only after the probe was given up";
    ::kill(probe, SIGKILL);
}

}  // namespace
}  // namespace harkwell
