#include "app/shell/HarkwellApp.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <utility>

#include "app/qml/types/AppSingleton.h"
#include "app/qml/types/Appearance.h"
#include "app/qml/types/QmlFiles.h"
#include "app/shell/DesktopServices.h"
#include "app/shell/MenuBarItem.h"
#include "app/style/Style.h"

// The app's QML module is linked in statically; every program that builds the
// app (and every test that does) takes its types from here.
Q_IMPORT_QML_PLUGIN(HarkwellPlugin)

namespace harkwell {

void chooseControlsStyle() {
    static bool chosen = false;
    if (std::exchange(chosen, true)) return;
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

HarkwellApp::HarkwellApp(HarkwellAppOptions options)
    : islandScreens_(std::move(options.screens)), islandTimers_(std::move(options.timers)) {
    // The app lives in the tray: closing the main window only hides it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harkwell.Harkwell"));
    chooseControlsStyle();
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(style::brandIconImage(side)));
    QGuiApplication::setWindowIcon(icon);
    appearance_ = std::make_unique<Appearance>(QGuiApplication::palette());
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // Qt.quit() (the window's menu, Ctrl+Q, the tray panel) only signals
    // the engine; nothing else hands it on to the application.
    connect(engine_.get(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);

    options.model.services = std::make_unique<DesktopServices>(*this);
    model_ = std::make_unique<AppModel>(std::move(options.model));
    QmlFiles::addImportPath(*engine_);
    AppSingleton::bind(*engine_, *model_);
    Appearance::bind(*engine_, *appearance_);

    QQmlComponent component(engine_.get(), QmlFiles::mainWindow());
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
