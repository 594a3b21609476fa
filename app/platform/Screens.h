#pragma once
// The primary screen as the Island reads it, and a signal for every change of
// the screen set (a display connected, removed, made primary or resized).
// Tests replace the source with screens of their own.

#include <QObject>

#include <optional>

#include "app/state/ScreenGeometry.h"

class QScreen;

namespace harkwell {

class ScreenSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // None when there is no screen at all.
    virtual std::optional<ScreenRecord> primary() const = 0;
signals:
    void changed();
};

// Qt's screens: the primary screen's geometry and available geometry. Linux
// screens report no camera housing.
class QtScreenSource final : public ScreenSource {
    Q_OBJECT
public:
    explicit QtScreenSource(QObject* parent = nullptr);
    std::optional<ScreenRecord> primary() const override;

private:
    void watch(QScreen* screen);
};

}  // namespace harkwell
