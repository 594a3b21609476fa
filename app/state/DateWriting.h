#pragma once
// How the screens write a moment. The rules that show a date take one of
// these: the app passes the user's locale and time zone (DateStyles), tests
// a fixed writer.

#include "core/sessions/SessionSnapshot.h"

namespace harkwell {

struct DateWriting {
    TimeFormatter dateShortTime;     // "Dec 14, 2026 at 8:38 AM"
    TimeFormatter dateStandardTime;  // "Dec 14, 2026 at 8:38:49 AM"
    TimeFormatter shortTime;         // "8:38 AM"
    TimeFormatter standardTime;      // "8:38:49 AM"
};

}  // namespace harkwell
