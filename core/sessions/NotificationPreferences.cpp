/*
 * Holds the quiet-hours window arithmetic and the JSON form of the notification preferences. The
 * QuietHours constructor wraps both minutes into one day, but decoding writes the stored minutes
 * back unchanged. contains() compares the local minute of the day against a plain window or one
 * that wraps past midnight. Encoding rejects non-finite seconds, and decoding requires every key
 * with its exact JSON type.
 */
#include "core/sessions/NotificationPreferences.h"

#include <cmath>

#include "core/capture/EventCoding.h"

namespace harkwell {

using nlohmann::json;

namespace {

constexpr int64_t minutesPerDay = 1440;

int64_t normalizedMinute(int64_t minute) {
    // The C++ remainder keeps the dividend's sign: -60 % 1440 is -60, which becomes 1380, while
    // 1500 gives 60.
    int64_t rest = minute % minutesPerDay;  // sign of the dividend
    return rest < 0 ? rest + minutesPerDay : rest;
}

bool requireBool(const json& object, const char* key) {
    const json& value = EventCoding::requireMember(object, key);
    // Only a JSON Boolean passes, so a stored 0 or 1 is rejected.
    if (!value.is_boolean()) throw DecodingError(std::string("not a Boolean: ") + key);
    return value.get<bool>();
}

double requireNumber(const json& object, const char* key) {
    const json& value = EventCoding::requireMember(object, key);
    // Integers pass too and are converted to double.
    if (!value.is_number()) throw DecodingError(std::string("not a number: ") + key);
    return value.get<double>();
}

}  // namespace

QuietHours::QuietHours(bool enabled, int64_t startMinute, int64_t endMinute)
    : enabled(enabled), startMinute(normalizedMinute(startMinute)), endMinute(normalizedMinute(endMinute)) {}

bool QuietHours::contains(Date date, const Calendar& calendar) const {
    // An equal start and end is an empty window, never a whole day.
    if (!enabled || startMinute == endMinute) return false;
    DateComponents local = calendar.components(date);
    // The minute of the local day, 0 through 1439 for ordinary clock values.
    int64_t minuteOfDay = static_cast<int64_t>(local.hour) * 60 + local.minute;
    // A plain window includes its start and excludes its end: for 480–1320, minute 480 matches and
    // 1320 does not.
    if (startMinute < endMinute) return startMinute <= minuteOfDay && minuteOfDay < endMinute;
    // A wrapping window such as 1320–480 matches 1320 through 1439 and 0 through 479.
    return minuteOfDay >= startMinute || minuteOfDay < endMinute;
}

NotificationPreferences NotificationPreferences::defaults() {
    // The arguments follow the constructor order: enabled, not paused, all three kind switches on,
    // quiet hours off at 1320–480, 30 s de-duplication, 600 s maximum age, sound on.
    return NotificationPreferences(true, false, true, true, true, QuietHours(false, 1320, 480), 30, 600, true);
}

json encode(const NotificationPreferences& p) {
    for (double seconds : {p.dedupeInterval, p.maxEventAge}) {
        if (!std::isfinite(seconds)) throw EncodingError("a preference in seconds is not a finite number");
    }
    json quiet = json::object();
    quiet["enabled"] = p.quietHours.enabled;
    quiet["startMinute"] = p.quietHours.startMinute;
    quiet["endMinute"] = p.quietHours.endMinute;
    json object = json::object();
    object["enabled"] = p.enabled;
    object["paused"] = p.paused;
    object["notifyOnAttention"] = p.notifyOnAttention;
    object["notifyOnCompletion"] = p.notifyOnCompletion;
    object["notifyOnFailure"] = p.notifyOnFailure;
    object["quietHours"] = quiet;
    object["dedupeInterval"] = p.dedupeInterval;
    object["maxEventAge"] = p.maxEventAge;
    object["playSound"] = p.playSound;
    return object;
}

NotificationPreferences decodeNotificationPreferences(const json& value) {
    if (!value.is_object()) throw DecodingError("preferences are not an object");
    const json& quiet = EventCoding::requireMember(value, "quietHours");
    if (!quiet.is_object()) throw DecodingError("quietHours is not an object");
    // Built through the initializer, then the stored minutes are put back as
    // they were: a stored value is never silently corrected.
    QuietHours quietHours(requireBool(quiet, "enabled"), 0, 0);
    quietHours.startMinute = EventCoding::requireInteger(quiet, "startMinute");
    quietHours.endMinute = EventCoding::requireInteger(quiet, "endMinute");
    return NotificationPreferences(requireBool(value, "enabled"), requireBool(value, "paused"),
                                   requireBool(value, "notifyOnAttention"),
                                   requireBool(value, "notifyOnCompletion"),
                                   requireBool(value, "notifyOnFailure"), quietHours,
                                   requireNumber(value, "dedupeInterval"), requireNumber(value, "maxEventAge"),
                                   requireBool(value, "playSound"));
}

std::string encodeNotificationPreferencesText(const NotificationPreferences& preferences) {
    return EventCoding::dump(encode(preferences));
}

NotificationPreferences decodeNotificationPreferencesText(std::string_view text) {
    // With exceptions disabled, a parse failure yields a discarded value rather than throwing, and
    // it is reported as DecodingError.
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) throw DecodingError("not JSON");
    return decodeNotificationPreferences(value);
}

}  // namespace harkwell
