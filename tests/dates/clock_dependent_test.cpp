// What depends on today: today's day number, the two-digit-year window, the nearest year for a
// month and day, and the time of day.
#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/dates/dates.h"
#include "platform/dates/time_of_day.h"
#include "platform/dates/typed_dates.h"

namespace {

class ClockDependent : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }
  void At(int year, int month, int day, int hour = 10, int minute = 0, int second = 0,
          int hundredths = 0) {
    clock_.Set({year, month, day, hour, minute, second, hundredths});
  }
  platform::TestClock clock_;
};

TEST_F(ClockDependent, TodayFollowsTheClock) {
  At(2026, 12, 22);
  EXPECT_EQ(dates::Today(), dates::DayNumber(12, 22, 2026));
  clock_.AdvanceMs(14 * 60 * 60 * 1000);  // past midnight
  EXPECT_EQ(dates::Today(), dates::DayNumber(12, 23, 2026));
}

TEST_F(ClockDependent, TwoDigitYearWindow) {
  struct Case {
    int this_year, typed, expected;
  };
  const Case cases[] = {
      {2026, 26, 2026}, {2026, 0, 2000},  {2026, 46, 2046}, {2026, 47, 1947},  {2026, 99, 1999},
      {2026, 93, 1993}, {2000, 20, 2020}, {2000, 21, 1921}, {2000, 0, 2000},   {2079, 99, 2099},
      {2079, 0, 2000},  {1999, 19, 2019}, {1999, 20, 1920}, {2026, 126, 2026}, {2026, -1, 1999},
  };
  for (const Case& c : cases) {
    At(c.this_year, 6, 15);
    EXPECT_EQ(dates::FullYearFromTwoDigits(c.typed), c.expected)
        << "typed " << c.typed << " in " << c.this_year;
  }
}

TEST_F(ClockDependent, ServiceDateTypedTodayIsNotACenturyEarly) {
  At(2026, 12, 22);
  int32_t typed = dates::DayNumber(12, 22, dates::FullYearFromTwoDigits(26));
  EXPECT_EQ(typed, dates::Today());
  EXPECT_GT(typed, dates::DayNumber(1, 1, 1999));
}

TEST_F(ClockDependent, NearestYearForMonthAndDay) {
  struct Case {
    int year, month, day;        // today
    int typed_month, typed_day;  // what was typed
    int expected;
  };
  const Case cases[] = {
      {2026, 1, 3, 12, 25, 2025},   // early January: last Christmas
      {2026, 12, 3, 12, 25, 2026},  // early December: this Christmas
      {2026, 12, 20, 1, 5, 2027},   // late December: next January
      {2026, 6, 15, 6, 15, 2026},   // today itself
      {2026, 7, 2, 1, 1, 2026},     // 182 days back beats 183 days ahead
      {2027, 7, 2, 12, 31, 2027},   // 183 days back, 182 ahead
      {2027, 7, 2, 1, 1, 2027},     // 182 back, 183 ahead
      {2026, 7, 1, 12, 31, 2025},   // 182 back, 183 ahead to 31 Dec 2026
      {1999, 12, 30, 1, 2, 2000},   // across the century
      {2026, 3, 1, 2, 29, 2026},    // 29 February counts on to 1 March this year
      {2026, 6, 15, 0, 5, 2026},    // nonsense keeps this year
  };
  for (const Case& c : cases) {
    At(c.year, c.month, c.day);
    EXPECT_EQ(dates::NearestYear(c.typed_month, c.typed_day), c.expected)
        << c.typed_month << "/" << c.typed_day << " typed on " << c.year << "-" << c.month << "-"
        << c.day;
  }
}

TEST_F(ClockDependent, NearestYearTieGoesToTheLaterYear) {
  // 2024 has 366 days, so 2 July 2024 lies 183 days from both 1 January 2024 and 2025.
  At(2024, 7, 2);
  EXPECT_EQ(dates::DayNumber(7, 2, 2024) - dates::DayNumber(1, 1, 2024),
            dates::DayNumber(1, 1, 2025) - dates::DayNumber(7, 2, 2024));
  EXPECT_EQ(dates::NearestYear(1, 1), 2025);
}

TEST_F(ClockDependent, TimeOfDayInHundredths) {
  At(2026, 12, 22, 13, 45, 30, 25);
  EXPECT_EQ(dates::TimeOfDay(), ((13 * 60 + 45) * 60 + 30) * 100 + 25);
  clock_.AdvanceMs(1000);
  EXPECT_EQ(dates::TimeOfDay(), ((13 * 60 + 45) * 60 + 31) * 100 + 25);
}

TEST(ElapsedTime, CountsAcrossMidnight) {
  struct Case {
    int32_t earlier, later, expected;
  };
  const int32_t day = dates::kHundredthsPerDay;
  const Case cases[] = {
      {0, 0, 0},
      {100, 30100, 30000},
      {day - 100, 100, 200},  // 23:59:59 to 00:00:01
      {day - 1, 0, 1},
      {30000, 0, day - 30000},  // a clock that went back reads as almost a day
      {day + 50, 150, 100},     // out-of-range inputs are taken modulo a day
      {-100, 100, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::ElapsedHundredths(c.earlier, c.later), c.expected)
        << c.earlier << " -> " << c.later;
  }
}

TEST(TimeOfDayText, GoldenTable) {
  struct Case {
    int32_t hundredths;
    bool with_seconds;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, "00:00"},
      {0, true, "00:00:00"},
      {((13 * 60 + 5) * 60 + 9) * 100 + 99, true, "13:05:09"},
      {((13 * 60 + 5) * 60 + 9) * 100 + 99, false, "13:05"},
      {dates::kHundredthsPerDay - 1, true, "23:59:59"},
      {dates::kHundredthsPerDay, false, "00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates::FormatTimeOfDay(c.hundredths, c.with_seconds), c.expected) << c.hundredths;
  }
}

}  // namespace
