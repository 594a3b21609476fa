#pragma once
// The user's notification settings and the nightly quiet-hours window.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/capture/Date.h"
#include "core/sessions/Calendar.h"

namespace harkwell {

struct QuietHours {
    bool enabled;
    // Minutes of the local day: the window includes startMinute, excludes
    // endMinute and wraps past midnight. Fields written directly (or decoded)
    // are used as they are.
    int64_t startMinute;
    int64_t endMinute;

    // Brings both minutes into 0...1439 (-60 -> 1380, 1500 -> 60).
    QuietHours(bool enabled, int64_t startMinute, int64_t endMinute);

    // Whether `date`'s local time of day (in `calendar`) lies in the window.
    // A disabled window, or one whose start equals its end, never matches.
    bool contains(Date date, const Calendar& calendar) const;

    bool operator==(const QuietHours&) const = default;
};

struct NotificationPreferences {
    bool enabled;
    bool paused;
    bool notifyOnAttention;
    bool notifyOnCompletion;
    bool notifyOnFailure;
    QuietHours quietHours;
    double dedupeInterval;  // seconds
    double maxEventAge;     // seconds
    bool playSound;

    // Stores the values as given; validates none.
    NotificationPreferences(bool enabled, bool paused, bool notifyOnAttention, bool notifyOnCompletion,
                            bool notifyOnFailure, QuietHours quietHours, double dedupeInterval,
                            double maxEventAge, bool playSound)
        : enabled(enabled),
          paused(paused),
          notifyOnAttention(notifyOnAttention),
          notifyOnCompletion(notifyOnCompletion),
          notifyOnFailure(notifyOnFailure),
          quietHours(quietHours),
          dedupeInterval(dedupeInterval),
          maxEventAge(maxEventAge),
          playSound(playSound) {}

    // What the app uses when nothing usable is stored: everything on except
    // `paused`, quiet hours off (22:00-08:00), 30 s de-duplication, 600 s age.
    static NotificationPreferences defaults();

    bool operator==(const NotificationPreferences&) const = default;
};

// The stored form (user-defaults key "notificationPreferences.v1").
// Throws EncodingError when a number of seconds is not finite.
nlohmann::json encode(const NotificationPreferences& preferences);
// Strict: every key present with its type, or DecodingError. Minutes are taken as stored.
NotificationPreferences decodeNotificationPreferences(const nlohmann::json& value);
std::string encodeNotificationPreferencesText(const NotificationPreferences& preferences);
NotificationPreferences decodeNotificationPreferencesText(std::string_view text);

}  // namespace harkwell
