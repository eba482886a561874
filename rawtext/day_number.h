// Day numbers: the days from 1 October 1998 (day 0) in the Gregorian calendar, the
// form in which the packed tables keep every rating's date.
#pragma once

#include <cstdint>

namespace rl {

struct CalendarDate {
  int32_t year = 0, month = 0, day = 0;
};

// Any year, month 1..12, day 1..the month's length.
bool is_calendar_date(int32_t year, int32_t month, int32_t day);

// The day number of a date (negative before 1 October 1998). The date is taken as
// counted on from the first of its month (day 0 is the last day of the month before).
int32_t day_number(int32_t year, int32_t month, int32_t day);

// The calendar date of a day number.
CalendarDate date_of_day(int64_t day_number);

// "YYYY-MM-DD" of a day number whose year lies in 0..9999 (ten bytes, no terminator).
void date_text(int64_t day_number, char out[10]);

// The day number of the UTC day that holds a Unix time in seconds.
int64_t day_of_unix_seconds(int64_t seconds);

// The day number of a calendar date, looked up in a table for the years 1900..2155 and
// computed outside them; false when the date is no calendar date. The readers' hot path.
inline bool lookup_day_number(int32_t year, int32_t month, int32_t day, int32_t& number);

namespace detail {
constexpr int month_table_first_year = 1900;
constexpr int month_table_years = 256;
struct MonthTable {
  int32_t first[month_table_years * 12];   // day number of the first of the month
  uint8_t length[month_table_years * 12];  // days in the month
  MonthTable();
};
extern const MonthTable month_table;
}  // namespace detail

inline bool lookup_day_number(int32_t year, int32_t month, int32_t day, int32_t& number) {
  unsigned y = static_cast<unsigned>(year - detail::month_table_first_year);
  unsigned m = static_cast<unsigned>(month - 1);
  if (y < static_cast<unsigned>(detail::month_table_years) && m < 12) {
    unsigned k = y * 12 + m;
    if (day < 1 || day > detail::month_table.length[k]) return false;
    number = detail::month_table.first[k] + day - 1;
    return true;
  }
  if (!is_calendar_date(year, month, day)) return false;
  number = day_number(year, month, day);
  return true;
}

}  // namespace rl
