#include "app/model/DateStyles.h"

#include <gtest/gtest.h>

#include "core/capture/EventCoding.h"

namespace harkwell {
namespace {

Date at(const char* iso) { return *EventCoding::parseTimestamp(iso); }

TEST(DateStyles, DatesAndTimesInTheLocaleStyles) {
    const Date morning = at("2026-12-14T08:38:49.500Z");
    const QTimeZone utc = QTimeZone::utc();
    struct Row {
        const char* locale;
        const char* withShortTime;
        const char* withStandardTime;
    };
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
        EXPECT_EQ(DateStyles::abbreviatedDateShortTime(morning, locale, utc).toStdString(), row.withShortTime)
            << row.locale;
        EXPECT_EQ(DateStyles::abbreviatedDateStandardTime(morning, locale, utc).toStdString(), row.withStandardTime)
            << row.locale;
    }
    const QLocale us("en_US");
    EXPECT_EQ(DateStyles::shortTime(morning, us, utc), "8:38 AM");
    EXPECT_EQ(DateStyles::standardTime(morning, us, utc), "8:38:49 AM");
    EXPECT_EQ(DateStyles::abbreviatedDate(morning, us, utc), "Dec 14, 2026");
    // The zone decides the day and the hour.
    EXPECT_EQ(DateStyles::abbreviatedDateShortTime(at("2026-12-14T23:30:00Z"), us, QTimeZone(3600)),
              "Dec 15, 2026 at 12:30 AM");
}

TEST(DateStyles, DurationsInAbbreviatedUnits) {
    struct Row {
        double seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, "0s"},       {-12, "0s"},         {0.9, "0s"},          {59, "59s"},      {60, "1m"},
        {61, "1m 1s"},   {3599, "59m 59s"},   {3599.9, "59m 59s"},  {3600, "1h"},     {3659, "1h"},
        {3660, "1h 1m"}, {7325, "2h 2m"},     {90000, "25h"},
    };
    for (const Row& row : rows) EXPECT_EQ(DateStyles::duration(row.seconds).toStdString(), row.text) << row.seconds;
    EXPECT_EQ(DateStyles::duration(std::nan("")), QStringLiteral("\u2014"));
}

}  // namespace
}  // namespace harkwell
