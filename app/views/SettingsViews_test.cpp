/*
 * Tests the settings screen's helpers by calling each one with fixed inputs and comparing the
 * result with exact values. The helpers cover the choice lists for reminders, retention and the
 * agent filter, and the lookup from a stored value to a list position. They also cover the footer
 * and value texts, the permission rows for each notification authorization, and the conversion
 * between minute of day and hour and minute. The last group is the bounded steppers. If a label,
 * an entry order or a clamp rule changes, the matching expectation here has to change too.
 */
#include "app/views/SettingsViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace harkwell {
namespace {

TEST(SettingsChoices, ReminderAndRetentionEntries) {
    // Order is checked as well as labels and values, because choiceIndex returns a position in
    // this vector.
    EXPECT_EQ(reminderChoices(), (std::vector<Choice>{{"Off", 0},
                                                      {"Every 5 min", 5},
                                                      {"Every 10 min", 10},
                                                      {"Every 15 min", 15},
                                                      {"Every 30 min", 30}}));
    EXPECT_EQ(retentionChoices(),
              (std::vector<Choice>{{"7 days", 7}, {"30 days", 30}, {"90 days", 90}, {"Until I clear it", 0}}));
}

TEST(SettingsChoices, AStoredValueOutsideTheChoicesSelectsNothing) {
    const auto reminders = reminderChoices();
    EXPECT_EQ(choiceIndex(reminders, 0), 0u);
    EXPECT_EQ(choiceIndex(reminders, 30), 4u);
    // A value that matches no entry yields nullopt rather than the nearest entry, so 7 selects
    // neither "Off" nor "Every 5 min".
    EXPECT_EQ(choiceIndex(reminders, 7), std::nullopt);
    EXPECT_EQ(choiceIndex(reminders, -1), std::nullopt);
    const auto retention = retentionChoices();
    EXPECT_EQ(choiceIndex(retention, 0), 3u);
    EXPECT_EQ(choiceIndex(retention, 14), std::nullopt);
}

TEST(SettingsChoices, TheAgentPickersOfferEveryAgentThenEachByItsPosition) {
    EXPECT_EQ(providerFilterChoices(),
              (std::vector<Choice>{{"All Providers", 0}, {"Claude Code", 1}, {"Codex CLI", 2}}));
    // Each row is checked both ways, so providerChoiceValue and providerOfChoice stay inverses: 0
    // is no provider (all), then 1 and 2 by position.
    const struct {
        std::optional<Provider> provider;
        int64_t value;
    } cases[] = {{std::nullopt, 0}, {Provider::claudeCode, 1}, {Provider::codexCLI, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(providerChoiceValue(c.provider), c.value);
        EXPECT_EQ(providerOfChoice(c.value), c.provider);
    }
    // Values past the last provider or below zero give nullopt, not "all", so only 0 means every
    // agent.
    EXPECT_EQ(providerOfChoice(3), std::nullopt);
    EXPECT_EQ(providerOfChoice(-1), std::nullopt);
}

TEST(SettingsTexts, ReminderFooterAndValueTexts) {
    const std::string footer = reminderFooter();
    EXPECT_NE(footer.find("Reminders repeat at most 3 times per wait and follow pause and quiet hours."),
              std::string::npos);
    // The jump here never selects tabs or asks for automation.
    EXPECT_EQ(footer.find("iTerm2"), std::string::npos);
    EXPECT_EQ(dedupeText(30), "30 s");
    // dedupeText truncates instead of rounding: 45.9 shows "45 s".
    EXPECT_EQ(dedupeText(45.9), "45 s");
    // NaN is shown as "0 s" rather than as "nan s".
    EXPECT_EQ(dedupeText(std::numeric_limits<double>::quiet_NaN()), "0 s");
    EXPECT_EQ(staleThresholdText(15), "15 min without events");
}

TEST(PermissionSection, RowsPerAuthorization) {
    using A = NotificationAuthorization;
    // States that need nothing from the user get neither explanation nor button; rawValue(a) in
    // the failure message names the failing state.
    for (A a : {A::unknown, A::authorized, A::provisional}) {
        const auto rows = permissionRows(a, true);
        EXPECT_FALSE(rows.explanation) << rawValue(a);
        EXPECT_FALSE(rows.button) << rawValue(a);
    }
    EXPECT_EQ(permissionRows(A::unknown, true).label, "Checking\u2026");
    EXPECT_EQ(permissionRows(A::provisional, true).label, "Allowed quietly");
    // A not-yet-asked state offers the request button whatever the second argument is.
    for (bool settingsProgram : {true, false}) {
        const auto asked = permissionRows(A::notDetermined, settingsProgram);
        EXPECT_EQ(asked.label, "Not requested yet");
        EXPECT_EQ(asked.button, "Enable Notifications");
        EXPECT_EQ(asked.buttonAction, "request");
    }
    // Denied means no notification service runs: the row, the text under it
    // and the result of a test all say so; the settings button shows only
    // where a settings program is there to open.
    const auto denied = permissionRows(A::denied, true);
    EXPECT_EQ(denied.label, "No notification service running");
    EXPECT_EQ(denied.explanation, "No notification service is running on this desktop. Events are still recorded.");
    EXPECT_EQ(denied.button, "Open Notification Settings");
    EXPECT_EQ(denied.buttonAction, "openSettings");
    // Without a settings program the explanation stays the same and only the button goes.
    const auto nothingToOpen = permissionRows(A::denied, false);
    EXPECT_EQ(nothingToOpen.explanation, denied.explanation);
    EXPECT_FALSE(nothingToOpen.button);
}

TEST(QuietHoursTime, MinutesAndTimesOfDayConvertDirectly) {
    struct Case {
        int64_t minute;
        TimeOfDay time;
        const char* text;
    };
    // Each case is checked three ways: minute to TimeOfDay, TimeOfDay back to minute, and
    // zero-padded text; e.g. 150 is 2 h 30 min, "02:30".
    for (const Case& c : {Case{1320, {22, 0}, "22:00"}, Case{480, {8, 0}, "08:00"}, Case{0, {0, 0}, "00:00"},
                          Case{1439, {23, 59}, "23:59"}, Case{1410, {23, 30}, "23:30"},
                          Case{150, {2, 30}, "02:30"}}) {
        EXPECT_EQ(timeOfDay(c.minute), c.time) << c.minute;
        EXPECT_EQ(minuteOfDay(c.time), c.minute) << c.text;
        EXPECT_EQ(timeOfDayText(c.minute), c.text);
    }
    // Stored minutes outside one day (an edited settings file) show where they wrap to.
    EXPECT_EQ(timeOfDay(1500), (TimeOfDay{1, 0}));
    // Out-of-day minutes wrap modulo 1440: 1500 - 1440 = 60 is 01:00, and -60 + 1440 = 1380 is
    // 23:00.
    EXPECT_EQ(timeOfDay(-60), (TimeOfDay{23, 0}));
    // A picked time never leaves the day.
    EXPECT_EQ(minuteOfDay({24, 70}), 1439);
    // minuteOfDay clamps rather than wraps: {24, 70} gives 1439, the day's last minute, and
    // negatives give 0.
    EXPECT_EQ(minuteOfDay({-1, -5}), 0);
}

TEST(Steppers, StayWithinTheirBoundsAndMoveInSteps) {
    // Per these cases, dedupeRange moves by 10 between 10 and 600; at a bound stepped returns the
    // value unchanged and canStep is false.
    EXPECT_EQ(stepped(30, +1, dedupeRange), 40);
    EXPECT_EQ(stepped(30, -1, dedupeRange), 20);
    EXPECT_EQ(stepped(10, -1, dedupeRange), 10);
    EXPECT_FALSE(canStep(10, -1, dedupeRange));
    EXPECT_EQ(stepped(600, +1, dedupeRange), 600);
    EXPECT_FALSE(canStep(600, +1, dedupeRange));
    // The step is clamped at the top: 595 + 10 would be 605, so the result is 600.
    EXPECT_EQ(stepped(595, +1, dedupeRange), 600);
    // A stored value below the range only moves up, into the range.
    EXPECT_FALSE(canStep(5, -1, dedupeRange));
    // 5 + 10 = 15, already inside the range.
    EXPECT_EQ(stepped(5, +1, dedupeRange), 15);
    // Per these cases, staleThresholdRange moves by 5 between 5 and 240.
    EXPECT_EQ(stepped(15, -1, staleThresholdRange), 10);
    EXPECT_EQ(stepped(5, -1, staleThresholdRange), 5);
    EXPECT_EQ(stepped(240, +1, staleThresholdRange), 240);
}

}  // namespace
}  // namespace harkwell
