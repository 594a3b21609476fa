/*
 * Converts between instants and calendar fields, either in the process's time zone through
 * localtime_r/mktime or at a fixed UTC offset through gmtime_r/timegm, after dropping fractional
 * seconds.
 */
#include "core/sessions/Calendar.h"

#include <ctime>

namespace harkwell {

using namespace std::chrono;

namespace {

// struct tm counts years from 1900 and months from 0; both are shifted back to calendar numbers.
DateComponents fromTm(const std::tm& tm) {
    return DateComponents{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::tm toTm(const DateComponents& c) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    return tm;
}

std::time_t wholeSeconds(Date date) {
    // floor rounds toward negative infinity, so an instant half a second before the epoch becomes
    // -1 s, not 0.
    return static_cast<std::time_t>(floor<seconds>(date).time_since_epoch().count());
}

}  // namespace

DateComponents SystemCalendar::components(Date date) const {
    std::time_t t = wholeSeconds(date);
    std::tm tm{};
    // On failure every field is 0, as Calendar promises.
    if (localtime_r(&t, &tm) == nullptr) return {};
    return fromTm(tm);
}

std::optional<Date> SystemCalendar::date(const DateComponents& components) const {
    std::tm tm = toTm(components);
    tm.tm_isdst = -1;  // let the zone rules decide
    std::time_t t = std::mktime(&tm);
    // mktime returns -1 both on error and for the valid instant one second before the epoch.
    // Results dated 1969-12-31 (tm_year 69, tm_mon 11) are therefore kept.
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) {
        return std::nullopt;
    }
    return Date{duration_cast<milliseconds>(seconds{t})};
}

DateComponents FixedOffsetCalendar::components(Date date) const {
    // Shifts the instant by the offset and then reads the fields as UTC. For example, offset +3600
    // turns epoch 0 into 01:00 on 1970-01-01.
    std::time_t t = wholeSeconds(date) + static_cast<std::time_t>(offset_.count());
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return {};
    return fromTm(tm);
}

std::optional<Date> FixedOffsetCalendar::date(const DateComponents& components) const {
    std::tm tm = toTm(components);
    std::time_t t = timegm(&tm);
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) {
        return std::nullopt;
    }
    // The inverse: local 01:00 on 1970-01-01 with offset +3600 gives timegm 3600, and subtracting
    // the offset returns instant 0.
    return Date{duration_cast<milliseconds>(seconds{t - static_cast<std::time_t>(offset_.count())})};
}

}  // namespace harkwell
