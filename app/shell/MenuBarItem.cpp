/*
 * Keeps the tray item in step with the model. The constructor connects the menu's aboutToShow to
 * fillMenu, the icon's click to togglePanel, session count changes to updateLabel and the
 * showMenuBarItem setting to updateVisibility, then runs the last two once. The icon and tooltip
 * are repainted only when the count of sessions needing attention differs from the one last shown.
 * The status panel is a QML window built from the engine on first use, detached from any QObject
 * parent and deleted by the destructor; openPanel places it by the icon's geometry, or the
 * pointer, inside that screen's available area. The context menu is rebuilt from the model each
 * time it opens.
 */
#include "app/shell/MenuBarItem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include "app/model/AppModel.h"
#include "app/model/DateStyles.h"
#include "app/model/Navigation.h"
#include "app/model/Sessions.h"
#include "app/model/Settings.h"
#include "app/platform/QtValues.h"
#include "app/platform/WindowPlacement.h"
#include "app/qml/types/QmlFiles.h"
#include "app/shell/MenuBarLabel.h"
#include "app/views/MenuBarRules.h"
#include "app/views/SessionViews.h"
#include "core/capture/Utf8.h"

namespace harkwell {

// A null `icon` falls back to a QtTrayIcon, so icon_ is never null afterwards. menu_ is created
// here because the body hands its pointer to the icon as the context menu.
MenuBarItem::MenuBarItem(AppModel& model, QQmlEngine& engine, std::unique_ptr<TrayIcon> icon, QObject* parent)
    : QObject(parent),
      model_(model),
      engine_(engine),
      icon_(icon ? std::move(icon) : std::make_unique<QtTrayIcon>()),
      menu_(std::make_unique<QMenu>()) {
    connect(menu_.get(), &QMenu::aboutToShow, this, &MenuBarItem::fillMenu);
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &TrayIcon::clicked, this, &MenuBarItem::togglePanel);
    connect(&model_.sessions(), &Sessions::countsChanged, this, &MenuBarItem::updateLabel);
    connect(&model_.settings(), &Settings::showMenuBarItemChanged, this, &MenuBarItem::updateVisibility);
    // The first calls give the item its count and visibility without waiting for a signal;
    // shownCount_ starts at -1, so this first updateLabel paints even a count of zero.
    updateLabel();
    updateVisibility();
}

// panel_ is a QPointer, so data() is null if the window was never built or is already gone, and
// deleting null does nothing. The panel has no QObject parent, so nothing else deletes it.
MenuBarItem::~MenuBarItem() { delete panel_.data(); }

void MenuBarItem::updateLabel() {
    const int64_t count = model_.sessions().count(SessionStatus::needsAttention);
    // Skips the repaint when the count is unchanged, e.g. a session that goes from waiting to
    // working while another starts waiting leaves the count at 1 and the icon untouched.
    if (count == shownCount_) return;
    shownCount_ = count;
    icon_->setIcon(MenuBarLabel::icon(count));
    icon_->setToolTip(MenuBarLabel::toolTip(count));
}

void MenuBarItem::updateVisibility() {
    const bool shown = model_.settings().showMenuBarItem();
    // missingHostLogged_ makes the message appear once per item, however often the setting is
    // turned off and on again.
    if (shown && !icon_->available() && !missingHostLogged_) {
        missingHostLogged_ = true;
        model_.appendLog("app: tray item not shown: no tray host on this desktop; the main window stays reachable");
    }
    // Set also without a host: the icon appears if a tray host starts later.
    icon_->setVisible(shown);
    // Hiding the item also hides an open panel, so no panel is left without its icon.
    if (!shown && panel_) panel_->hide();
}

QQuickWindow* MenuBarItem::panel() {
    if (panel_) return panel_;
    QQmlComponent component(&engine_, QmlFiles::menuBarWindow());
    panel_ = qobject_cast<QQuickWindow*>(component.create());
    // The cast yields null when creation failed or the root object is not a window; the error is
    // logged on one line and panel_ stays null, so the next call tries to build it again.
    if (!panel_) {
        model_.appendLog("app: tray panel could not be built: " + component.errorString().simplified().toStdString());
        return nullptr;
    }
    // Detached from any parent so that only this item's destructor owns the window.
    panel_->setParent(nullptr);
    return panel_;
}

void MenuBarItem::togglePanel() {
    // An open panel is closed and nothing else happens; a closed or not yet built panel is opened.
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        return;
    }
    openPanel();
}

void MenuBarItem::openPanel() {
    QQuickWindow* window = panel();
    if (!window) return;
    // Without icon geometry the screen and the position are taken from the pointer.
    const std::optional<QRect> iconRect = icon_->geometry();
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(iconRect ? iconRect->center() : cursor);
    // Falls back to the primary screen, and to a fixed 1280×800 area when there is no screen at
    // all.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    std::optional<IslandRect> icon;
    if (iconRect) icon = IslandRect{double(iconRect->x()), double(iconRect->y()), double(iconRect->width()),
                                    double(iconRect->height())};
    // panelPosition works in doubles from the optional icon rectangle, the pointer, the panel's
    // size and the available area. For an icon at (1200, 0, 24, 24) and a 320-wide panel the tests
    // expect x = 1212 − 160 = 1052, pulled left if the screen is narrower, and y = 28.
    const PanelPoint at =
        panelPosition(icon, {double(cursor.x()), double(cursor.y())}, {double(window->width()), double(window->height())},
                      {double(available.x()), double(available.y()), double(available.width()),
                       double(available.height())});
    // Positions are rounded because window coordinates are whole pixels.
    window->setPosition(qRound(at.x), qRound(at.y));
    window->show();
    window->raise();
    window->requestActivate();
    WindowPlacement::keepOffTaskbar(*window);
}

void MenuBarItem::fillMenu() {
    // Built when it opens, so it shows the model as it is now.
    menu_->clear();
    if (model_.sessions().demoActive()) {
        menu_->addAction(QStringLiteral("Showing demo data"))->setEnabled(false);
        menu_->addAction(QStringLiteral("Exit Demo"), this, [this] { model_.exitDemo(); });
        menu_->addSeparator();
    }
    const auto waiting = model_.sessions().attentionSessions();
    if (waiting.empty()) {
        menu_->addAction(QStringLiteral("No session needs attention."))->setEnabled(false);
    } else {
        // Lists at most menuBarAttentionLimit sessions, in the order attentionSessions returns
        // them.
        for (size_t i = 0; i < waiting.size() && i < menuBarAttentionLimit; ++i) {
            const SessionSnapshot& session = waiting[i];
            // The project label passes through isolateOutsideText: the tests expect a
            // right-to-left override removed and a right-to-left name wrapped in directional
            // isolates.
            const QString label = qtext(std::string(displayName(session.key.provider)) + ": " +
                                        isolateOutsideText(session.projectLabel()) + " \u2014 " +
                                        SessionViews::age(session.statusSince, model_.now(), DateStyles::writing()));
            // The ID is captured by value, so the action still reveals that session after the list
            // has changed.
            const std::string id = session.id();
            // The text is set after creation so that each '&' in the label can be doubled and
            // shown as itself.
            QAction* action = menu_->addAction(QStringLiteral("x"), this, [this, id] {
                model_.openMainWindow();
                model_.navigation().reveal(id);
            });
            // Project names are data: never mnemonics or markup.
            action->setText(QString(label).replace(u'&', QStringLiteral("&&")));
        }
        QString next = QStringLiteral("Go to Next Waiting Agent");
        const HotKeyChoice hotKey = model_.settings().nextWaitingHotKey();
        // A tab puts the hot key's name in the menu's shortcut column; with the hot key off there
        // is no suffix.
        if (hotKey != HotKeyChoice::off) next += QStringLiteral("\t") + qtext(label(hotKey));
        menu_->addAction(next, this, [this] { model_.navigation().goToNextWaitingAgent(); });
    }
    menu_->addSeparator();
    QAction* pause = menu_->addAction(QStringLiteral("Pause notifications"));
    pause->setCheckable(true);
    pause->setChecked(model_.settings().notificationsPaused());
    // The check box starts from the setting, and toggling it writes the setting back.
    connect(pause, &QAction::toggled, this, [this](bool on) { model_.settings().setNotificationsPaused(on); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Open Harkwell"), this, [this] { model_.openMainWindow(); });
    menu_->addAction(QStringLiteral("Quit Harkwell"), this, [] { QCoreApplication::quit(); });
}

}  // namespace harkwell
