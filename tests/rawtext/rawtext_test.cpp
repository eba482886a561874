// The small pieces of the raw-text library: escaped display, the line cursor, dates and
// day numbers, movie file names, strict fields, whole-file reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "day_number.h"
#include "escaped.h"
#include "fields.h"
#include "line_cursor.h"
#include "movie_file_name.h"
#include "test_support.h"
#include "whole_file.h"

namespace {

// The cut counts input bytes, not escaped ones: 59 x's and two CRs show 59 x's, the first CR as
// \r, then "...", because 60 bytes were kept.
TEST(Escaped, ShowsPrintableBytesAndEscapesTheRest) {
  struct Case { std::string bytes, shown; };
  const Case cases[] = {
      {"12,3,2005-01-02 \"x\"", "12,3,2005-01-02 \"x\""},
      {"a\rb\nc\td\\e", "a\\rb\\nc\\td\\\\e"},
      {std::string("\x00\x01\x1f\x7f\x80\xff", 6), "\\x00\\x01\\x1f\\x7f\\x80\\xff"},
      {std::string(60, 'x'), std::string(60, 'x')},
      {std::string(61, 'x'), std::string(60, 'x') + "..."},
      {std::string(59, 'x') + "\r\r", std::string(59, 'x') + "\\r..."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rl::escaped(c.bytes), c.shown) << c.shown;
  EXPECT_EQ(rl::quoted("a\r"), "\"a\\r\"");
}

// Only a CR directly before LF or at the very end of the text is dropped; "a\rb" keeps its inner
// CR. A lone "\n" is one empty line, and cursor.line ends equal to the number of lines returned.
TEST(LineCursor, TakesLfAndCrLfAndALastLineWithoutEnd) {
  struct Case { std::string text; std::vector<std::string> lines; };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}},
      {"a\rb\n", {"a\rb"}},
      {"\n", {""}},
  };
  for (const Case& c : cases) {
    rl::LineCursor cursor(c.text);
    std::vector<std::string> got;
    std::string_view line;
    while (cursor.next(line)) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << rl::escaped(c.text);
    EXPECT_EQ(cursor.line, static_cast<int64_t>(c.lines.size()));
  }
}

TEST(DayNumbers, DatesAndDayNumbersGoBothWays) {
  char text[10];
  // Steps of 997 days from -800000 to 3000000 check date_of_day and day_number as inverses; the
  // text round trip is limited to years 0..9999 because date_text writes exactly 10 characters.
  for (int64_t d = -800000; d <= 3000000; d += 997) {
    rl::CalendarDate c = rl::date_of_day(d);
    ASSERT_TRUE(rl::is_calendar_date(c.year, c.month, c.day)) << d;
    ASSERT_EQ(rl::day_number(c.year, c.month, c.day), d);
    if (c.year < 0 || c.year > 9999) continue;
    rl::date_text(d, text);
    int32_t back = 0;
    ASSERT_TRUE(rl::parse_date(std::string_view(text, 10), back)) << std::string(text, 10);
    ASSERT_EQ(back, d);
  }
  rl::date_text(0, text);
  EXPECT_EQ(std::string(text, 10), "1998-10-01");
  rl::date_text(2648, text);
  EXPECT_EQ(std::string(text, 10), "2005-12-31");
  EXPECT_FALSE(rl::is_calendar_date(2005, 2, 29));
  EXPECT_TRUE(rl::is_calendar_date(2000, 2, 29));
  EXPECT_FALSE(rl::is_calendar_date(2100, 2, 29));
  EXPECT_FALSE(rl::is_calendar_date(2005, 4, 31));
}

TEST(DayNumbers, UnixSecondsFallOnTheirUtcDay) {
  EXPECT_EQ(rl::day_of_unix_seconds(0), rl::day_number(1970, 1, 1));
  EXPECT_EQ(rl::day_of_unix_seconds(86399), rl::day_number(1970, 1, 1));
  EXPECT_EQ(rl::day_of_unix_seconds(86400), rl::day_number(1970, 1, 2));
  // Negative seconds round down to the earlier day: -1 and -86400 fall on 1969-12-31, -86401 on
  // 1969-12-30.
  EXPECT_EQ(rl::day_of_unix_seconds(-1), rl::day_number(1969, 12, 31));
  EXPECT_EQ(rl::day_of_unix_seconds(-86400), rl::day_number(1969, 12, 31));
  EXPECT_EQ(rl::day_of_unix_seconds(-86401), rl::day_number(1969, 12, 30));
  EXPECT_EQ(rl::day_of_unix_seconds(907200000), 0);  // 1998-10-01 00:00 UTC
}

TEST(MovieFileNames, SevenDigitsBothWays) {
  EXPECT_EQ(rl::raw_file_name("../download/training_set/", 1), "../download/training_set/mv_0000001.txt");
  EXPECT_EQ(rl::raw_file_name("", 17770), "mv_0017770.txt");
  EXPECT_EQ(rl::movie_of_file_name("mv_0000001.txt"), 1);
  EXPECT_EQ(rl::movie_of_file_name("mv_0017770.txt"), 17770);
  // movie_of_file_name gives 0 for anything but exactly seven digits between "mv_" and a lowercase
  // ".txt".
  for (const char* other : {"mv_000001.txt", "mv_00000001.txt", "mv_0000001.TXT", "mv_000000x.txt",
                            "mv_0000001.txt~", "xv_0000001.txt", "mv_-000001.txt"})
    EXPECT_EQ(rl::movie_of_file_name(other), 0) << other;
}

TEST(Fields, DigitsAndDatesAreStrict) {
  int64_t v = 0;
  EXPECT_TRUE(rl::parse_digits("0012", v));
  EXPECT_EQ(v, 12);
  // parse_digits takes only digits, leading zeros allowed; signs, blanks and dots are refused, and
  // so is this 19-digit string although it fits in int64.
  for (const char* bad : {"", " 1", "1 ", "+1", "-1", "1.0", "1234567890123456789"})
    EXPECT_FALSE(rl::parse_digits(bad, v)) << bad;
  int32_t day = 0;
  EXPECT_TRUE(rl::parse_date("2004-02-29", day));
  EXPECT_EQ(day, rl::day_number(2004, 2, 29));
  // parse_date needs exactly YYYY-MM-DD with two-digit month and day, naming a real calendar date.
  for (const char* bad : {"2005-02-29", "2005-02-31", "2005-13-01", "2005-00-10", "2005-1-01", " 2005-01-01",
                          "2005/01/01", "2005-01-01x"})
    EXPECT_FALSE(rl::parse_date(bad, day)) << bad;
}

TEST(WholeFile, ReadsEveryByteOrSaysItCannot) {
  ratinglab::TempDir t;
  std::string bytes(100000, '\0');
  // i * 7 cycles through every byte value, zero and high bytes included.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ratinglab::write_file(t / "f", bytes);
  ratinglab::write_file(t / "empty", "");
  // got starts non-empty to show that a read replaces its contents rather than appending.
  std::string got = "old";
  EXPECT_TRUE(rl::read_whole_file(t / "f", got));
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(rl::read_whole_file(t / "empty", got));
  EXPECT_EQ(got, "");
  got = "old";
  // A failed read also leaves the output empty.
  EXPECT_FALSE(rl::read_whole_file(t / "missing", got));
  EXPECT_EQ(got, "");
  EXPECT_FALSE(rl::read_whole_file(t.path, got));  // a folder
}

}  // namespace
