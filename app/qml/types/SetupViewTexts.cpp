#include "app/qml/types/SetupViewTexts.h"

#include <cmath>

#include "app/platform/QtValues.h"
#include "app/style/Style.h"
#include "app/views/SettingsViews.h"
#include "app/views/WelcomeViews.h"

namespace harkwell {
namespace {

StepperRange rangeNamed(const QString& name) { return name == "dedupe" ? dedupeRange : staleThresholdRange; }

QVariantList choiceList(const std::vector<Choice>& choices) {
    QVariantList list;
    for (const Choice& choice : choices) list.append(QVariantMap{{"label", qtext(choice.label)}, {"value", static_cast<qint64>(choice.value)}});
    return list;
}

}  // namespace

QColor SetupViewTexts::color(const QString& role, bool dark) const {
    // The system colours the status badges use, by their names.
    if (role == "green") return style::statusColor(SessionStatus::completed, dark);
    if (role == "blue") return style::statusColor(SessionStatus::working, dark);
    if (role == "orange") return style::statusColor(SessionStatus::needsAttention, dark);
    if (role == "red") return style::statusColor(SessionStatus::failed, dark);
    if (role == "yellow") return dark ? QColor(255, 214, 10) : QColor(230, 170, 0);
    QColor secondary = style::secondaryColor(dark);
    if (role == "tertiary") secondary.setAlphaF(secondary.alphaF() * 0.55f);
    return secondary;
}

// ---------------------------------------------------------------- settings

QVariantList SetupViewTexts::reminderChoices() const { return choiceList(harkwell::reminderChoices()); }
QVariantList SetupViewTexts::retentionChoices() const { return choiceList(harkwell::retentionChoices()); }

int SetupViewTexts::choiceIndex(const QVariantList& choices, const QVariant& value) const {
    // Text values (the shortcut choices) match as text.
    if (value.typeId() == QMetaType::QString) {
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].toMap().value("value").toString() == value.toString()) return i;
        return -1;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber || number != std::trunc(number)) return -1;
    std::vector<Choice> list;
    for (const QVariant& choice : choices) list.push_back({{}, choice.toMap().value("value").toLongLong()});
    const auto index = harkwell::choiceIndex(list, static_cast<int64_t>(number));
    return index ? static_cast<int>(*index) : -1;
}

QString SetupViewTexts::reminderFooter() const { return qtext(harkwell::reminderFooter()); }

QVariantMap SetupViewTexts::permissionRows(const QString& authorization, bool canOpenSettings) const {
    const PermissionRows rows = harkwell::permissionRows(
        enumFromRaw<NotificationAuthorization>(authorization.toStdString()).value_or(NotificationAuthorization::unknown),
        canOpenSettings);
    return {{"label", qtext(rows.label)},
            {"explanation", qtext(rows.explanation)},
            {"button", qtext(rows.button)},
            {"buttonAction", qtext(rows.buttonAction)}};
}

QString SetupViewTexts::noNotificationServiceBanner() const {
    return qtext(notificationRow(NotificationAuthorization::denied, false).detail);
}

int SetupViewTexts::hourOf(qint64 minute) const { return timeOfDay(minute).hour; }
int SetupViewTexts::minuteOf(qint64 minute) const { return timeOfDay(minute).minute; }
qint64 SetupViewTexts::minuteOfDay(int hour, int minute) const { return harkwell::minuteOfDay({hour, minute}); }
QString SetupViewTexts::timeOfDayText(qint64 minute) const { return qtext(harkwell::timeOfDayText(minute)); }

double SetupViewTexts::stepped(double value, int direction, const QString& range) const {
    return harkwell::stepped(value, direction, rangeNamed(range));
}
bool SetupViewTexts::canStep(double value, int direction, const QString& range) const {
    return harkwell::canStep(value, direction, rangeNamed(range));
}
QString SetupViewTexts::dedupeText(double seconds) const { return qtext(harkwell::dedupeText(seconds)); }
QString SetupViewTexts::staleThresholdText(qint64 minutes) const { return qtext(harkwell::staleThresholdText(minutes)); }

}  // namespace harkwell
