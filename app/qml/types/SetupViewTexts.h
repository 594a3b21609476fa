#pragma once
// The settings screens' rules for QML (steppers, times of day, the
// permission rows) and the screens' named colours, as the `SetupViewTexts`
// singleton.
// Each call takes the model's values it depends on as arguments, so a
// binding re-runs whenever one of them changes.

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/model/Notifications.h"

namespace harkwell {

class SetupViewTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // ---- colours: "green", "blue", "orange", "red", "yellow", "secondary", "tertiary"
    Q_INVOKABLE QColor color(const QString& role, bool dark) const;

    // ---- settings
    Q_INVOKABLE QString reminderFooter() const;
    // {label, explanation, button, buttonAction}
    Q_INVOKABLE QVariantMap permissionRows(harkwell::Notifications::Authorization authorization,
                                           bool canOpenSettings) const;
    // What the sessions screen's banner says while no notification service runs.
    Q_INVOKABLE QString noNotificationServiceBanner() const;
    Q_INVOKABLE int hourOf(qint64 minuteOfDay) const;
    Q_INVOKABLE int minuteOf(qint64 minuteOfDay) const;
    Q_INVOKABLE qint64 minuteOfDay(int hour, int minute) const;
    Q_INVOKABLE QString timeOfDayText(qint64 minuteOfDay) const;
    // `range` is "dedupe" or "staleThreshold".
    Q_INVOKABLE double stepped(double value, int direction, const QString& range) const;
    Q_INVOKABLE bool canStep(double value, int direction, const QString& range) const;
    Q_INVOKABLE QString dedupeText(double seconds) const;
    Q_INVOKABLE QString staleThresholdText(qint64 minutes) const;

};

}  // namespace harkwell
