#pragma once
// The settings screens' rules for QML (steppers, times of day, the
// permission rows) and the screens' named colours, as the `SetupViewTexts`
// singleton.
// Each call takes the model's values it depends on as arguments, so a
// binding re-runs whenever one of them changes.

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/model/Notifications.h"

namespace harkwell {

// The permission section's rows as QML reads them: texts empty where a row
// is not shown, and what the button does as a flag, so no action name is a
// contract between C++ and QML.
struct PermissionRowsValue {
    Q_GADGET
    QML_VALUE_TYPE(permissionRows)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString explanation MEMBER explanation CONSTANT)
    Q_PROPERTY(QString button MEMBER button CONSTANT)
    // The button asks for permission; otherwise it opens the desktop's settings.
    Q_PROPERTY(bool buttonRequests MEMBER buttonRequests CONSTANT)
public:
    QString label, explanation, button;
    bool buttonRequests = false;
};

class SetupViewTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The bounds and step a settings stepper moves within.
    enum class Range { Dedupe, StaleThreshold };
    Q_ENUM(Range)

    // ---- colours: "green", "blue", "orange", "red", "yellow", "secondary", "tertiary"
    Q_INVOKABLE QColor color(const QString& role, bool dark) const;
    // The role's colour as text a person reads on `surface` (see ViewTexts).
    Q_INVOKABLE QColor textColor(const QString& role, const QColor& surface) const;

    // ---- settings
    Q_INVOKABLE QString reminderFooter() const;
    Q_INVOKABLE harkwell::PermissionRowsValue permissionRows(harkwell::Notifications::Authorization authorization,
                                                           bool canOpenSettings) const;
    // What the sessions screen's banner says while no notification service runs.
    Q_INVOKABLE QString noNotificationServiceBanner() const;
    Q_INVOKABLE int hourOf(qint64 minuteOfDay) const;
    Q_INVOKABLE int minuteOf(qint64 minuteOfDay) const;
    Q_INVOKABLE qint64 minuteOfDay(int hour, int minute) const;
    Q_INVOKABLE QString timeOfDayText(qint64 minuteOfDay) const;
    // A number that is no Range's case does not step.
    Q_INVOKABLE double stepped(double value, int direction, harkwell::SetupViewTexts::Range range) const;
    Q_INVOKABLE bool canStep(double value, int direction, harkwell::SetupViewTexts::Range range) const;
    Q_INVOKABLE QString dedupeText(double seconds) const;
    Q_INVOKABLE QString staleThresholdText(qint64 minutes) const;

};

}  // namespace harkwell
