#pragma once
// Points in time, held at millisecond precision everywhere: the spool, the
// database and the reducer must all see the same instant for one event.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harkwell {

using Date = std::chrono::sys_time<std::chrono::milliseconds>;
using Milliseconds = std::chrono::milliseconds;

// The current wall-clock time, cut to whole milliseconds.
Date currentDate();

// Date from Unix seconds (fractions kept to the millisecond, truncated toward
// the past) and back.
Date dateFromUnixSeconds(double seconds);
double unixSeconds(Date date);

// Seconds from `from` to `to` (negative when `to` is earlier).
double secondsBetween(Date from, Date to);
Date addSeconds(Date date, double seconds);

// "Distant past": 0001-01-01T00:00:00.000Z, used where a date must sort before all others.
Date distantPast();

// The clock decisions read, so tests can pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override { return currentDate(); }
};

}  // namespace harkwell
