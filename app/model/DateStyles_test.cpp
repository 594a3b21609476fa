/*
 * Checks that DateStyles writes one fixed instant as each locale's abbreviated date with a short
 * or a standard time, that the separate time and date styles agree with it, and that the screens'
 * DateWriting gives the same text as the matching style.
 */
#include "app/model/DateStyles.h"

#include <gtest/gtest.h>

#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

// Every string passed here must parse, because the optional result is dereferenced without a
// check.
Date at(const char* iso) { return *EventCoding::parseTimestamp(iso); }

TEST(DateStyles, DatesAndTimesInTheLocaleStyles) {
    // The half second shows that seconds are cut off, not rounded: 49.500 is written as 49, never
    // 50.
    const Date morning = at("2026-12-14T08:38:49.500Z");
    // A fixed UTC zone keeps the expected hours the same on any machine, whatever its own zone.
    const QTimeZone utc = QTimeZone::utc();
    struct Row {
        const char* locale;
        const char* withShortTime;
        const char* withStandardTime;
    };
    // Each row holds a locale name, the text expected with hours and minutes, and the text
    // expected with seconds as well.
    const Row rows[] = {
        {"en_US", "Dec 14, 2026 at 8:38 AM", "Dec 14, 2026 at 8:38:49 AM"},
        {"en_GB", "14 Dec 2026 at 08:38", "14 Dec 2026 at 08:38:49"},
        {"de_DE", "14. Dez. 2026, 08:38", "14. Dez. 2026, 08:38:49"},
        {"fi_FI", "14. jouluk. 2026, 8.38", "14. jouluk. 2026, 8.38.49"},
        {"hu_HU", "2026. dec. 14., 8:38", "2026. dec. 14., 8:38:49"},
        {"ja_JP", "2026年12月14日, 8:38", "2026年12月14日, 8:38:49"},
        // The C locale's short time has seconds; the short style never does.
        {"C", "14 Dec 2026, 08:38", "14 Dec 2026, 08:38:49"},
    };
    for (const Row& row : rows) {
        const QLocale locale(row.locale);
        // The locale name streamed after each check tells which row failed.
        EXPECT_EQ(DateStyles::abbreviatedDateShortTime(morning, locale, utc).toStdString(), row.withShortTime)
            << row.locale;
        EXPECT_EQ(DateStyles::abbreviatedDateStandardTime(morning, locale, utc).toStdString(), row.withStandardTime)
            << row.locale;
    }
    // The en_US parts are checked one by one, so a failing combined row can be traced to the time
    // or to the date.
    const QLocale us("en_US");
    EXPECT_EQ(DateStyles::shortTime(morning, us, utc), "8:38 AM");
    EXPECT_EQ(DateStyles::standardTime(morning, us, utc), "8:38:49 AM");
    EXPECT_EQ(DateStyles::abbreviatedDate(morning, us, utc), "Dec 14, 2026");
    // The zone decides the day and the hour.
    EXPECT_EQ(DateStyles::abbreviatedDateShortTime(at("2026-12-14T23:30:00Z"), us, QTimeZone(3600)),
              "Dec 15, 2026 at 12:30 AM");
}

// The screens' rules take the styles by their names; each name writes its
// own style, in the user's locale and zone.
TEST(DateStyles, TheScreensWritingGivesEachStyleUnderItsName) {
    const Date morning = at("2026-12-14T08:38:49.500Z");
    // The calls here pass no locale or zone, so they use the user's own; the styles' QString
    // results are converted to match DateWriting's std::string.
    const DateWriting& dates = DateStyles::writing();
    EXPECT_EQ(dates.dateShortTime(morning), DateStyles::abbreviatedDateShortTime(morning).toStdString());
    EXPECT_EQ(dates.dateStandardTime(morning), DateStyles::abbreviatedDateStandardTime(morning).toStdString());
    EXPECT_EQ(dates.shortTime(morning), DateStyles::shortTime(morning).toStdString());
    EXPECT_EQ(dates.standardTime(morning), DateStyles::standardTime(morning).toStdString());
}

}  // namespace
}  // namespace harkwell
