/*
 * Owns the Island's QML window and keeps it placed on the primary screen. The constructor builds
 * the window once, and each rebuild swaps in a new presenter whose size reports go through an
 * IslandSizer. The sizer calls applyFrame, which sets the window's geometry and a rounded mask
 * taken from the presenter's metrics. Bursts of screen signals are merged into one rebuild through
 * a zero-delay timer. Every method does nothing if the window could not be built.
 */
#include "app/shell/IslandController.h"

#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include "app/model/AppModel.h"
#include "app/platform/WindowPlacement.h"
#include "app/qml/types/IslandPresenter.h"
#include "app/qml/types/QmlFiles.h"
#include "app/shell/QtDelayTimer.h"

namespace harkwell {
namespace {

// The Island's outline as a window shape, so that on a desktop without a
// compositor the corners outside it show what lies beneath, not black.
QRegion outline(const QSize& size, IslandCorners corners) {
    const double w = size.width(), h = size.height();
    // Each radius is clamped to half the width and half the height. For 200×24 with a 16-pixel
    // corner, min(16, 100, 12) gives 12, so two arcs never overlap.
    const double top = std::min({corners.top, w / 2, h / 2}), bottom = std::min({corners.bottom, w / 2, h / 2});
    QPainterPath path;
    path.moveTo(top, 0);
    path.lineTo(w - top, 0);
    // Qt measures angles counter-clockwise from three o'clock, so each -90 sweep turns clockwise
    // and the outline is traced around the window clockwise.
    path.arcTo(w - 2 * top, 0, 2 * top, 2 * top, 90, -90);
    path.lineTo(w, h - bottom);
    path.arcTo(w - 2 * bottom, h - 2 * bottom, 2 * bottom, 2 * bottom, 0, -90);
    path.lineTo(bottom, h);
    path.arcTo(0, h - 2 * bottom, 2 * bottom, 2 * bottom, 270, -90);
    path.lineTo(0, top);
    path.arcTo(0, 0, 2 * top, 2 * top, 180, -90);
    path.closeSubpath();
    // The arcs are flattened into a polygon and its points rounded to integers, because a QRegion
    // holds only whole pixels.
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

IslandController::IslandController(AppModel& model, QQmlEngine& engine, bool pinnedOpen,
                                   std::unique_ptr<ScreenSource> screens, TimerFactory timers, QObject* parent)
    : QObject(parent),
      model_(model),
      pinnedOpen_(pinnedOpen),
      screens_(screens ? std::move(screens) : std::make_unique<QtScreenSource>()),
      timers_(timers ? std::move(timers) : [] { return std::unique_ptr<DelayTimer>(new QtDelayTimer); }) {
    // The sizer gets its own timer from the factory, and applyFrame is its only way to move the
    // window.
    sizer_ = std::make_unique<IslandSizer>(timers_(), [this](const IslandRect& frame) { applyFrame(frame); });

    QQmlComponent component(&engine, QmlFiles::islandWindow());
    panel_ = qobject_cast<QQuickWindow*>(component.create());
    // If the QML fails to load, the error is logged and panel_ stays null, which turns setShown,
    // rebuild and applyFrame into no-ops.
    if (!panel_) {
        model_.appendLog("app: island could not be built: " + component.errorString().simplified().toStdString());
        return;
    }
    // The window is left without a QObject parent, and only this controller's destructor deletes
    // it.
    panel_->setParent(nullptr);
    WindowPlacement::showOnAllDesktops(*panel_);

    // Several screen signals arrive for one change; rebuild once for them.
    connect(screens_.get(), &ScreenSource::changed, this, [this] {
        // The first signal queues one zero-delay rebuild. Signals arriving before it runs find the
        // flag set and are dropped, so a burst of signals causes one rebuild.
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            rebuild();
        });
    });
    rebuild();
}

IslandController::~IslandController() { delete panel_.data(); }

void IslandController::setShown(bool shown) {
    if (!panel_) return;
    if (!shown) {
        panel_->hide();
        return;
    }
    // Hiding always works, but showing is refused on displays where a window cannot place itself.
    // The reason is logged only once for the life of the controller.
    if (!WindowPlacement::canPlaceWindows()) {
        if (!placementLogged_)
            model_.appendLog("app: island not shown: this display does not let a window place itself");
        placementLogged_ = true;
        return;
    }
    panel_->show();
    panel_->raise();
    WindowPlacement::keepOffTaskbar(*panel_);
}

void IslandController::rebuild() {
    if (!panel_) return;
    auto screen = screens_->primary();
    // Without a primary screen the current presenter and frame stay untouched.
    if (!screen) return;
    const IslandMetrics metrics = IslandMetrics::of(*screen);

    // A new view state: no hover, no flash; the old presenter's pending
    // flash goes with it.
    IslandPresenter* old = presenter_;
    presenter_ = new IslandPresenter(model_, metrics, pinnedOpen_, timers_(), this);
    // Each size report asks for the primary screen at the moment of the report, not the screen
    // this rebuild started from.
    connect(presenter_, &IslandPresenter::sizeReported, this, [this](IslandSize size) {
        sizer_->resize(screens_->primary(), size, false);
    });
    sizer_->resize(screen, metrics.collapsedSize(), true);
    // The QML window's rebuildView receives the new presenter wrapped as a QObject in a QVariant.
    // The window must therefore define that function.
    QMetaObject::invokeMethod(panel_, "rebuildView", Q_ARG(QVariant, QVariant::fromValue<QObject*>(presenter_)));
    // The old presenter is removed only after the view has the new one. It is disconnected at once
    // so its late reports cannot resize the window, and it is deleted later by the event loop.
    if (old) {
        old->disconnect(this);
        old->deleteLater();
    }
    emit rebuilt();
}

void IslandController::applyFrame(const IslandRect& frame) {
    if (!panel_) return;
    const QRect rect(qRound(frame.x), qRound(frame.y), qRound(frame.width), qRound(frame.height));
    panel_->setGeometry(rect);
    // The frame only changes with the expanded state, so its corners fit.
    const bool expanded = presenter_ && presenter_->expanded();
    // Without a presenter, default metrics and the collapsed corners are used.
    panel_->setMask(outline(rect.size(), islandCorners(presenter_ ? presenter_->metrics() : IslandMetrics{}, expanded)));
}

}  // namespace harkwell
