// The date functions on hand-computed values: day 0 and the days before it, leap years, the
// ends of the calendar, week numbers, moving by months and years, spans, comparisons and texts.
#include "Program_Fixture.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Check runs each script through the ProgramTest fixture and compares its formatted result.
class Dates : public ProgramTest {};

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. Fractional arguments are rounded: 2000.4,
// 0.6 and 1.49 give 1 January 2000. Invalid dates and times give 0, such as 29 February 1900,
// years 0 and 10000, hour 24 or second 60. Before day 0 the time fraction adds to the day's
// magnitude, so 29 December at 6:00 is -1.25, not -0.75.
TEST_F(Dates, MakingDatesAndTimes) {
    Check({
        {"return date_create_date(1899, 12, 30)", "0"},
        {"return date_create_date(1899, 12, 29)", "-1"},
        {"return date_create_date(1900, 1, 1)", "2"},
        {"return date_create_date(2000, 1, 1)", "36526"},
        {"return date_create_date(2000, 2, 29)", "36585"},
        {"return date_create_date(1, 1, 1)", "-693593"},
        {"return date_create_date(9999, 12, 31)", "2958465"},
        {"return date_create_date(2000.4, 0.6, 1.49)", "36526"},
        {"return date_create_date(1900, 2, 29)", "0"},
        {"return date_create_date(0, 1, 1)", "0"},
        {"return date_create_date(10000, 1, 1)", "0"},
        {"return date_create_datetime(1899, 12, 29, 6, 0, 0)", "-1.25"},
        {"return date_create_datetime(2000, 1, 1, 12, 0, 0)", "36526.5"},
        {"return date_create_datetime(2000, 1, 1, 24, 0, 0)", "0"},
        {"return date_create_time(18, 0, 0)", "0.75"},
        {"return date_create_time(0, 0, 60)", "0"},
    });
}

// Leap years are divisible by 4, except centuries not divisible by 400: 2000 is a leap year, while
// 1900 and 2100 are not.
TEST_F(Dates, Validity) {
    Check({
        {"return date_valid_date(2000, 2, 29)", "1"},
        {"return date_valid_date(2024, 2, 29)", "1"},
        {"return date_valid_date(2100, 2, 29)", "0"},
        {"return date_valid_date(1900, 2, 29)", "0"},
        {"return date_valid_date(2020, 4, 31)", "0"},
        {"return date_valid_date(2020, 13, 1)", "0"},
        {"return date_valid_date(2020, 1, 0)", "0"},
        {"return date_valid_date(9999, 12, 31)", "1"},
        {"return date_valid_time(23, 59, 59)", "1"},
        {"return date_valid_time(12, 60, 0)", "0"},
        {"return date_valid_time(-1, 0, 0)", "0"},
        {"return date_valid_datetime(2000, 2, 29, 23, 59, 59)", "1"},
        {"return date_valid_datetime(2001, 2, 29, 0, 0, 0)", "0"},
    });
}

// For -0.25, the day is 30 December (day 0) and the hour is 6, giving 30 × 100 + 6 = 3006. Weekday
// 7 is Saturday and 1 is Sunday.
TEST_F(Dates, FieldsAroundDayZero) {
    Check({
        // -1.25 is 29 December 1899 at 6:00: the fraction counts forward from midnight.
        {"d = -1.25; return string(date_get_year(d)) + string(date_get_month(d)) + "
         "string(date_get_day(d)) + \" \" + string(date_get_hour(d))",
         "\"18991229 6\""},
        {"return date_get_day(-0.25) * 100 + date_get_hour(-0.25)", "3006"},
        {"return date_get_weekday(0)", "7"}, // a Saturday
        {"return date_get_weekday(1)", "1"},
        {"return date_get_weekday(date_create_date(2000, 1, 1))", "7"},
        {"return date_get_minute(date_create_datetime(2001, 5, 6, 7, 8, 9))", "8"},
        {"return date_get_second(date_create_datetime(2001, 5, 6, 7, 8, 9))", "9"},
        {"return date_date_of(-1.25)", "-1"},
        {"return date_time_of(-1.25)", "0.25"},
        {"return date_date_of(36526.75)", "36526"},
        {"return date_get_year(date_create_date(1, 1, 1)) + date_get_day(-693593)", "2"},
    });
}

// Weeks follow ISO 8601 and start on Monday. Sunday 3 January 2021 is still in week 53 of 2020,
// and Monday 29 December 2008 is week 1 of 2009. Day 0, a Saturday, falls in week 52 of 1899.
TEST_F(Dates, WeekNumbers) {
    Check({
        {"return date_get_week(date_create_date(2021, 1, 3))", "53"},
        {"return date_get_week(date_create_date(2021, 1, 4))", "1"},
        {"return date_get_week(date_create_date(2008, 12, 29))", "1"},
        {"return date_get_week(date_create_date(2004, 12, 31))", "53"},
        {"return date_get_week(date_create_date(2005, 1, 1))", "53"},
        {"return date_get_week(date_create_date(2007, 1, 1))", "1"},
        {"return date_get_week(date_create_date(2012, 12, 31))", "1"},
        {"return date_get_week(0)", "52"},
    });
}

// Hour, minute and second of year count from 0 at 1 January 00:00, so 2 January 5:00 is 24 + 5 =
// 29. Day -1 falls in December, giving 31 days.
TEST_F(Dates, PositionsInTheYear) {
    Check({
        {"return date_get_day_of_year(date_create_date(2000, 12, 31))", "366"},
        {"return date_get_day_of_year(date_create_date(2001, 3, 1))", "60"},
        {"return date_get_day_of_year(date_create_date(2000, 3, 1))", "61"},
        {"return date_get_hour_of_year(date_create_datetime(2001, 1, 2, 5, 0, 0))", "29"},
        {"return date_get_minute_of_year(date_create_datetime(2001, 1, 1, 0, 30, 0))", "30"},
        {"return date_get_second_of_year(date_create_datetime(2001, 1, 1, 0, 1, 1))", "61"},
        {"return date_days_in_month(date_create_date(2000, 2, 10))", "29"},
        {"return date_days_in_month(date_create_date(2100, 2, 10))", "28"},
        {"return date_days_in_month(-1)", "31"},
        {"return date_days_in_year(date_create_date(2000, 6, 1))", "366"},
        {"return date_days_in_year(date_create_date(1900, 6, 1))", "365"},
        {"return date_leap_year(date_create_date(2024, 1, 1))", "1"},
        {"return date_leap_year(date_create_date(1900, 1, 1))", "0"},
        {"return date_leap_year(date_create_date(2000, 1, 1))", "1"},
    });
}

// Moving by months or years clamps to the last day of the target month: 31 January plus one month
// gives 28 or 29 February. The time of day is kept, so 36526.5 plus 13 months is 1 February 2001,
// 36923.5. The -1.4 days act as a whole -1, which keeps 6:00. Minus 12 hours from 30 December 6:00
// is 29 December 18:00, which is -1.75.
TEST_F(Dates, MovingByUnits) {
    Check({
        {"return date_inc_month(date_create_date(2000, 1, 31), 1)", "36585"}, // 29 February
        {"return date_inc_month(date_create_date(2001, 1, 31), 1)", "36950"}, // 28 February
        {"return date_inc_month(date_create_date(2000, 3, 31), -1)", "36585"},
        {"return date_inc_month(36526.5, 13)", "36923.5"},
        {"return date_inc_year(date_create_date(2000, 2, 29), 1)", "36950"},
        {"return date_inc_year(date_create_date(2000, 2, 29), 4)", "38046"},
        {"return date_inc_year(date_create_date(2000, 1, 1), -101)", "-363"},
        {"return date_inc_week(0, 1)", "7"},
        {"return date_inc_day(-1.25, 1)", "0.25"},
        {"return date_inc_day(0.25, -1.4)", "-1.25"},
        {"return date_inc_hour(0.25, -12)", "-1.75"},
        {"return date_inc_second(0, 86400)", "1"},
        {"d = date_inc_minute(0, -1); return date_get_day(d) * 100 + date_get_minute(d)", "2959"},
    });
}

// Spans are unsigned, as minute_span(1, 0) gives 1440. Months count as 365.25 / 12 = 30.4375 days.
// day_span(-1.25, 0.25) is 1 because both values are 6:00 on adjacent days, although their raw
// difference is 1.5. compare_date looks only at the day and compare_time only at the time, so
// -1.75 and -1.25 are the same day.
TEST_F(Dates, SpansAndComparisons) {
    Check({
        {"d = 36526.3; return date_month_span(d, d + 30.4375)", "1"},
        {"return date_year_span(36526 + 365.25 * 2, 36526)", "2"},
        {"return date_week_span(0, 10.5)", "1.5"},
        {"return date_day_span(-1.25, 0.25)", "1"}, // 6:00 to 6:00 the next day
        {"return date_hour_span(0, 0.5)", "12"},
        {"return date_minute_span(1, 0)", "1440"},
        {"return date_second_span(0, 1)", "86400"},
        {"return date_compare_date(36526.2, 36526.9)", "0"},
        {"return date_compare_datetime(36526.2, 36526.9)", "-1"},
        {"return date_compare_datetime(5, 5)", "0"},
        {"return date_compare_time(36526.9, 36000.1)", "1"},
        {"return date_compare_date(-1.75, -1.25)", "0"},
        {"return date_compare_date(-1.25, 0.25)", "-1"},
    });
}

// Dates print as zero-padded year-month-day, so year 1 becomes 0001. Times print as hours, minutes
// and seconds, so adding 1 / 86400 shows the extra second.
TEST_F(Dates, Texts) {
    Check({
        {"return date_datetime_string(36526.5)", "\"2000-01-01 12:00:00\""},
        {"return date_date_string(-1.25)", "\"1899-12-29\""},
        {"return date_time_string(0.75 + 1 / 86400)", "\"18:00:01\""},
        {"return date_date_string(date_create_date(1, 1, 1))", "\"0001-01-01\""},
    });
}

// The current time is a fraction in [0, 1), and the current date is a whole day number. The range
// checks allow for the clock's real value.
TEST_F(Dates, NowIsToday) {
    Check({
        {"t = date_current_time(); return t >= 0 && t < 1", "1"},
        {"d = date_current_date(); return d == floor(d) && d > 40000", "1"},
        // Around midnight the second reading may already be the next day.
        {"d = date_current_datetime(); return date_is_today(d) || date_is_today(d + 1)", "1"},
        {"return date_is_today(date_current_date() - 1)", "0"},
    });
}

} // namespace
