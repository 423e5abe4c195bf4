// Day numbers checked against the C++ calendar as an independent reference, plus the carry rules
// and the fixed cases both programs rely on.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/dates/dates.h"

namespace {

using namespace std::chrono;

// Compares the day-number functions with std::chrono over their whole range, then tries chosen
// dates for carrying, rejection and weekdays. Day 0 is 28 December 1800, which makes 1 January
// 1801 day 4, the first valid one. Numbers below that or above 109211 have no date, and a date
// that cannot be numbered gives 0, so 0 serves as the "no date" value in both directions.
constexpr sys_days kDayZero = sys_days{year{1800} / December / 28};

TEST(DayNumbers, EveryDayFrom1801To2099MatchesTheCalendar) {
  int32_t expected = dates::kFirstValidDay;
  // The calendar day and the expected number advance together, so a gap or a repeated number shows
  // at once. ASSERT stops at the first mismatch instead of reporting up to 109208 days.
  for (sys_days d = sys_days{year{1801} / January / 1}; d <= sys_days{year{2099} / December / 31};
       d += days{1}, ++expected) {
    year_month_day ymd{d};
    int m = static_cast<int>(unsigned(ymd.month()));
    int dd = static_cast<int>(unsigned(ymd.day()));
    int y = static_cast<int>(ymd.year());
    ASSERT_EQ(dates::DayNumber(m, dd, y), expected) << y << "-" << m << "-" << dd;
    dates::Date back = dates::DateOf(expected);
    ASSERT_EQ(back.month, m) << expected;
    ASSERT_EQ(back.day, dd) << expected;
    ASSERT_EQ(back.year, y) << expected;
    // c_encoding counts from Sunday = 0, and DayOfWeek must use the same numbering.
    ASSERT_EQ(dates::DayOfWeek(expected), static_cast<int>(weekday{d}.c_encoding())) << expected;
  }
  // The loop steps expected once more after the last day, hence the 1 taken off.
  EXPECT_EQ(expected - 1, dates::kLastValidDay);
}

TEST(DayNumbers, FixedPoints) {
  struct Case {
    int month, day, year;
    int32_t expected;
  };
  const Case cases[] = {
      {1, 1, 1801, 4},
      {12, 31, 2099, 109211},
      {1, 5, 1993, static_cast<int32_t>((sys_days{year{1993} / 1 / 5} - kDayZero).count())},
      {12, 31, 1999, static_cast<int32_t>((sys_days{year{1999} / 12 / 31} - kDayZero).count())},
      {2, 29, 2000, static_cast<int32_t>((sys_days{year{2000} / 2 / 29} - kDayZero).count())},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::DayNumber(c.month, c.day, c.year), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DayNumbers, LeapYearSteps) {
  // 1900 is not a leap year, 1904 and 2000 are.
  EXPECT_EQ(dates::DayNumber(3, 1, 1900) - dates::DayNumber(2, 28, 1900), 1);
  // The step is 2 when 29 February lies between the two dates and 1 when it does not.
  EXPECT_EQ(dates::DayNumber(3, 1, 1904) - dates::DayNumber(2, 28, 1904), 2);
  EXPECT_EQ(dates::DayNumber(3, 1, 2000) - dates::DayNumber(2, 28, 2000), 2);
  EXPECT_EQ(dates::DayNumber(3, 1, 2100), 0);
}

TEST(DayNumbers, CarryRules) {
  struct Case {
    int month, day, year;
    int em, ed, ey;  // the date it must equal
  };
  // Months carry first, then days count on from the first of the month. Month 25 of 1998 is 24 +
  // 1, so January 2000. Day 400 of January 1993 passes the 365 days of that year and is day 35 of
  // 1994: 31 for January, then 4 February.
  const Case cases[] = {
      {1, 5, 93, 1, 5, 1993},       // a year below 100 is 1900 + year
      {13, 1, 1993, 1, 1, 1994},    // month 13 carries into the next year
      {25, 10, 1998, 1, 10, 2000},  // month 25 carries two years
      {24, 31, 98, 12, 31, 1999},  {2, 30, 1993, 3, 2, 1993},  // an impossible day counts on from
                                                               // the first
      {2, 29, 1900, 3, 1, 1900},   {1, 32, 1993, 2, 1, 1993}, {12, 32, 1998, 1, 1, 1999},
      {1, 400, 1993, 2, 4, 1994},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::DayNumber(c.month, c.day, c.year), dates::DayNumber(c.em, c.ed, c.ey))
        << c.month << "/" << c.day << "/" << c.year;
    // Two rejected dates would both give 0 and compare equal, so the expected date must be a real
    // one.
    EXPECT_NE(dates::DayNumber(c.em, c.ed, c.ey), 0);
  }
}

TEST(DayNumbers, WhatCannotBeADateIsZero) {
  struct Case {
    int month, day, year;
  };
  // Some of these fail only after carrying: month 13 of 2099 and 32 December 2099 both land on 1
  // January 2100, past the last valid day. Year 100 is no longer below 100, so it is not moved to
  // the 1900s. The largest int must be refused, not overflow.
  const Case cases[] = {
      {0, 1, 1993},  {1, 0, 1993},   {-1, 5, 1993},         {5, -3, 1993},
      {1, 1, -1},    {12, 31, 1800}, {1, 1, 2100},          {1, 1, 100},
      {13, 1, 2099}, {12, 32, 2099}, {1, 2147483647, 1993}, {2147483647, 1, 1993},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::DayNumber(c.month, c.day, c.year), 0)
        << c.month << "/" << c.day << "/" << c.year;
  }
  for (int32_t n : {-5, 0, 1, 3, 109212, 2147483647}) {
    dates::Date d = dates::DateOf(n);
    EXPECT_EQ(d.month, 0) << n;
    EXPECT_EQ(d.day, 0) << n;
    EXPECT_EQ(d.year, 0) << n;
  }
}

TEST(DayNumbers, DayOfWeekOfNegativeNumbersStaysInRange) {
  EXPECT_EQ(dates::DayOfWeek(4), 4);  // 1 January 1801 was a Thursday
  EXPECT_EQ(dates::DayOfWeek(0), 0);
  // The % of C++ would give -1 here; the result has to wrap to 6 to stay within 0 to 6.
  EXPECT_EQ(dates::DayOfWeek(-1), 6);
  EXPECT_EQ(dates::DayOfWeek(-7), 0);
}

}  // namespace
