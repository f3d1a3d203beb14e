/*
 * Implements the date built-ins on values counted in days, with day 0 at 30 December 1899 and the
 * time of day as a fraction. Each function converts its arguments through ToMs or Decode into
 * whole milliseconds and calendar fields (RDate), works on those, and converts back with Encode or
 * FromMs. The signed-fraction form, where a negative whole day still counts its fraction forward
 * from midnight, exists only at that boundary. Creating functions leave the result untouched when
 * their input is invalid. kFunctions binds each script name to its implementation and
 * DateFunctions exposes it.
 */
#include "script/Function_Date.h"

#include "data/Support_Real.h"
#include "platform/Platform_Clock.h"
#include "script/Function_Args.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace quarrow {

namespace {

// Everything is worked out on whole milliseconds of the proleptic Gregorian calendar. Before
// day 0 the whole part of a date value is negative while its fraction still counts forward from
// midnight: -1.25 is 29 December 1899 at 6:00, a moment that lies at -0.75 days.
constexpr int64_t kMsPerDay = 86400000;
// Values beyond some 270000 years either way are taken as that far, so that no sum overflows.
constexpr double kMaxDays = 1e8;
// 1e8 days is 8.64e15 ms, so a sum or difference of two clamped values stays far inside int64.
constexpr int64_t kMaxMs = int64_t(kMaxDays) * kMsPerDay;
// Day 0 lies this many days before 1 January 1970.
constexpr int64_t kDayZeroTo1970 = 25569;

// C++ division truncates toward zero; this steps the quotient down when the remainder is nonzero
// and the signs differ. Example: FloorDiv(-1, 7) is -1, not 0, so FloorMod(-1, 7) is 6.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int64_t y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Day number (0 = 30 December 1899) of a calendar date.
int64_t DayNumber(int64_t y, int m, int d) {
    // Counts years from March so a leap day is the last day of its counted year, in 400-year eras
    // of 146097 days. Trace for 1 January 1970: y=1969, era=4, yoe=369, doy=306, doe=135080,
    // giving 584388+135080-719468+25569 = 25569. For 30 December 1899 the same steps give 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Days before the month in a March-based year, plus the day. March gives 0 and April gives
    // (153+2)/5 = 31.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kDayZeroTo1970;
}

struct RDate {
    int64_t day = 0;    // day number
    int64_t timeMs = 0; // milliseconds since midnight
    int64_t year = 0;
    int month = 1, dayOfMonth = 1;
    int hour = 0, minute = 0, second = 0;
};

int64_t ToMs(double d) {
    if (std::isnan(d)) return 0;
    d = std::clamp(d, -kMaxDays, kMaxDays);
    const double whole = std::trunc(d);
    return int64_t(whole) * kMsPerDay + RoundToInt64(std::fabs(d - whole) * double(kMsPerDay));
}

// The inverse of ToMs. For -64800000 ms, the floored day is -1 and the forward fraction is 0.25;
// since the day is negative the fraction is subtracted, giving -1.25.
double FromMs(int64_t ms) {
    ms = std::clamp(ms, -kMaxMs, kMaxMs);
    const int64_t day = FloorDiv(ms, kMsPerDay);
    const double time = double(ms - day * kMsPerDay) / double(kMsPerDay);
    return day >= 0 ? double(day) + time : double(day) - time;
}

RDate FromDay(int64_t day, int64_t timeMs) {
    RDate r;
    r.day = day;
    r.timeMs = timeMs;
    // The inverse of DayNumber: shifts to a March-based count, splits off 400-year eras, then the
    // year of the era, the day of the year and the month. timeMs is expected to be in
    // 0..kMsPerDay-1, as Decode and Now supply it.
    int64_t z = day - kDayZeroTo1970 + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    r.dayOfMonth = int(doy - (153 * mp + 2) / 5 + 1);
    r.month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year in the March-based count.
    r.year = yoe + era * 400 + (r.month <= 2);
    r.hour = int(timeMs / 3600000);
    r.minute = int(timeMs / 60000 % 60);
    r.second = int(timeMs / 1000 % 60);
    return r;
}

// Floors to the day, so the time of day is never negative, even for days before day 0.
RDate Decode(double d) {
    const int64_t ms = ToMs(d);
    const int64_t day = FloorDiv(ms, kMsPerDay);
    return FromDay(day, ms - day * kMsPerDay);
}

// The day is clamped before it is multiplied, so the product cannot overflow. FromMs then clamps
// the sum as well.
double Encode(int64_t day, int64_t timeMs) {
    const int64_t limit = int64_t(kMaxDays);
    return FromMs(std::clamp(day, -limit, limit) * kMsPerDay + timeMs);
}

// Short-circuiting keeps DaysInMonth, and its table index, away from months outside 1..12. Years
// are limited to 1..9999.
bool ValidDate(int64_t y, int64_t m, int64_t d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, int(m));
}

bool ValidTime(int64_t h, int64_t m, int64_t s) {
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

int64_t Arg64(const RValue* a, int i) {
    return RoundToInt64(a[i].Real());
}

int64_t TimeMs(int64_t h, int64_t m, int64_t s) {
    return ((h * 60 + m) * 60 + s) * 1000;
}

RDate Now() {
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets below. ms carries the
    // milliseconds within the second.
    int ms = 0;
    const std::tm tm = platform::LocalNow(&ms);
    const int second = std::min(tm.tm_sec, 59); // a leap second reads as the one before
    return FromDay(DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                   TimeMs(tm.tm_hour, tm.tm_min, second) + ms);
}

// d moved by whole months, the day of the month kept or clamped to the target month's last.
double AddMonths(double d, int64_t n) {
    // Counts months from year 0 and floors back to a year, so negative totals work too. Example:
    // 31 January 2001 plus 1 gives February 2001, and day min(31, 28) = 28. The time of day is
    // kept.
    const RDate r = Decode(d);
    n = std::clamp<int64_t>(n, -int64_t(kMaxDays), int64_t(kMaxDays));
    const int64_t total = r.year * 12 + (r.month - 1) + n;
    const int64_t y = FloorDiv(total, 12);
    const int m = int(total - y * 12) + 1;
    return Encode(DayNumber(y, m, std::min(r.dayOfMonth, DaysInMonth(y, m))), r.timeMs);
}

// The sum is clamped in double before the cast, so the conversion to int64 stays in range.
double AddMs(double d, double n, double unitMs) {
    const double ms = double(ToMs(d)) + n * unitMs;
    return FromMs(int64_t(std::clamp(ms, -double(kMaxMs), double(kMaxMs))));
}

// An absolute difference, so the order of the arguments does not matter. Example: 1 January 2000
// to 1 January 2001 is 366 days, which as a year span is 366/365.25, about 1.002.
double Span(const RValue* a, double unitMs) {
    const int64_t diff = ToMs(a[0].Real()) - ToMs(a[1].Real());
    return double(diff < 0 ? -diff : diff) / unitMs;
}

double Sign(int64_t diff) {
    return diff < 0 ? -1 : diff > 0 ? 1 : 0;
}

int64_t DayOfYear(const RDate& r) {
    return r.day - DayNumber(r.year, 1, 1) + 1;
}

// Pads the magnitude, then adds the sign: Pad(-5, 4) is "-0005". Wider values are not cut, so
// Pad(12345, 4) is "12345".
std::string Pad(int64_t v, int width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// No locale: dates read year-month-day and times run over 24 hours, as ISO 8601 writes them.
std::string DateText(const RDate& r) {
    // Years beyond 9999 print more digits, and years before 1 print with a minus sign.
    return Pad(r.year, 4) + "-" + Pad(r.month, 2) + "-" + Pad(r.dayOfMonth, 2);
}

std::string TimeText(const RDate& r) {
    return Pad(r.hour, 2) + ":" + Pad(r.minute, 2) + ":" + Pad(r.second, 2);
}

// ---- now ----

void F_date_current_datetime(CInstance*, CInstance*, int, RValue& result, RValue*) {
    const RDate r = Now();
    result.SetReal(Encode(r.day, r.timeMs));
}

void F_date_current_date(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(double(Now().day));
}

void F_date_current_time(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(double(Now().timeMs) / double(kMsPerDay));
}

void F_date_is_today(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Compares only day numbers, so any time within today counts.
    result.SetReal(Decode(a[0].Real()).day == Now().day ? 1 : 0);
}

// ---- making and checking ----

void F_date_create_datetime(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const int64_t y = Arg64(a, 0), mo = Arg64(a, 1), d = Arg64(a, 2);
    const int64_t h = Arg64(a, 3), mi = Arg64(a, 4), s = Arg64(a, 5);
    // On invalid input result keeps whatever the caller passed in. Only years 1..9999 and times up
    // to 23:59:59 are accepted.
    if (ValidDate(y, mo, d) && ValidTime(h, mi, s))
        result.SetReal(Encode(DayNumber(y, int(mo), int(d)), TimeMs(h, mi, s)));
}

void F_date_create_date(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const int64_t y = Arg64(a, 0), m = Arg64(a, 1), d = Arg64(a, 2);
    if (ValidDate(y, m, d)) result.SetReal(double(DayNumber(y, int(m), int(d))));
}

void F_date_create_time(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const int64_t h = Arg64(a, 0), m = Arg64(a, 1), s = Arg64(a, 2);
    // Gives a fraction of a day, so 6:00:00 gives 0.25.
    if (ValidTime(h, m, s)) result.SetReal(double(TimeMs(h, m, s)) / double(kMsPerDay));
}

void F_date_valid_datetime(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(ValidDate(Arg64(a, 0), Arg64(a, 1), Arg64(a, 2)) &&
                           ValidTime(Arg64(a, 3), Arg64(a, 4), Arg64(a, 5))
                       ? 1
                       : 0);
}

void F_date_valid_date(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(ValidDate(Arg64(a, 0), Arg64(a, 1), Arg64(a, 2)) ? 1 : 0);
}

void F_date_valid_time(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(ValidTime(Arg64(a, 0), Arg64(a, 1), Arg64(a, 2)) ? 1 : 0);
}

// ---- moving ----

void F_date_inc_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Clamped before the multiplication by 12 so it cannot overflow. AddMonths then clamps the
    // month count again. 29 February 2024 plus one year gives 28 February 2025.
    const int64_t n = std::clamp<int64_t>(Arg64(a, 1), -int64_t(kMaxDays), int64_t(kMaxDays));
    result.SetReal(AddMonths(a[0].Real(), n * 12));
}

void F_date_inc_month(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(AddMonths(a[0].Real(), Arg64(a, 1)));
}

// The step is a whole number of units, rounded by Arg64; UnitMs comes from each kFunctions entry.
template <int64_t UnitMs> void F_date_inc(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(AddMs(a[0].Real(), double(Arg64(a, 1)), double(UnitMs)));
}

// ---- fields ----

template <class Field> void GetField(RValue& result, const RValue* a, Field field) {
    // Decodes the first argument and returns the chosen field as a real.
    result.SetReal(double(field(Decode(a[0].Real()))));
}

void F_date_get_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.year; });
}

void F_date_get_month(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.month; });
}

void F_date_get_day(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.dayOfMonth; });
}

void F_date_get_hour(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.hour; });
}

void F_date_get_minute(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.minute; });
}

void F_date_get_second(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return r.second; });
}

// ISO 8601: weeks start on Monday, and week 1 is the one holding the year's first Thursday.
void F_date_get_week(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) {
        // Moves to the Thursday of the same ISO week, whose year owns the week. Example: 1 January
        // 2021 is a Friday (5), its Thursday is 31 December 2020, and (365/7)+1 gives week 53 of
        // 2020.
        const int64_t weekday = FloorMod(r.day + 5, 7) + 1; // Monday 1 .. Sunday 7
        const int64_t thursday = r.day - weekday + 4;
        const int64_t year = FromDay(thursday, 0).year;
        return (thursday - DayNumber(year, 1, 1)) / 7 + 1;
    });
}

// Counts Sunday 1 to Saturday 7: day 0 gives FloorMod(6, 7)+1 = 7.
void F_date_get_weekday(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Day 0 was a Saturday.
    GetField(result, a, [](const RDate& r) { return FloorMod(r.day + 6, 7) + 1; });
}

void F_date_get_day_of_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return DayOfYear(r); });
}

void F_date_get_hour_of_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Hours, minutes and seconds of the year count from 0, while the day of the year counts from
    // 1.
    GetField(result, a, [](const RDate& r) { return (DayOfYear(r) - 1) * 24 + r.hour; });
}

void F_date_get_minute_of_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a,
             [](const RDate& r) { return ((DayOfYear(r) - 1) * 24 + r.hour) * 60 + r.minute; });
}

void F_date_get_second_of_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) {
        return (((DayOfYear(r) - 1) * 24 + r.hour) * 60 + r.minute) * 60 + r.second;
    });
}

void F_date_days_in_month(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return DaysInMonth(r.year, r.month); });
}

void F_date_days_in_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return IsLeap(r.year) ? 366 : 365; });
}

void F_date_leap_year(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GetField(result, a, [](const RDate& r) { return IsLeap(r.year) ? 1 : 0; });
}

// ---- spans and comparisons ----

template <int64_t Days10000>
void F_date_span(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The unit in ten-thousandths of a day keeps 365.25 and 30.4375 exact.
    result.SetReal(Span(a, double(Days10000) * double(kMsPerDay) / 10000.0));
}

void F_date_hour_span(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Span(a, 3600000.0));
}

void F_date_minute_span(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Span(a, 60000.0));
}

void F_date_second_span(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Span(a, 1000.0));
}

void F_date_compare_datetime(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Compares whole milliseconds, so values that round to the same millisecond are equal.
    result.SetReal(Sign(ToMs(a[0].Real()) - ToMs(a[1].Real())));
}

void F_date_compare_date(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Only the day numbers are compared; compare_time below compares only the time of day.
    result.SetReal(Sign(Decode(a[0].Real()).day - Decode(a[1].Real()).day));
}

void F_date_compare_time(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Sign(Decode(a[0].Real()).timeMs - Decode(a[1].Real()).timeMs));
}

void F_date_date_of(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Drops the time of day; for days before day 0 the result is the whole negative number.
    result.SetReal(Encode(Decode(a[0].Real()).day, 0));
}

void F_date_time_of(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(double(Decode(a[0].Real()).timeMs) / double(kMsPerDay));
}

// ---- text ----

void F_date_datetime_string(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const RDate r = Decode(a[0].Real());
    result.SetString(DateText(r) + " " + TimeText(r));
}

void F_date_date_string(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetString(DateText(Decode(a[0].Real())));
}

void F_date_time_string(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetString(TimeText(Decode(a[0].Real())));
}

// Each unit instantiation carries its size in milliseconds, or for spans in ten-thousandths of a
// day. For example, 3652500 stands for 365.25 days and 304375 for 30.4375 days.
constexpr RFunctionImpl kFunctions[] = {
    {"date_current_datetime", F_date_current_datetime},
    {"date_current_date", F_date_current_date},
    {"date_current_time", F_date_current_time},
    {"date_create_datetime", F_date_create_datetime},
    {"date_create_date", F_date_create_date},
    {"date_create_time", F_date_create_time},
    {"date_valid_datetime", F_date_valid_datetime},
    {"date_valid_date", F_date_valid_date},
    {"date_valid_time", F_date_valid_time},
    {"date_inc_year", F_date_inc_year},
    {"date_inc_month", F_date_inc_month},
    {"date_inc_week", F_date_inc<7 * kMsPerDay>},
    {"date_inc_day", F_date_inc<kMsPerDay>},
    {"date_inc_hour", F_date_inc<3600000>},
    {"date_inc_minute", F_date_inc<60000>},
    {"date_inc_second", F_date_inc<1000>},
    {"date_get_year", F_date_get_year},
    {"date_get_month", F_date_get_month},
    {"date_get_day", F_date_get_day},
    {"date_get_hour", F_date_get_hour},
    {"date_get_minute", F_date_get_minute},
    {"date_get_second", F_date_get_second},
    {"date_get_week", F_date_get_week},
    {"date_get_weekday", F_date_get_weekday},
    {"date_get_day_of_year", F_date_get_day_of_year},
    {"date_get_hour_of_year", F_date_get_hour_of_year},
    {"date_get_minute_of_year", F_date_get_minute_of_year},
    {"date_get_second_of_year", F_date_get_second_of_year},
    {"date_year_span", F_date_span<3652500>},
    {"date_month_span", F_date_span<304375>},
    {"date_week_span", F_date_span<70000>},
    {"date_day_span", F_date_span<10000>},
    {"date_hour_span", F_date_hour_span},
    {"date_minute_span", F_date_minute_span},
    {"date_second_span", F_date_second_span},
    {"date_compare_datetime", F_date_compare_datetime},
    {"date_compare_date", F_date_compare_date},
    {"date_compare_time", F_date_compare_time},
    {"date_date_of", F_date_date_of},
    {"date_time_of", F_date_time_of},
    {"date_datetime_string", F_date_datetime_string},
    {"date_date_string", F_date_date_string},
    {"date_time_string", F_date_time_string},
    {"date_days_in_month", F_date_days_in_month},
    {"date_days_in_year", F_date_days_in_year},
    {"date_leap_year", F_date_leap_year},
    {"date_is_today", F_date_is_today},
};

} // namespace

// A view of the static table, valid for the whole run.
std::span<const RFunctionImpl> DateFunctions() {
    return kFunctions;
}

} // namespace quarrow
