/*
 * Turns Qt's primary screen into a ScreenRecord and folds every screen-set change into the one
 * `changed` signal. The constructor watches the screens present now, plus any screen later added
 * or made primary; watch hooks each screen's geometry signals, so resizes and panel changes also
 * emit `changed`.
 */
#include "app/platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace harkwell {
namespace {

IslandRect rect(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

}  // namespace

QtScreenSource::QtScreenSource(QObject* parent) : ScreenSource(parent) {
    // A screen made primary may already be watched; Qt::UniqueConnection in watch keeps it from
    // signalling twice.
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { emit changed(); });
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
}

void QtScreenSource::watch(QScreen* screen) {
    if (!screen) return;
    // A resolution change or a panel that appears or goes changes the band.
    connect(screen, &QScreen::geometryChanged, this, &ScreenSource::changed, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenSource::changed, Qt::UniqueConnection);
}

std::optional<ScreenRecord> QtScreenSource::primary() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    ScreenRecord record;
    record.frame = rect(screen->geometry());
    // availableGeometry excludes panels and docks, so visibleFrame is the space the band may use.
    record.visibleFrame = rect(screen->availableGeometry());
    return record;
}

}  // namespace harkwell
