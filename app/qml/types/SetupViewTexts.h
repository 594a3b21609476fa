#pragma once
// The set-up, settings and welcome screens' rules for QML, as the
// `SetupViewTexts` singleton.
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

    // ---- integrations screen; `card` is one entry of AppModel.integrations
    Q_INVOKABLE QString detectionLabel(const QVariantMap& card, bool isDetecting) const;
    Q_INVOKABLE QString integrationText(const QVariantMap& card) const;
    Q_INVOKABLE QString lastEventText(const QVariantMap& card) const;
    // [{signal, label, colourRole, note}]
    Q_INVOKABLE QVariantList coverageItems(const QString& provider) const;
    // [{text, command}] naming the installed layout's programs around
    // AppModel.setupPaths.appProgramFolder; command "" for none.
    Q_INVOKABLE QVariantList setupSteps(const QString& provider, const QVariantMap& setupPaths) const;
    // {kind: "none"|"waiting"|"silent", title, lead, tips}
    Q_INVOKABLE QVariantMap healthNote(const QVariantMap& card, const QDateTime& now) const;
    // [{title, action, prominent, enabled}]
    Q_INVOKABLE QVariantList setupButtons(const QVariantMap& card, bool hasBundledHelper) const;
    Q_INVOKABLE QString helperNote(const QVariantMap& card, const QString& helperStatus) const;
    Q_INVOKABLE QString missingHelperText(const QVariantMap& card, bool hasBundledHelper) const;
    // The newest backups the restore menu offers: [{path, label}].
    Q_INVOKABLE QVariantList restoreItems(const QVariantMap& card) const;
    // [{name, bundleIdentifier, hasExtension, installTitle, installToolTip}]
    Q_INVOKABLE QVariantList editorRows(const QVariantList& editors) const;

    // ---- review sheet: every text and button of AppModel.setupReview
    Q_INVOKABLE QVariantMap sheet(const QVariantMap& review, const QVariantMap& setupPaths) const;
    // [{text, kind: "context"|"removed"|"added"|"skipped"}]
    Q_INVOKABLE QVariantList diffLines(const QString& diff) const;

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

    // ---- welcome checklist
    // {rows: [{provider, title, status, detail, note, action, isNext, accessibilityLabel}],
    //  notifications: {...same, button, buttonAction}, continueProminent}
    Q_INVOKABLE QVariantMap checklist(const QVariantList& integrations, const QString& authorization,
                                      const QDateTime& now, bool canOpenSettings) const;
    // The status's symbol ("" for the progress indicator) and colour role.
    Q_INVOKABLE QString statusSymbol(const QString& status) const;
    Q_INVOKABLE QString statusColourRole(const QString& status) const;
};

}  // namespace harkwell
