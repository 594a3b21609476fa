/*
 * Exposes the views' computed texts and colours to QML as thin forwards. Each method converts QML
 * arguments to the model's types, calls the matching rule in SessionViews, the menu bar or island
 * rules, or style, and returns text through qtext. Only age does real work, reading its JavaScript
 * dates as milliseconds.
 */
#include "app/qml/types/ViewTexts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/model/DateStyles.h"
#include "app/platform/QtValues.h"
#include "app/style/Style.h"
#include "app/views/IslandRules.h"
#include "app/views/MenuBarRules.h"
#include "app/views/SessionViews.h"

namespace harkwell {

QString ViewTexts::age(const QJSValue& from, const QJSValue& now) const {
    // Anything that is not two JavaScript dates gives an empty text.
    if (!from.isDate() || !now.isDate()) return {};
    const double fromMs = from.toNumber(), nowMs = now.toNumber();
    // Invalid dates read as NaN milliseconds and also give an empty text, which keeps llround away
    // from non-finite input.
    if (!std::isfinite(fromMs) || !std::isfinite(nowMs)) return {};
    // Rounds to whole milliseconds before building the model's Date, so 1500.6 becomes 1501.
    auto date = [](double ms) { return Date(std::chrono::milliseconds(std::llround(ms))); };
    return qtext(SessionViews::age(date(fromMs), date(nowMs), DateStyles::writing()));
}

QString ViewTexts::notificationsOffLine(Notifications::Authorization authorization) const {
    return qtext(harkwell::notificationsOffLine(Notifications::authorizationOf(authorization)));
}

QString ViewTexts::menuBarLabel(int attentionCount) const { return qtext(menuBarAccessibilityLabel(attentionCount)); }

QString ViewTexts::islandOverflow(int listedCount) const {
    // A negative count is clamped to zero first; cast straight to size_t it would wrap to a huge
    // number.
    return qtext(islandOverflowText(static_cast<size_t>(std::max(0, listedCount))));
}

QColor ViewTexts::statusColor(Sessions::Status status, bool dark) const {
    // statusOf maps the QML-facing enum onto the model's status before style picks the hue.
    return style::statusColor(Sessions::statusOf(status), dark);
}

QColor ViewTexts::secondaryColor(bool dark) const { return style::secondaryColor(dark); }
QColor ViewTexts::testPurple(bool dark) const { return style::testPurple(dark); }
QColor ViewTexts::statusText(Sessions::Status status, const QColor& surface) const {
    return style::statusText(Sessions::statusOf(status), surface);
}
QColor ViewTexts::secondaryText(const QColor& surface) const { return style::secondaryText(surface); }
QColor ViewTexts::textColor(const QColor& color, const QColor& surface, double tintOpacity) const {
    return style::textColor(color, surface, tintOpacity);
}
QColor ViewTexts::tint(const QColor& color, double opacity) const { return style::tint(color, opacity); }
QColor ViewTexts::accentText(bool dark) const { return style::accentText(dark); }
QColor ViewTexts::attentionDot() const { return style::attentionDot; }
QColor ViewTexts::readableFill(const QColor& fill, const QColor& text) const { return style::readableFill(fill, text); }
QColor ViewTexts::readableText(const QColor& color, const QColor& background, double minimum) const {
    return style::readableText(color, background, minimum);
}
QColor ViewTexts::over(const QColor& top, const QColor& bottom) const { return style::over(top, bottom); }

}  // namespace harkwell
