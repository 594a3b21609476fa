/*
 * Converts between the millisecond Date and Unix seconds held as doubles, and shifts and compares
 * Dates. Non-finite input never reaches the integer cast, and finite input is clamped to ±9e15 ms
 * first.
 */
#include "core/capture/Date.h"

#include <cmath>
#include <limits>

namespace harkwell {

using namespace std::chrono;

Date currentDate() {
    return floor<milliseconds>(system_clock::now());
}

Date dateFromUnixSeconds(double seconds) {
    // NaN or an infinity gives Date{}, the Unix epoch.
    if (!std::isfinite(seconds)) return Date{};
    // Clamp before converting: the far ends of a double do not fit in 64-bit milliseconds.
    constexpr double limit = 9.0e15;
    // Floor, not truncation: -0.0005 s gives -0.5 ms, which floors to -1 ms, one millisecond
    // before the epoch.
    double ms = std::floor(seconds * 1000.0);
    if (ms > limit) ms = limit;
    if (ms < -limit) ms = -limit;
    return Date{milliseconds{static_cast<int64_t>(ms)}};
}

double unixSeconds(Date date) {
    return static_cast<double>(date.time_since_epoch().count()) / 1000.0;
}

double secondsBetween(Date from, Date to) {
    return static_cast<double>((to - from).count()) / 1000.0;
}

Date addSeconds(Date date, double seconds) {
    if (!std::isfinite(seconds)) return date;
    constexpr double limit = 9.0e15;
    // Rounds to the nearest millisecond, so 0.0005 s adds 1 ms, where dateFromUnixSeconds would
    // floor.
    double ms = std::round(seconds * 1000.0);
    if (ms > limit) ms = limit;
    if (ms < -limit) ms = -limit;
    return date + milliseconds{static_cast<int64_t>(ms)};
}

Date distantPast() {
    return Date{sys_days{year{1} / January / 1}.time_since_epoch()};
}

}  // namespace harkwell
