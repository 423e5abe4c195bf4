// Scroll-bar thumb rows and drag targets; the calendar's grid, moves and starting date.
#include <gtest/gtest.h>

#include "framework/browse_scroll_bar.h"
#include "framework/calendar_month.h"
#include "platform/clock/clock.h"
#include "platform/dates/dates.h"

namespace {

using framework::ScrollBarPlace;

// The category table's bar: 13 rows from screen row 5 (window at row 3, column 27, 27 wide).
ScrollBarPlace CategoryBar() { return framework::PlaceScrollBar(5, 13, 27, 27, true, -1); }

// The bar covers 13 rows from one above the first table row: 4 to 16. Its two ends are not part of
// the track, which leaves rows 5 to 15 and so a range of 10 steps. In the second placement the
// column is 1 + 80 - 2 - 15 = 64; the true flag in the first one takes off one column more.
TEST(ScrollBar, Place) {
  ScrollBarPlace bar = CategoryBar();
  EXPECT_EQ(bar.top, 4);
  EXPECT_EQ(bar.bottom, 16);
  EXPECT_EQ(bar.column, 27 + 27 - 2 - 1 - 1);
  EXPECT_EQ(bar.range(), 10);
  EXPECT_EQ(framework::PlaceScrollBar(7, 13, 1, 80, false, -15).column, 64);
}

TEST(ScrollBar, ThumbFollowsThePlaceInKeyOrder) {
  ScrollBarPlace bar = CategoryBar();  // track rows 5..15
  struct Case {
    int64_t ordinal, count;
    int row;
  };
  // The row is 5 plus the rounded value of 10 * ordinal / count. Entry 14 of 300 gives 0.47 and
  // stays on row 5, while entry 15 gives 0.5 and moves to row 6. An empty file puts the thumb at
  // the top, and an ordinal beyond the count stops at row 15.
  const Case cases[] = {
      {1, 300, 5},
      {150, 300, 10},
      {300, 300, 15},
      {14, 300, 5},
      {15, 300, 6},  // half rounds up
      {1, 1, 15},
      {0, 0, 5},
      {1, 2, 10},
      {2, 2, 15},
      {500, 300, 15},
      {1, 1000000, 5},
      {500000, 1000000, 10},
      {1000000, 1000000, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::ThumbRow(bar, c.ordinal, c.count), c.row)
        << c.ordinal << " of " << c.count;
  }
}

TEST(ScrollBar, DraggingTheThumbPicksTheEntry) {
  ScrollBarPlace bar = CategoryBar();
  struct Case {
    int row;
    int64_t count, entry;
  };
  // The reverse proportion is (row - 5) * count / 10, kept between 1 and count: row 6 of 300
  // entries gives 30, and row 7 of 7 entries gives 1.4, so entry 1. Rows 4 and 16 lie outside the
  // track and act as its ends. With no entries the result is 0, not 1.
  const Case cases[] = {
      {5, 300, 1},  {10, 300, 150}, {15, 300, 300},         {4, 300, 1}, {16, 300, 300},
      {6, 300, 30}, {10, 0, 0},     {15, 1000000, 1000000}, {7, 7, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::EntryForThumb(bar, c.row, c.count), c.entry) << c.row << " " << c.count;
  }
  // Dragging to a row and reading the thumb back lands on the same row.
  for (int row = 5; row <= 15; ++row) {
    // This needs enough entries for each row to have its own. With 7 entries, row 7 picks entry 1,
    // whose thumb would be on row 6.
    int64_t entry = framework::EntryForThumb(bar, row, 1000);
    EXPECT_EQ(framework::ThumbRow(bar, entry, 1000), row) << row;
  }
}

TEST(CalendarMonth, GridStartsAtTheWeekdayOfTheFirst) {
  // December 2026 starts on a Tuesday and has 31 days.
  framework::MonthGrid grid = framework::GridOfMonth(dates::DayNumber(12, 22, 2026));
  // The grid is indexed by week, then by weekday from Sunday as 0, and cells outside the month
  // hold 0. The 31st is 2 + 30 = 32 cells from the start, which is week 4, weekday 4.
  EXPECT_EQ(grid[0][0], 0);
  EXPECT_EQ(grid[0][1], 0);
  EXPECT_EQ(grid[0][2], 1);
  EXPECT_EQ(grid[0][6], 5);
  EXPECT_EQ(grid[4][4], 31);
  EXPECT_EQ(grid[4][5], 0);
  EXPECT_EQ(grid[5][0], 0);
  // February 1900 (not a leap year) ends on the 28th; a month starting on Saturday fills 6 weeks.
  framework::MonthGrid february = framework::GridOfMonth(dates::DayNumber(2, 10, 1900));
  int last = 0;
  for (const auto& week : february)
    for (int day : week) last = std::max(last, day);
  EXPECT_EQ(last, 28);
  framework::MonthGrid may2027 = framework::GridOfMonth(dates::DayNumber(5, 1, 2027));
  EXPECT_EQ(may2027[0][6], 1);
  EXPECT_EQ(may2027[5][1], 31);
}

TEST(CalendarMonth, Moves) {
  auto D = [](int m, int d, int y) { return dates::DayNumber(m, d, y); };
  EXPECT_EQ(framework::MoveDays(D(12, 31, 2026), 1), D(1, 1, 2027));
  EXPECT_EQ(framework::MoveDays(D(3, 1, 1900), -1), D(2, 28, 1900));
  // Moves past either end of the valid range stop at the limit.
  EXPECT_EQ(framework::MoveDays(D(12, 30, 2099), 7), dates::kLastValidDay);
  EXPECT_EQ(framework::MoveDays(D(1, 2, 1801), -7), dates::kFirstValidDay);
  // A day the target month lacks becomes that month's last day, so 31 January moves to 28
  // February, or to the 29th in a leap year.
  EXPECT_EQ(framework::MoveMonths(D(1, 31, 2026), 1), D(2, 28, 2026));
  EXPECT_EQ(framework::MoveMonths(D(1, 31, 2028), 1), D(2, 29, 2028));
  EXPECT_EQ(framework::MoveMonths(D(1, 15, 2026), -1), D(12, 15, 2025));
  EXPECT_EQ(framework::MoveMonths(D(2, 29, 2028), 12), D(2, 28, 2029));
  EXPECT_EQ(framework::MoveMonths(D(2, 29, 2028), -12), D(2, 28, 2027));
  // Moving by months past the range gives the limit itself, not the 15th the move started from.
  EXPECT_EQ(framework::MoveMonths(D(12, 15, 2099), 1), dates::kLastValidDay);
  EXPECT_EQ(framework::MoveMonths(D(1, 15, 1801), -1), dates::kFirstValidDay);
  EXPECT_EQ(framework::ToMonthOfYear(D(3, 31, 2026), 1), D(1, 31, 2026));
  EXPECT_EQ(framework::ToMonthOfYear(D(3, 31, 2026), 12), D(12, 31, 2026));
  EXPECT_EQ(framework::ToMonthOfYear(D(5, 31, 2026), 2), D(2, 28, 2026));
}

TEST(CalendarMonth, StartingDate) {
  // Both today's date and the century of a two-digit year come from the clock, so it is fixed
  // before any case runs.
  platform::TestClock clock({2026, 12, 22, 10, 0, 0, 0});
  platform::SetClock(&clock);
  auto D = [](int m, int d, int y) { return dates::DayNumber(m, d, y); };
  struct Case {
    int64_t digits;
    int32_t fallback, expected;
  };
  // A valid six-digit date is tried first. 36344 would be month 3, day 63, so it is taken as a day
  // number instead. Digits that are neither give way to the fallback, and a fallback of 0 gives
  // way to today.
  const Case cases[] = {
      {10593, 0, D(1, 5, 1993)},              // " 1/05/93" on the screen
      {122226, 0, D(12, 22, 2026)},           // typed this year
      {10505, D(3, 3, 2003), D(1, 5, 2005)},  // a typed date wins over the fallback
      {0, 0, D(12, 22, 2026)},                // a blank field starts today
      {0, D(3, 3, 2003), D(3, 3, 2003)},
      {D(7, 4, 1900), 0, D(7, 4, 1900)},       // 36344: no month in front, a day number
      {133226, D(3, 3, 2003), D(3, 3, 2003)},  // month 13: neither
      {1, 0, D(12, 22, 2026)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::CalendarStart(c.digits, c.fallback), c.expected) << c.digits;
  }
  // The clock is a local object, so it must be unset before the test returns.
  platform::SetClock(nullptr);
}

TEST(CalendarMonth, ASelectionReadsBackOnlyWithinTheTwoDigitYearWindow) {
  platform::TestClock clock({2026, 12, 22, 10, 0, 0, 0});
  platform::SetClock(&clock);
  struct Case {
    int month, day, year;
    bool reads_back;
  };
  // A selection passes on only two digits of its year, so the century is worked out again from the
  // window, 1947 to 2046 in this case. Thus 2099 would come back as 1999, and 1801 as 2001.
  const Case cases[] = {
      {1, 1, 1947, true},     // the window's first year in 2026
      {12, 31, 1946, false},  // "46" would be 2046
      {12, 31, 2046, true},   // its last year
      {1, 1, 2047, false},    // "47" would be 1947
      {1, 1, 1801, false},   {12, 31, 2099, false}, {12, 22, 2026, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framework::SelectionReadsBack(dates::DayNumber(c.month, c.day, c.year)), c.reads_back)
        << c.month << "/" << c.day << "/" << c.year;
  }
  EXPECT_FALSE(framework::SelectionReadsBack(0));
  platform::SetClock(nullptr);
}

TEST(CalendarMonth, SelectionKeysAndNames) {
  // Month, day and year are two digits each with leading zeros and no slashes, ready to be typed
  // into a field or locator that supplies its own.
  EXPECT_EQ(framework::SelectionKeys(dates::DayNumber(1, 5, 1993)), "010593");
  EXPECT_EQ(framework::SelectionKeys(dates::DayNumber(12, 22, 2026)), "122226");
  EXPECT_EQ(framework::SelectionKeys(dates::DayNumber(3, 9, 2000)), "030900");
  EXPECT_EQ(framework::MonthName(1), "January");
  EXPECT_EQ(framework::MonthName(12), "December");
  // Months count from 1, and a number past December gives an empty name.
  EXPECT_EQ(framework::MonthName(13), "");
}

}  // namespace
