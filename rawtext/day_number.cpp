/*
 * Converts between calendar dates and day numbers through a day count from 1 January 1970, shifted
 * by base_day. The public functions add or subtract base_day around the two era-based conversions.
 * month_table precomputes the first day and length of each month for the lookup in the header.
 */
#include "day_number.h"

namespace rl {

namespace {

// Days from 1 March of year 0 shifted so that 1 January 1970 is day 0 (the proleptic
// Gregorian calendar, in 400-year eras).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 11 and 12 of the year before, so the leap day falls last;
  // 1 January gives doy (153*10+2)/5 = 306.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate civil_from_days(int64_t z) {
  z += 719468;
  // 146097 is the number of days in a 400-year era; the adjusted dividend makes the division round
  // down for negative days.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  CalendarDate c;
  c.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the calendar year after the shifted year.
  c.year = static_cast<int32_t>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  return c;
}

// 1 October 1998 counted from 1 January 1970.
constexpr int64_t base_day = 10500;

int days_in_month(int32_t year, int32_t month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

void put_digits(char* out, int64_t value, int width) {
  // Writes right to left and pads with zeros; digits beyond the width are dropped.
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

bool is_calendar_date(int32_t year, int32_t month, int32_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

int32_t day_number(int32_t year, int32_t month, int32_t day) {
  return static_cast<int32_t>(days_from_civil(year, month, day) - base_day);
}

CalendarDate date_of_day(int64_t day_number) { return civil_from_days(day_number + base_day); }

void date_text(int64_t day_number, char out[10]) {
  CalendarDate c = date_of_day(day_number);
  put_digits(out, c.year, 4);
  out[4] = '-';
  put_digits(out + 5, c.month, 2);
  out[7] = '-';
  put_digits(out + 8, c.day, 2);
}

int64_t day_of_unix_seconds(int64_t seconds) {
  // Rounds toward negative infinity: -1 second gives day -1, not 0.
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-(seconds + 1)) / 86400) - 1;
  return days - base_day;
}

namespace detail {

MonthTable::MonthTable() {
  for (int y = 0; y < month_table_years; ++y)
    for (int m = 1; m <= 12; ++m) {
      int k = y * 12 + m - 1;
      first[k] = day_number(month_table_first_year + y, m, 1);
      length[k] = static_cast<uint8_t>(days_in_month(month_table_first_year + y, m));
    }
}

const MonthTable month_table;

}  // namespace detail

}  // namespace rl
