#pragma once
// Wall-clock time of day for a point in time. Decisions that depend on the
// user's local time (quiet hours) take a Calendar, so tests can pin a zone
// instead of depending on the machine's.

#include <chrono>
#include <optional>

#include "core/capture/Date.h"

namespace harkwell {

// Local calendar fields of one instant. Seconds are whole; the fraction is dropped.
struct DateComponents {
    int year = 0;
    int month = 0;   // 1...12
    int day = 0;     // 1...31
    int hour = 0;    // 0...23
    int minute = 0;  // 0...59
    int second = 0;  // 0...60

    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    virtual ~Calendar() = default;
    // The local fields of `date`. A field the platform cannot give reads 0.
    virtual DateComponents components(Date date) const = 0;
    // The instant whose local fields are `components` (whole seconds), or
    // nothing when the platform cannot map it.
    virtual std::optional<Date> date(const DateComponents& components) const = 0;
};

// The process's own time zone (localtime_r / mktime, so TZ and /etc/localtime apply).
class SystemCalendar final : public Calendar {
public:
    DateComponents components(Date date) const override;
    std::optional<Date> date(const DateComponents& components) const override;
};

// A zone with a fixed offset from UTC (gmtime_r / timegm), independent of
// the machine's settings. Positive offsets lie east of Greenwich.
class FixedOffsetCalendar final : public Calendar {
public:
    explicit FixedOffsetCalendar(std::chrono::seconds offsetFromUTC = std::chrono::seconds{0})
        : offset_(offsetFromUTC) {}
    DateComponents components(Date date) const override;
    std::optional<Date> date(const DateComponents& components) const override;
    std::chrono::seconds offset() const { return offset_; }

private:
    std::chrono::seconds offset_;
};

}  // namespace harkwell
