#pragma once
// The date and time styles every view uses, in one place, so that
// the status sentence, the rows and the sheets write a moment the same way.
// Dates are written for the user's locale and time zone:
//
//   abbreviated date   "Dec 14, 2026"   (en_US; "14 Dec 2026" en_GB, "14. Dez. 2026" de_DE)
//   short time         "8:38 AM"        (hours and minutes, never seconds)
//   standard time      "8:38:49 AM"     (with seconds)
//
// A date and a time are joined as the locale joins them in a sentence
// ("Dec 14, 2026 at 8:38 AM" in English, "14.12.2026, 08:38"-style with a
// comma elsewhere). Qt 6.4 has no medium date style, so the abbreviated date
// is the locale's long date without its weekday and with short month names;
// the time styles are the locale's short time with seconds taken out or put in.

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "app/state/DateWriting.h"
#include "core/capture/Date.h"

namespace harkwell::DateStyles {

// Each takes the locale and zone to write for; the defaults are the user's.
QString abbreviatedDate(Date date, const QLocale& locale = QLocale(),
                        const QTimeZone& zone = QTimeZone::systemTimeZone());
QString shortTime(Date date, const QLocale& locale = QLocale(), const QTimeZone& zone = QTimeZone::systemTimeZone());
QString standardTime(Date date, const QLocale& locale = QLocale(),
                     const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Dec 14, 2026 at 8:38 AM": status explanations, ages older than a day.
QString abbreviatedDateShortTime(Date date, const QLocale& locale = QLocale(),
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Dec 14, 2026 at 8:38:49 AM": first-seen times, event rows, backups.
QString abbreviatedDateStandardTime(Date date, const QLocale& locale = QLocale(),
                                    const QTimeZone& zone = QTimeZone::systemTimeZone());

// The styles above in the user's locale and zone, for the screens' rules.
const DateWriting& writing();

// The Qt format patterns behind the styles above.
QString abbreviatedDateFormat(const QLocale& locale);
QString shortTimeFormat(const QLocale& locale);
QString standardTimeFormat(const QLocale& locale);

}  // namespace harkwell::DateStyles
