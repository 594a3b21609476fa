#pragma once
// The tray item, shown while the "showMenuBarItem" setting is on: the count of
// sessions needing attention painted into its icon, the accessibility text as
// its tooltip, a click that opens the status panel next to it, and a context
// menu with the panel's actions for tray hosts that only show menus. Without
// a tray host the item logs that once; the main window stays reachable.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "app/platform/TrayIcon.h"

class QMenu;
class QQmlEngine;
#include <QQuickWindow>

namespace harkwell {

class AppModel;

class MenuBarItem final : public QObject {
    Q_OBJECT
public:
    // `icon` defaults to the desktop's system tray.
    MenuBarItem(AppModel& model, QQmlEngine& engine, std::unique_ptr<TrayIcon> icon = nullptr,
                QObject* parent = nullptr);
    ~MenuBarItem() override;

    TrayIcon& icon() { return *icon_; }
    QMenu& menu() { return *menu_; }
    // The count the icon shows now.
    int64_t shownCount() const { return shownCount_; }

    // The status panel, built on first use.
    QQuickWindow* panel();
    // Opens the panel next to the icon (or at the pointer), or closes it when open.
    void togglePanel();
    void openPanel();

private:
    void updateLabel();
    void updateVisibility();
    void fillMenu();

    AppModel& model_;
    QQmlEngine& engine_;
    std::unique_ptr<TrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QQuickWindow> panel_;
    int64_t shownCount_ = -1;
    bool missingHostLogged_ = false;
};

}  // namespace harkwell
