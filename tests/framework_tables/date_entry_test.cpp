// Date entry: the six-digit form, the month-and-day form with its nearest year, the keypad keys
// and the two-digit-year window, all on the test clock.
#include "framework/date_entry.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"

namespace {

class DateEntry : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }
  void Today(int year, int month, int day) { clock_.Set({year, month, day, 10, 0, 0, 0}); }
  platform::TestClock clock_;
};

TEST_F(DateEntry, TypedDatesBecomeTheirDays) {
  struct Case {
    int today_year, today_month, today_day;
    int32_t entry;
    int month, day, year;  // expected date; year 0 = no date
    int32_t shown;         // the entry as shown afterwards
  };
  const Case cases[] = {
      {2026, 12, 22, 0, 0, 0, 0, 0},
      {2026, 12, 22, 10593, 1, 5, 1993, 10593},
      {2026, 12, 22, 123199, 12, 31, 1999, 123199},
      // Typed today, a two-digit year means the year nearest in the window around today.
      {2026, 12, 22, 122226, 12, 22, 2026, 122226},
      {2026, 12, 22, 10505, 1, 5, 2005, 10505},
      {2026, 12, 22, 10547, 1, 5, 1947, 10547},
      {2026, 12, 22, 10546, 1, 5, 2046, 10546},
      // Month and day alone: the nearest of last year, this year and next year.
      {2027, 1, 3, 1225, 12, 25, 2026, 122526},
      {2026, 12, 2, 1225, 12, 25, 2026, 122526},
      {2026, 6, 15, 1225, 12, 25, 2025, 122525},  // 173 days back against 193 ahead
      {2026, 6, 26, 1225, 12, 25, 2026, 122526},  // 183 days back against 182 ahead
      {2028, 6, 25, 1225, 12, 25, 2028, 122528},  // 183 days either way: the later year wins
      {2026, 12, 22, 105, 1, 5, 2027, 10527},
      {2000, 1, 3, 1225, 12, 25, 1999, 122599},
      {2099, 12, 30, 105, 1, 5, 2099, 10599},  // next year would be past the last valid date
  };
  for (const Case& c : cases) {
    Today(c.today_year, c.today_month, c.today_day);
    framework::DateEntryOutcome out = framework::DecideDateEntry(777, c.entry, key::Enter);
    int32_t expected = c.year == 0 ? 0 : dates::DayNumber(c.month, c.day, c.year);
    EXPECT_EQ(out.day_number, expected) << "entry " << c.entry << " on " << c.today_year;
    EXPECT_EQ(out.entry, c.shown) << "entry " << c.entry;
    EXPECT_EQ(out.entry_changed, c.shown != c.entry) << "entry " << c.entry;
  }
}

TEST_F(DateEntry, KeypadKeysMoveTheStoredDayWithoutReadingTheEntry) {
  Today(2026, 12, 22);
  const int32_t christmas = dates::DayNumber(12, 25, 2026);
  struct Case {
    int32_t day_number;
    int key;
    int32_t expected;
  };
  const Case cases[] = {
      {christmas, key::KeypadPlus, christmas + 1},
      {christmas, key::KeypadMinus, christmas - 1},
      {dates::DayNumber(2, 28, 1900), key::KeypadPlus, dates::DayNumber(3, 1, 1900)},
      {0, key::KeypadPlus, 0},  // no date stays no date
      {0, key::KeypadMinus, 0},
      {dates::kLastValidDay, key::KeypadPlus, dates::kLastValidDay},
      {dates::kFirstValidDay, key::KeypadMinus, dates::kFirstValidDay},
      // The plain + and - keys, for keyboards without a keypad.
      {christmas, '+', christmas + 1},
      {christmas, '-', christmas - 1},
      {0, '+', 0},
  };
  for (const Case& c : cases) {
    framework::DateEntryOutcome out = framework::DecideDateEntry(c.day_number, 10593, c.key);
    EXPECT_EQ(out.day_number, c.expected) << c.day_number << " key " << c.key;
    EXPECT_EQ(out.entry, 10593);
    EXPECT_FALSE(out.entry_changed);
  }
}

TEST_F(DateEntry, WhatIsNotADateGivesNoDate) {
  Today(2026, 12, 22);
  for (int32_t entry : {-5, 5, 1300 /* month 13, day 0 */, 1, 100}) {
    EXPECT_EQ(framework::DecideDateEntry(0, entry, key::Enter).day_number, 0) << entry;
  }
  // An impossible day counts on from the first of the month, as the date operations do.
  EXPECT_EQ(framework::DayNumberOfTypedDate(23026), dates::DayNumber(3, 2, 2026));
}

}  // namespace
