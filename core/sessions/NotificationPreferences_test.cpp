/*
 * Exercises the quiet-hours window, the two calendars that turn an instant into local clock
 * fields, and the JSON form of the notification preferences. The QuietHours tests build windows
 * from minutes of the day, check how the constructor folds out-of-range values into 0...1439, and
 * probe contains() at boundary instants made by local() through a Calendar. The Calendar tests
 * change the process TZ and put it back at the end, so later tests see the zone they started with.
 * The preference tests encode and decode text and objects. Decoding must throw DecodingError on
 * any missing or mistyped key, ignore extra keys and keep stored minutes as written.
 */
#include "core/sessions/NotificationPreferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/capture/EventCoding.h"
#include "core/sessions/Calendar.h"
#include "core/sessions/SessionsTestSupport.h"

namespace harkwell {
namespace {

using namespace harkwell::testing;
using nlohmann::json;
using namespace std::chrono_literals;

// 2026-01-02 hh:mm:ss in the calendar's zone.
Date local(const Calendar& calendar, int hour, int minute, int second = 0) {
    // The result of date() is dereferenced as present, so callers pass only clock fields inside
    // one day. For example, local(utc, 7, 59, 59) is 07:59:59 UTC on that date.
    return *calendar.date(DateComponents{2026, 1, 2, hour, minute, second});
}

// Each row gives the same value as start and end, and both must come out reduced modulo 1440 into
// 0...1439, with negatives wrapping upward. For example, -60 gives 1380, 1500 gives 60, 2885 gives
// 5 and -2881 gives 1439 (-2881 + 3 * 1440).
TEST(QuietHours, InitializerNormalizesMinutes) {
    struct Row {
        int64_t in, out;
    };
    const Row rows[] = {{-60, 1380}, {1440, 0}, {1500, 60}, {-1440, 0}, {0, 0}, {1439, 1439}, {-1, 1439},
                        {2880 + 5, 5}, {-2881, 1439}};
    for (const Row& row : rows) {
        QuietHours q(true, row.in, row.in);
        EXPECT_EQ(q.startMinute, row.out) << row.in;
        EXPECT_EQ(q.endMinute, row.out) << row.in;
    }
    // Start and end are normalised on their own, so -60 and 1500 become a 23:00-01:00 window that
    // crosses midnight.
    QuietHours q(true, -60, 1500);
    EXPECT_EQ(q.startMinute, 1380);
    EXPECT_EQ(q.endMinute, 60);
}

// Start is inclusive and end is exclusive. A window with start above end matches from start to
// midnight and from midnight up to end. A plain window matches start <= minute < end. Seconds only
// pick the minute: 21:59:59 is still minute 1319, so it is outside a window starting at 1320.
TEST(QuietHours, WindowBoundaries) {
    FixedOffsetCalendar utc;
    struct Row {
        int64_t start, end;
        int hour, minute, second;
        bool inside;
    };
    const Row rows[] = {
        // 22:00-08:00 wraps past midnight.
        {1320, 480, 21, 59, 0, false},
        {1320, 480, 21, 59, 59, false},
        {1320, 480, 22, 0, 0, true},
        {1320, 480, 23, 59, 59, true},
        {1320, 480, 0, 0, 0, true},
        {1320, 480, 7, 59, 59, true},
        {1320, 480, 8, 0, 0, false},
        {1320, 480, 12, 0, 0, false},
        // 09:00-17:00 within one day.
        {540, 1020, 8, 59, 0, false},
        {540, 1020, 9, 0, 0, true},
        {540, 1020, 16, 59, 0, true},
        {540, 1020, 17, 0, 0, false},
        // One minute only.
        {0, 1, 0, 0, 59, true},
        {0, 1, 0, 1, 0, false},
    };
    for (const Row& row : rows) {
        QuietHours q(true, row.start, row.end);
        EXPECT_EQ(q.contains(local(utc, row.hour, row.minute, row.second), utc), row.inside)
            << row.start << "-" << row.end << " at " << row.hour << ":" << row.minute << ":" << row.second;
    }
}

// A window whose start equals its end is empty, not a whole day. A disabled window never matches,
// whatever its minutes. Both rules are checked at every minute of the day.
TEST(QuietHours, EmptyOrDisabledWindowNeverMatches) {
    FixedOffsetCalendar utc;
    for (int minute = 0; minute < 1440; ++minute) {
        Date d = local(utc, minute / 60, minute % 60);
        ASSERT_FALSE(QuietHours(true, 600, 600).contains(d, utc)) << minute;
        ASSERT_FALSE(QuietHours(true, 0, 1440).contains(d, utc)) << minute;  // both normalise to 0
        ASSERT_FALSE(QuietHours(false, 1320, 480).contains(d, utc)) << minute;
        ASSERT_FALSE(QuietHours(false, 0, 1439).contains(d, utc)) << minute;
    }
}

// One UTC instant falls on a different local minute in each calendar, so whether it is quiet
// depends only on the calendar passed in. The +5:30 offset carries 21:30 UTC past midnight to
// 03:00, inside the wrapping window.
TEST(QuietHours, SameInstantInTwoTimeZones) {
    QuietHours q(true, 1320, 480);
    Date instant = *EventCoding::parseTimestamp("2026-01-02T21:30:00.000Z");
    FixedOffsetCalendar utc;
    FixedOffsetCalendar berlin(1h);
    FixedOffsetCalendar newYork(-5h);
    FixedOffsetCalendar kolkata(5h + 30min);
    EXPECT_FALSE(q.contains(instant, utc));      // 21:30
    EXPECT_TRUE(q.contains(instant, berlin));    // 22:30
    EXPECT_FALSE(q.contains(instant, newYork));  // 16:30
    EXPECT_TRUE(q.contains(instant, kolkata));   // 03:00 next day
}

// Only the constructor normalises. A field written afterwards keeps its value, and contains()
// works with it unchanged, so a start no minute of the day can reach still affects the result.
TEST(QuietHours, OutOfRangeMinutesAreUsedAsHeld) {
    FixedOffsetCalendar utc;
    QuietHours q(true, 0, 480);
    q.startMinute = 1500;  // a direct write is not corrected: behaves as 00:00-08:00
    EXPECT_TRUE(q.contains(local(utc, 0, 0), utc));
    EXPECT_TRUE(q.contains(local(utc, 7, 59), utc));
    EXPECT_FALSE(q.contains(local(utc, 8, 0), utc));
    EXPECT_FALSE(q.contains(local(utc, 23, 59), utc));
}

// The same SystemCalendar object gives UTC fields first and +9 hour fields after TZ changes, so
// the zone is taken at call time, not at construction. The old TZ is saved first, so it can be
// restored at the end, or unset if there was none.
TEST(Calendar, SystemCalendarFollowsTheProcessZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    Date instant = *EventCoding::parseTimestamp("2026-07-01T21:30:15.900Z");

    setenv("TZ", "UTC0", 1);
    tzset();
    SystemCalendar system;
    // The .900 fraction does not show in the components, and date() below gives back the
    // whole-second instant.
    EXPECT_EQ(system.components(instant), (DateComponents{2026, 7, 1, 21, 30, 15}));
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(system.components(instant), (DateComponents{2026, 7, 2, 6, 30, 15}));
    EXPECT_EQ(system.date(DateComponents{2026, 7, 2, 6, 30, 15}),
              *EventCoding::parseTimestamp("2026-07-01T21:30:15Z"));
    // At 06:30 local time the 22:00-08:00 window matches under the system zone, though it is 21:30
    // in UTC.
    EXPECT_TRUE(QuietHours(true, 1320, 480).contains(instant, system));

    // tzset() follows each change, because the C library reads TZ again only when tzset() is
    // called.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

// A +2 h offset carries 23:15 UTC on the last day of the year into the next year, and date()
// exactly inverts components().
TEST(Calendar, FixedOffsetRoundTrip) {
    FixedOffsetCalendar east(2h);
    Date instant = *EventCoding::parseTimestamp("2026-12-31T23:15:00.000Z");
    EXPECT_EQ(east.components(instant), (DateComponents{2027, 1, 1, 1, 15, 0}));
    EXPECT_EQ(east.date(DateComponents{2027, 1, 1, 1, 15, 0}), instant);
    // Before 1970 the whole seconds still round toward the past.
    FixedOffsetCalendar utc;
    // Seconds are floored, not truncated toward zero. Half a second before the epoch therefore
    // gives 23:59:59 of the day before, not 00:00:00.
    EXPECT_EQ(utc.components(*EventCoding::parseTimestamp("1969-12-31T23:59:59.500Z")),
              (DateComponents{1969, 12, 31, 23, 59, 59}));
}

// The constructor arguments follow the order of the stored keys: enabled, paused,
// notifyOnAttention, notifyOnCompletion, notifyOnFailure, quietHours, dedupeInterval, maxEventAge,
// playSound.
TEST(NotificationPreferences, DefaultsAndRoundTrip) {
    NotificationPreferences d = NotificationPreferences::defaults();
    EXPECT_EQ(d, NotificationPreferences(true, false, true, true, true, QuietHours(false, 1320, 480), 30, 600, true));

    // Every switch is flipped from its default, and the dedupe interval is fractional, so the text
    // round trip has to carry each value exactly.
    NotificationPreferences custom(false, true, false, true, false, QuietHours(true, 60, 1380), 12.5, 90, false);
    std::string text = encodeNotificationPreferencesText(custom);
    EXPECT_EQ(decodeNotificationPreferencesText(text), custom);
    json object = json::parse(text);
    // Quiet hours are a nested object whose minutes are written as JSON integers, and the top
    // level has exactly nine keys.
    EXPECT_EQ(object["quietHours"], json::parse(R"({"enabled":true,"startMinute":60,"endMinute":1380})"));
    EXPECT_TRUE(object["quietHours"]["startMinute"].is_number_integer());
    EXPECT_EQ(object.size(), 9u);
}

// This is the stored form of defaults(). Each strictness row spoils its own fresh copy of it.
json storedDefaults() {
    return json::parse(R"({"enabled":true,"paused":false,"notifyOnAttention":true,"notifyOnCompletion":true,
        "notifyOnFailure":true,"quietHours":{"enabled":false,"startMinute":1320,"endMinute":480},
        "dedupeInterval":30,"maxEventAge":600,"playSound":true})");
}

// Every key must be present with its own JSON type. A boolean is not accepted as 0 or as text,
// numbers are not accepted as text or null, and minutes must be integers. Text that is not JSON,
// or JSON that is not an object, also throws.
TEST(NotificationPreferences, DecodingIsStrict) {
    EXPECT_EQ(decodeNotificationPreferences(storedDefaults()), NotificationPreferences::defaults());

    struct Row {
        const char* name;
        std::function<void(json&)> spoil;
    };
    const Row rows[] = {
        {"no playSound", [](json& o) { o.erase("playSound"); }},
        {"dedupeInterval text", [](json& o) { o["dedupeInterval"] = "30"; }},
        {"maxEventAge null", [](json& o) { o["maxEventAge"] = nullptr; }},
        {"paused as 0", [](json& o) { o["paused"] = 0; }},
        {"enabled as text", [](json& o) { o["enabled"] = "true"; }},
        {"no quietHours", [](json& o) { o.erase("quietHours"); }},
        {"quietHours not object", [](json& o) { o["quietHours"] = 5; }},
        {"quiet no enabled", [](json& o) { o["quietHours"].erase("enabled"); }},
        {"quiet endMinute missing", [](json& o) { o["quietHours"].erase("endMinute"); }},
        {"quiet startMinute fractional", [](json& o) { o["quietHours"]["startMinute"] = 1320.5; }},
        {"quiet startMinute text", [](json& o) { o["quietHours"]["startMinute"] = "1320"; }},
    };
    for (const Row& row : rows) {
        // A fresh copy per row means each throw comes from exactly one spoiled key.
        json spoiled = storedDefaults();
        row.spoil(spoiled);
        EXPECT_THROW(decodeNotificationPreferences(spoiled), DecodingError) << row.name;
    }
    EXPECT_THROW(decodeNotificationPreferencesText("not json"), DecodingError);
    EXPECT_THROW(decodeNotificationPreferencesText("[1]"), DecodingError);
}

// Decoding keeps a stored start of 1500 as written, unlike the constructor, and it accepts a
// fractional dedupeInterval and skips unknown keys. The kept start then behaves as in
// OutOfRangeMinutesAreUsedAsHeld: 00:30 is inside the window and 23:30 is outside.
TEST(NotificationPreferences, StoredMinutesAreNotNormalizedAndExtraKeysIgnored) {
    json stored = storedDefaults();
    stored["quietHours"]["startMinute"] = 1500;
    stored["quietHours"]["enabled"] = true;
    stored["futureSetting"] = {{"x", 1}};
    stored["dedupeInterval"] = 2.5;
    NotificationPreferences p = decodeNotificationPreferences(stored);
    EXPECT_EQ(p.quietHours.startMinute, 1500);
    EXPECT_EQ(p.quietHours.endMinute, 480);
    EXPECT_EQ(p.dedupeInterval, 2.5);
    FixedOffsetCalendar utc;
    EXPECT_TRUE(p.quietHours.contains(local(utc, 0, 30), utc));
    EXPECT_FALSE(p.quietHours.contains(local(utc, 23, 30), utc));
}

}  // namespace
}  // namespace harkwell
