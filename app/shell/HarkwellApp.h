#pragma once
// The app on the desktop: the one app model, the QML engine, the main window
// ("main"), the tray item with its panel, and the Island once it is switched
// on. Everything here lives on the main thread for the whole run; closing the
// main window only hides it.

#include <QObject>
#include <QPointer>

#include <memory>

#include "app/model/AppModel.h"
#include "app/platform/Screens.h"
#include "app/platform/TrayIcon.h"
#include "app/shell/IslandController.h"

class QQmlEngine;
#include <QQuickWindow>

namespace harkwell {

class Appearance;
class MenuBarItem;

// Fusion draws every control from the window's palette, which follows the
// appearance setting; chosen once per process, before any QML loads, unless
// QT_QUICK_CONTROLS_STYLE says otherwise. HarkwellApp calls it; so does a
// test that loads the module's QML on its own engine.
void chooseControlsStyle();

struct HarkwellAppOptions {
    // Paths, settings file, arguments, clock... of the model; its services
    // are always the desktop's own.
    AppModelOptions model;
    std::unique_ptr<TrayIcon> trayIcon;     // default: the desktop's system tray
    std::unique_ptr<ScreenSource> screens;  // default: Qt's screens (the Island)
    IslandController::TimerFactory timers;  // default: Qt timers (the Island)
    bool openMainWindowAtLaunch = true;
};

class HarkwellApp final : public QObject {
    Q_OBJECT
public:
    explicit HarkwellApp(HarkwellAppOptions options = {});
    ~HarkwellApp() override;

    AppModel& model() { return *model_; }
    Appearance& appearance() { return *appearance_; }
    QQmlEngine& engine();
    QQuickWindow* mainWindow() const { return mainWindow_; }
    MenuBarItem& menuBar() { return *menuBar_; }
    IslandController* island() const { return island_.get(); }

    // Shows the main window (also after it was closed) and brings it forward.
    void openMainWindow();
    // Creates the Island the first time it is shown.
    void setIslandShown(bool shown);

private:
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<AppModel> model_;
    QPointer<QQuickWindow> mainWindow_;
    std::unique_ptr<MenuBarItem> menuBar_;
    std::unique_ptr<IslandController> island_;
    std::unique_ptr<ScreenSource> islandScreens_;
    IslandController::TimerFactory islandTimers_;
};

}  // namespace harkwell
