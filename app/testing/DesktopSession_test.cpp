// The test desktop itself: every part comes up on a private display and bus,
// and a window manager makes a new window the active one.
#include "app/testing/DesktopSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace harkwell::testing {
namespace {

TEST(DesktopSession, EveryPartComesUpAndStopsWithTheSession) {
    QTemporaryDir folder;
    pid_t terminal = -1;
    std::string display;
    {
        DesktopSession desktop(folder.path().toStdString(),
                               {.windowManager = true, .notificationDaemon = true, .trayHost = true});
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        display = desktop.display();
        EXPECT_EQ(display.rfind(":", 0), 0u);
        EXPECT_TRUE(desktop.busNameHasOwner("org.freedesktop.Notifications"));
        // The private bus activates nothing.
        EXPECT_FALSE(desktop.busNameHasOwner("org.freedesktop.FileManager1"));

        terminal = desktop.start({"xterm", "-T", "harkwell-desktop-check", "-e", "sleep", "30"});
        ASSERT_GT(terminal, 0);
        std::vector<unsigned long> windows;
        ASSERT_TRUE(DesktopSession::waitUntil([&] {
            windows = desktop.windowsNamed("^harkwell-desktop-check$");
            return !windows.empty() && desktop.activeWindow() == windows.front();
        })) << "active window " << desktop.activeWindow();
        EXPECT_NE(desktop.windowProperty(windows.front(), "_NET_WM_PID").find(std::to_string(terminal)),
                  std::string::npos);
    }
    // Nothing of the session outlives it.
    EXPECT_NE(::kill(terminal, 0), 0);
}

}  // namespace
}  // namespace harkwell::testing
