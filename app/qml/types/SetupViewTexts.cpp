/*
 * Adapts the settings screens' rules to QML. Each method converts its QML arguments into the
 * shared rules' types, calls the harkwell rule of the same name, and turns any text result into a
 * QString with qtext. The steppers first look up their bounds through stepperRange. The colour
 * roles map the badge names onto style's status colours, and yellow and the secondary shades are
 * defined here.
 */
#include "app/qml/types/SetupViewTexts.h"

#include <optional>

#include "app/platform/QtValues.h"
#include "app/style/Style.h"
#include "app/views/SettingsViews.h"
#include "app/views/WelcomeViews.h"

namespace harkwell {
namespace {

// Maps a Range case to its bounds. QML passes the enum as a number, so a value outside the two
// cases falls past the switch and yields std::nullopt.
std::optional<StepperRange> stepperRange(SetupViewTexts::Range range) {
    switch (range) {
        case SetupViewTexts::Range::Dedupe: return dedupeRange;
        case SetupViewTexts::Range::StaleThreshold: return staleThresholdRange;
    }
    return std::nullopt;
}

}  // namespace

// Green, blue, orange and red are the completed, working, needs-attention and failed status
// colours, and yellow has its own dark and light pair. Every other role, named or unknown, falls
// back to the secondary colour.
QColor SetupViewTexts::color(const QString& role, bool dark) const {
    // The system colours the status badges use, by their names.
    if (role == "green") return style::statusColor(SessionStatus::completed, dark);
    if (role == "blue") return style::statusColor(SessionStatus::working, dark);
    if (role == "orange") return style::statusColor(SessionStatus::needsAttention, dark);
    if (role == "red") return style::statusColor(SessionStatus::failed, dark);
    if (role == "yellow") return dark ? QColor(255, 214, 10) : QColor(230, 170, 0);
    QColor secondary = style::secondaryColor(dark);
    // Tertiary is secondary at 55 percent of its opacity, so a fully opaque secondary becomes
    // alpha 0.55.
    if (role == "tertiary") secondary.setAlphaF(secondary.alphaF() * 0.55f);
    return secondary;
}

QColor SetupViewTexts::textColor(const QString& role, const QColor& surface) const {
    // Chooses the role's dark or light variant by whether the surface counts as dark, then lets
    // style::textColor adjust it for reading on that surface.
    return style::textColor(color(role, style::isDarkSurface(surface)), surface);
}

// ---------------------------------------------------------------- settings

QString SetupViewTexts::reminderFooter() const { return qtext(harkwell::reminderFooter()); }

PermissionRowsValue SetupViewTexts::permissionRows(Notifications::Authorization authorization,
                                                   bool canOpenSettings) const {
    const PermissionRows rows = harkwell::permissionRows(Notifications::authorizationOf(authorization), canOpenSettings);
    // The action name becomes a flag: only "request" sets buttonRequests, and every other action
    // means opening settings.
    return {qtext(rows.label), qtext(rows.explanation), qtext(rows.button), rows.buttonAction == "request"};
}

QString SetupViewTexts::noNotificationServiceBanner() const {
    // The banner text is the notification row's detail for a denied permission where the desktop's
    // settings cannot be opened.
    return qtext(notificationRow(NotificationAuthorization::denied, false).detail);
}

// The argument is a minute of the day; timeOfDay splits it into hour and minute, and minuteOfDay
// joins them back.
int SetupViewTexts::hourOf(qint64 minute) const { return timeOfDay(minute).hour; }
int SetupViewTexts::minuteOf(qint64 minute) const { return timeOfDay(minute).minute; }
qint64 SetupViewTexts::minuteOfDay(int hour, int minute) const { return harkwell::minuteOfDay({hour, minute}); }
QString SetupViewTexts::timeOfDayText(qint64 minute) const { return qtext(harkwell::timeOfDayText(minute)); }

double SetupViewTexts::stepped(double value, int direction, Range range) const {
    const auto bounds = stepperRange(range);
    // A value with no known range comes back unchanged, and canStep answers false for it.
    return bounds ? harkwell::stepped(value, direction, *bounds) : value;
}
bool SetupViewTexts::canStep(double value, int direction, Range range) const {
    const auto bounds = stepperRange(range);
    return bounds && harkwell::canStep(value, direction, *bounds);
}
QString SetupViewTexts::dedupeText(double seconds) const { return qtext(harkwell::dedupeText(seconds)); }
QString SetupViewTexts::staleThresholdText(qint64 minutes) const { return qtext(harkwell::staleThresholdText(minutes)); }

}  // namespace harkwell
