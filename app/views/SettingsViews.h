#pragma once
// The choices and value texts of the notification and general settings, the
// permission rows per authorization, quiet-hours minutes as a time of day,
// and the steppers' bounds. A control shows the stored value; it writes only
// what the user picks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/AppEnums.h"
#include "core/capture/AgentEvent.h"

namespace harkwell {

// One entry of a picker.
struct Choice {
    std::string label;
    int64_t value = 0;

    bool operator==(const Choice&) const = default;
};

// "Off" (0), then "Every 5 min", "Every 10 min", "Every 15 min", "Every 30 min".
std::vector<Choice> reminderChoices();
// "7 days", "30 days", "90 days", "Until I clear it" (0).
std::vector<Choice> retentionChoices();
// The entry showing `value`; none when the stored value is no entry's (then
// nothing is selected, and nothing is written until the user picks one).
std::optional<size_t> choiceIndex(const std::vector<Choice>& choices, int64_t value);

// The agent pickers of the sessions and activity screens: "All Providers"
// (every agent), then each agent by its display name. A choice's value is
// its position: 0 for every agent.
std::vector<Choice> providerFilterChoices();
int64_t providerChoiceValue(const std::optional<Provider>& provider);
// Every agent for 0 or a value that is no choice's.
std::optional<Provider> providerOfChoice(int64_t value);

// The Notifications screen's footer of the click and reminder section.
std::string reminderFooter();

// On Linux the permission is denied only when no notification server runs:
// every screen says that, in these words, rather than naming a setting.
inline constexpr std::string_view noNotificationService = "No notification service is running on this desktop.";

// The button that moves the permission on: "Enable Notifications" ("request")
// while not asked yet, "Open Notification Settings" ("openSettings") while
// denied and the desktop has a settings program to open (`canOpenSettings`);
// none otherwise. The settings and the welcome checklist both offer it.
struct PermissionButton {
    std::string title;
    std::string action;
};
std::optional<PermissionButton> permissionButton(NotificationAuthorization authorization, bool canOpenSettings);

// The permission section's rows for an authorization.
struct PermissionRows {
    std::string label;                      // the permission's value text
    std::optional<std::string> explanation; // not asked yet, or denied
    std::optional<std::string> button;      // "Enable Notifications" or "Open Notification Settings"
    std::string buttonAction;               // "request" or "openSettings"

    bool operator==(const PermissionRows&) const = default;
};
PermissionRows permissionRows(NotificationAuthorization authorization, bool canOpenSettings);

// Quiet hours keep minutes after local midnight; the picker shows them as a
// time of day, converted directly (never through a date of today, which
// moves by an hour on a day the clocks change).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay&) const = default;
};
// A stored minute outside one day is shown as the time it wraps to.
TimeOfDay timeOfDay(int64_t minuteOfDay);
// The minute the user picked: hour × 60 + minute, both taken into their range.
int64_t minuteOfDay(TimeOfDay time);
// "22:00".
std::string timeOfDayText(int64_t minuteOfDay);

// A stepper's next value: one step up or down, kept within its bounds.
struct StepperRange {
    double lower = 0;
    double upper = 0;
    double step = 1;
};
inline constexpr StepperRange dedupeRange{10, 600, 10};
inline constexpr StepperRange staleThresholdRange{5, 240, 5};
double stepped(double value, int direction, const StepperRange& range);
bool canStep(double value, int direction, const StepperRange& range);

// "30 s": the whole seconds of the repeat suppression.
std::string dedupeText(double seconds);
// "15 min without events".
std::string staleThresholdText(int64_t minutes);

}  // namespace harkwell
