#include "app/shell/HarkwellApp.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

#include <algorithm>

#include "app/shell/Appearance.h"
#include "app/shell/DesktopServices.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/QmlTypes.h"
#include "app/style/Style.h"

namespace harkwell {

HarkwellApp::HarkwellApp(HarkwellAppOptions options)
    : islandScreens_(std::move(options.screens)), islandTimers_(std::move(options.timers)) {
    // The app lives in the tray: closing the main window only hides it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harkwell.Harkwell"));
    registerQmlTypes();
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(style::brandIconImage(side)));
    QGuiApplication::setWindowIcon(icon);
    appearance_ = std::make_unique<Appearance>();
    engine_ = std::make_unique<QQmlApplicationEngine>();

    options.model.services = std::make_unique<DesktopServices>(*this);
    model_ = std::make_unique<AppModel>(std::move(options.model));
    engine_->rootContext()->setContextProperty(QStringLiteral("app"), model_.get());
    engine_->rootContext()->setContextProperty(QStringLiteral("appearance"), appearance_.get());

    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/main/MainWindow.qml")));
    mainWindow_ = qobject_cast<QQuickWindow*>(component.create());
    if (mainWindow_) {
        mainWindow_->setParent(nullptr);
        model_->setOpenMainWindow([this] { openMainWindow(); });
    } else {
        model_->appendLog("app: main window could not be built: " +
                          component.errorString().simplified().toStdString());
    }

    menuBar_ = std::make_unique<MenuBarItem>(*model_, *engine_, std::move(options.trayIcon));

    if (options.openMainWindowAtLaunch) openMainWindow();
}

HarkwellApp::~HarkwellApp() {
    // Views first: none may outlive the model it binds to.
    island_.reset();
    menuBar_.reset();
    delete mainWindow_.data();
    engine_.reset();
    model_.reset();
}

QQmlEngine& HarkwellApp::engine() { return *engine_; }

void HarkwellApp::openMainWindow() {
    if (!mainWindow_) return;
    if (mainWindow_->visibility() == QWindow::Minimized) mainWindow_->showNormal();
    else mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->requestActivate();
}

void HarkwellApp::setIslandShown(bool shown) {
    if (!island_) {
        if (!shown) return;
        const auto& arguments = model_->arguments();
        const bool pinnedOpen = std::find(arguments.begin(), arguments.end(), "--dev-island-open") != arguments.end();
        island_ = std::make_unique<IslandController>(*model_, *engine_, pinnedOpen, std::move(islandScreens_),
                                                     islandTimers_);
    }
    island_->setShown(shown);
}

}  // namespace harkwell
