#pragma once
// The Island's window: a frameless, always-on-top window that never takes the
// keyboard focus, hanging from the top edge of the primary screen. It holds
// the Island view, places and sizes it from the sizes the view reports (growth
// at once, shrinks after the collapse animation) and starts the view afresh
// whenever the screens change. Created the first time the Island is switched
// on; shown and hidden with the setting afterwards, never destroyed.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "app/platform/Screens.h"
#include "app/qml/types/IslandPresenter.h"
#include "app/views/DelayTimer.h"
#include "app/views/IslandSizer.h"

class QQmlEngine;
#include <QQuickWindow>

namespace harkwell {

class AppModel;


class IslandController final : public QObject {
    Q_OBJECT
public:
    using TimerFactory = std::function<std::unique_ptr<DelayTimer>()>;

    // `screens` and `timers` default to Qt's screens and timers.
    IslandController(AppModel& model, QQmlEngine& engine, bool pinnedOpen,
                     std::unique_ptr<ScreenSource> screens = nullptr, TimerFactory timers = nullptr,
                     QObject* parent = nullptr);
    ~IslandController() override;

    // Shows the panel in front without taking the focus, or hides it; the
    // panel and its content stay as they are in between.
    void setShown(bool shown);

    QQuickWindow* panel() const { return panel_; }
    IslandPresenter* presenter() const { return presenter_; }
    const IslandSizer& sizer() const { return *sizer_; }

signals:
    // The view was started afresh for the current primary screen.
    void rebuilt();

private:
    void rebuild();
    void applyFrame(const IslandRect& frame);

    AppModel& model_;
    bool pinnedOpen_;
    std::unique_ptr<ScreenSource> screens_;
    TimerFactory timers_;
    std::unique_ptr<IslandSizer> sizer_;
    QPointer<QQuickWindow> panel_;
    QPointer<IslandPresenter> presenter_;
    bool rebuildQueued_ = false;
    bool placementLogged_ = false;
};

}  // namespace harkwell
