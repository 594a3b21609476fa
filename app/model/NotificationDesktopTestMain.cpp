// The notification desktop tests run against a private desktop of their own:
// an X server and a session bus with nothing on it. Each test starts the
// server it needs (dunst, the fake server, or none). The bus must be in the
// environment before Qt first connects to it, so the session starts here,
// before the QApplication.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "app/testing/DesktopSession.h"

namespace harkwell::testing {
DesktopSession* notificationDesktop = nullptr;
}

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<harkwell::testing::DesktopSession> desktop;
    if (!listing) {
        folder = std::make_unique<QTemporaryDir>();
        desktop = std::make_unique<harkwell::testing::DesktopSession>(folder->path().toStdString(),
                                                                      harkwell::testing::DesktopOptions{.sessionBus = true});
        if (!desktop->ok()) {
            std::fprintf(stderr, "test desktop: %s\n", desktop->error().c_str());
            return 1;
        }
        desktop->exportToProcess();
        harkwell::testing::notificationDesktop = desktop.get();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    harkwell::testing::notificationDesktop = nullptr;
    return status;
}
