#pragma once
// Texts and colours the views compute from data, as QML's `ViewTexts`
// singleton. Calls re-run in bindings whenever the properties passed to them
// change (the model clock included).

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/model/Notifications.h"
#include "app/model/Sessions.h"
#include "app/style/Style.h"

namespace harkwell {

class ViewTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double testBadgeTint READ testBadgeTint CONSTANT)
public:
    using QObject::QObject;
    // "just now", "5 min ago", ... against the model clock. The dates come
    // as JavaScript dates and are read as their milliseconds: a QDateTime
    // argument would cost two local-time conversions on every call, and
    // every age re-runs whenever the model clock moves.
    Q_INVOKABLE QString age(const QJSValue& from, const QJSValue& now) const;
    Q_INVOKABLE QString notificationsOffLine(harkwell::Notifications::Authorization authorization) const;
    Q_INVOKABLE QString menuBarLabel(int attentionCount) const;
    Q_INVOKABLE QString islandOverflow(int listedCount) const;
    // The hues, for fills, dots and capsules.
    Q_INVOKABLE QColor statusColor(harkwell::Sessions::Status status, bool dark) const;
    Q_INVOKABLE QColor secondaryColor(bool dark) const;
    Q_INVOKABLE QColor testPurple(bool dark) const;
    // The hues as text a person reads on `surface` (Appearance.textSurface
    // in the windows) and on their own tint there; see Style.
    Q_INVOKABLE QColor statusText(harkwell::Sessions::Status status, const QColor& surface) const;
    Q_INVOKABLE QColor secondaryText(const QColor& surface) const;
    Q_INVOKABLE QColor textColor(const QColor& color, const QColor& surface, double tintOpacity = style::badgeTint) const;
    double testBadgeTint() const { return style::testBadgeTint; }
    // A capsule or panel behind text of `color`.
    Q_INVOKABLE QColor tint(const QColor& color, double opacity = style::badgeTint) const;
    Q_INVOKABLE QColor accentText(bool dark) const;
    Q_INVOKABLE QColor attentionDot() const;
    // See Style: readable fills under labels and readable text colours.
    Q_INVOKABLE QColor readableFill(const QColor& fill, const QColor& text) const;
    Q_INVOKABLE QColor readableText(const QColor& color, const QColor& background, double minimum = 4.5) const;
    Q_INVOKABLE QColor over(const QColor& top, const QColor& bottom) const;
};

}  // namespace harkwell
