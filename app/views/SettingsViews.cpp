/*
 * Builds the settings screens' picker choices and value texts, the permission rows and button for
 * each notification authorization, quiet-hours conversions and stepper moves. The three provider
 * functions share one encoding: a provider's value is its position in allCases plus one, and 0
 * means every agent. choiceIndex maps a stored value back to its picker entry. permissionRows
 * takes its button from permissionButton, so the rows and the welcome checklist always offer the
 * same one.
 */
#include "app/views/SettingsViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/sessions/ReminderPolicy.h"

namespace harkwell {

std::vector<Choice> reminderChoices() {
    // "Off" is value 0, ahead of the intervals ReminderPolicy defines.
    std::vector<Choice> choices{{"Off", 0}};
    for (int64_t minutes : ReminderPolicy::intervalChoices)
        choices.push_back({"Every " + std::to_string(minutes) + " min", minutes});
    return choices;
}

std::vector<Choice> retentionChoices() {
    // 0 means keeping events until the user clears them.
    return {{"7 days", 7}, {"30 days", 30}, {"90 days", 90}, {"Until I clear it", 0}};
}

std::optional<size_t> choiceIndex(const std::vector<Choice>& choices, int64_t value) {
    // The first matching entry wins if values repeat.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return i;
    return std::nullopt;
}

std::vector<Choice> providerFilterChoices() {
    std::vector<Choice> choices{{"All Providers", 0}};
    for (Provider provider : allCases<Provider>())
        choices.push_back({std::string(displayName(provider)), static_cast<int64_t>(choices.size())});
    return choices;
}

int64_t providerChoiceValue(const std::optional<Provider>& provider) {
    if (!provider) return 0;
    const auto& cases = allCases<Provider>();
    // The provider's index plus one, the same value providerFilterChoices gives it.
    return static_cast<int64_t>(std::find(cases.begin(), cases.end(), *provider) - cases.begin()) + 1;
}

std::optional<Provider> providerOfChoice(int64_t value) {
    const auto& cases = allCases<Provider>();
    // 0, negatives and values past the last provider all mean every agent.
    if (value < 1 || value > static_cast<int64_t>(cases.size())) return std::nullopt;
    return cases[static_cast<size_t>(value - 1)];
}

std::string reminderFooter() {
    // What the jump does here: windows are brought forward, tabs can't be chosen.
    return "Jump to Terminal brings forward the terminal window the agent runs in, the one whose title names the "
           "project when there are several; Harkwell never types into it. In VS Code, Cursor and other editors "
           "with the Harkwell extension it shows the agent's integrated terminal, otherwise it brings the editor "
           "window forward. When the terminal can't be found, the session opens in Harkwell instead. Reminders "
           "repeat at most " +
           std::to_string(ReminderPolicy::maxReminders) + " times per wait and follow pause and quiet hours.";
}

std::optional<PermissionButton> permissionButton(NotificationAuthorization authorization, bool canOpenSettings) {
    switch (authorization) {
        case NotificationAuthorization::notDetermined: return PermissionButton{"Enable Notifications", "request"};
        case NotificationAuthorization::denied:
            // Denied without a settings program to open falls out of the switch and offers no
            // button.
            if (!canOpenSettings) break;
            return PermissionButton{"Open Notification Settings", "openSettings"};
        case NotificationAuthorization::unknown:
        case NotificationAuthorization::authorized:
        case NotificationAuthorization::provisional: break;
    }
    return std::nullopt;
}

PermissionRows permissionRows(NotificationAuthorization authorization, bool canOpenSettings) {
    PermissionRows rows;
    rows.label = std::string(label(authorization));
    switch (authorization) {
        case NotificationAuthorization::notDetermined:
            // Only notDetermined and denied get an explanation; the other states show just the
            // label.
            rows.explanation =
                "Harkwell asks the desktop for permission only when you choose to. Notifications show the provider "
                "and project name, never prompt text.";
            break;
        case NotificationAuthorization::denied:
            rows.explanation = std::string(noNotificationService) + " Events are still recorded.";
            break;
        case NotificationAuthorization::unknown:
        case NotificationAuthorization::authorized:
        case NotificationAuthorization::provisional: break;
    }
    if (auto button = permissionButton(authorization, canOpenSettings)) {
        rows.button = button->title;
        rows.buttonAction = button->action;
    }
    return rows;
}

TimeOfDay timeOfDay(int64_t minuteOfDay) {
    // C++ keeps the sign of the dividend in `%`, so a negative minute is shifted up by a day: −30
    // → 1410 → 23:30. 1500 wraps to 60, which is 01:00.
    int64_t minute = minuteOfDay % 1440;
    if (minute < 0) minute += 1440;
    return {static_cast<int>(minute / 60), static_cast<int>(minute % 60)};
}

int64_t minuteOfDay(TimeOfDay time) {
    // Out-of-range parts are clamped rather than carried over: hour 25 becomes 23 and minute 75
    // becomes 59.
    const int hour = std::clamp(time.hour, 0, 23);
    const int minute = std::clamp(time.minute, 0, 59);
    return int64_t{hour} * 60 + minute;
}

std::string timeOfDayText(int64_t minute) {
    const TimeOfDay time = timeOfDay(minute);
    // Eight bytes hold "HH:MM" and its terminator; timeOfDay keeps the hour at 0–23 and the minute
    // at 0–59, so each takes two digits.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
    return text;
}

bool canStep(double value, int direction, const StepperRange& range) {
    // Direction 0 never steps, and a value already at a bound cannot move past it.
    return direction > 0 ? value < range.upper : direction < 0 && value > range.lower;
}

double stepped(double value, int direction, const StepperRange& range) {
    if (!canStep(value, direction, range)) return value;
    // The clamp lets the last step land on the bound: in dedupeRange, 595 stepped up gives 605,
    // which becomes 600.
    return std::clamp(value + (direction > 0 ? range.step : -range.step), range.lower, range.upper);
}

std::string dedupeText(double seconds) {
    // The fraction is dropped, not rounded.
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    return std::to_string(static_cast<int64_t>(whole)) + " s";
}

// There is no singular form: 1 gives "1 min without events".
std::string staleThresholdText(int64_t minutes) { return std::to_string(minutes) + " min without events"; }

}  // namespace harkwell
