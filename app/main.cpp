// The Harkwell app: the tray item, the Island and the main window over the one
// app model. Closing the main window keeps the app running in the tray.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "app/platform/DBusNotificationServer.h"
#include "app/platform/DesktopActions.h"
#include "app/platform/SessionBus.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/X11GlobalHotKey.h"
#include "app/platform/X11JumpPlatform.h"
#include "app/shell/HarkwellApp.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    char byte = 1;
    // Only async-signal-safe work here; the event loop quits in its own time.
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Asked at once, so the answer is in by the time anything needs the bus.
    harkwell::SessionBusProbe busProbe;

    // One app per data folder, decided before the store opens: a second
    // launch hands over to the running copy and leaves; a copy that cannot
    // take the lock says why and leaves with status 1.
    harkwell::SingleInstance instance(harkwell::HarkwellPaths::standard());
    if (auto status = instance.exitStatusForSecondLaunch()) return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Harkwell");
    QApplication::setOrganizationName("Harkwell");

    // SIGTERM and SIGINT (logout, kill, Ctrl+C) quit through the event loop,
    // so the model stops its database worker cleanly.
    std::unique_ptr<QSocketNotifier> terminate;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        terminate = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(terminate.get(), &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        struct sigaction action {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    // Before anything in the process uses QtDBus: a bus that does not
    // answer must hold neither the launch nor the quit.
    harkwell::SessionBus bus(std::move(busProbe));

    int status = 0;
    {
        harkwell::HarkwellAppOptions options;
        // Held for the whole run, and taken again when its folder goes.
        options.model.instance = &instance;
        // Desktop notifications go through the session bus; without one there
        // is no notification service, which the app then says.
        options.model.notifier =
            std::make_unique<harkwell::NotificationService>(harkwell::DBusNotificationServer::onSessionBus(bus));
        options.model.jumpPlatform = harkwell::makeDesktopJumpPlatform();
        options.model.hotKey = harkwell::makeGlobalHotKey();
        options.model.desktopActions = harkwell::makeDesktopActions();
        harkwell::HarkwellApp harkwell(std::move(options));
        status = QApplication::exec();
    }
    if (bus.connectStuck()) {
        // QtDBus's own exit would join a connect that never returns.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
