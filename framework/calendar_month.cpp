/*
 * Does the calendar's date arithmetic on day numbers, with no state of its own. Moves by month
 * split a day number into month, day and year, change the month and rebuild it through
 * ClampedDate; moves by days are added and clamped directly. A zero from DayNumber, or a zero
 * month from DateOf, marks a date that does not exist, and the callers test for it.
 */
#include "framework/calendar_month.h"

#include <algorithm>
#include <cstdio>

#include "platform/dates/dates.h"

namespace framework {
namespace {

bool IsValidDay(int64_t day_number) {
  return day_number >= dates::kFirstValidDay && day_number <= dates::kLastValidDay;
}

int DaysInMonth(int month, int year) {
  int32_t first = dates::DayNumber(month, 1, year);
  // The length is the distance between two firsts of the month: for February 2024, 1 March less 1
  // February gives 29.
  int32_t next =
      month == 12 ? dates::DayNumber(1, 1, year + 1) : dates::DayNumber(month + 1, 1, year);
  if (next == 0) return 31;  // December 2099: the last month there is
  return next - first;
}

// The day number of (month, day, year) with the day cut to the month's length; the result is
// kept within the valid dates.
int32_t ClampedDate(int month, int day, int year) {
  // Outside the years the result is the end of the range, not the same day cut to fit: a month on
  // from 15 December 2099 gives the last valid day.
  if (year < 1801) return dates::kFirstValidDay;
  if (year > 2099) return dates::kLastValidDay;
  return dates::DayNumber(month, std::min(day, DaysInMonth(month, year)), year);
}

}  // namespace

MonthGrid GridOfMonth(int32_t day_number) {
  MonthGrid grid{};
  dates::Date date = dates::DateOf(day_number);
  if (date.month == 0) return grid;
  int32_t first = dates::DayNumber(date.month, 1, date.year);
  // The weekday of the 1st is its column in the first week. The worst case, 31 days from column 6,
  // ends at cell 36, which is week 5, column 1, so six weeks suffice.
  int cell = dates::DayOfWeek(first);
  for (int day = 1; day <= DaysInMonth(date.month, date.year); ++day, ++cell) {
    grid[static_cast<size_t>(cell / 7)][static_cast<size_t>(cell % 7)] = day;
  }
  return grid;
}

std::string MonthName(int month) {
  static const char* const kNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

int32_t CalendarStart(int64_t field_digits, int32_t fallback) {
  // 123199 splits into month 12, day 31 and year 99; a lost leading zero does no harm, as 70423
  // gives 7, 4 and 23.
  int64_t month = field_digits / 10000;
  int64_t day = (field_digits % 10000) / 100;
  if (field_digits > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
    int year = dates::FullYearFromTwoDigits(static_cast<int>(field_digits % 100));
    int32_t typed = dates::DayNumber(static_cast<int>(month), static_cast<int>(day), year);
    // Day 30 of February passes the range test above but has no day number; the digits are then
    // tried as a day number.
    if (typed != 0) return typed;
  }
  if (IsValidDay(field_digits)) return static_cast<int32_t>(field_digits);
  if (IsValidDay(fallback)) return fallback;
  return dates::Today();
}

int32_t MoveDays(int32_t day_number, int64_t days) {
  // Added in 64 bits, so that a large jump is clamped instead of overflowing.
  int64_t moved = int64_t{day_number} + days;
  return static_cast<int32_t>(
      std::clamp<int64_t>(moved, dates::kFirstValidDay, dates::kLastValidDay));
}

int32_t MoveMonths(int32_t day_number, int months) {
  dates::Date date = dates::DateOf(day_number);
  if (date.month == 0) return day_number;
  // Counts months from year 0 with January as 0, so year ends need no special case: January 2024
  // less one is 24287, which gives 2023 and remainder 11, December.
  int index = date.year * 12 + (date.month - 1) + months;
  return ClampedDate(index % 12 + 1, date.day, index / 12);
}

int32_t ToMonthOfYear(int32_t day_number, int month) {
  dates::Date date = dates::DateOf(day_number);
  if (date.month == 0) return day_number;
  return ClampedDate(month, date.day, date.year);
}

std::string SelectionKeys(int32_t day_number) {
  dates::Date date = dates::DateOf(day_number);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", date.month % 100, date.day % 100,
                date.year % 100);
  return text;
}

bool SelectionReadsBack(int32_t day_number) {
  if (!IsValidDay(day_number)) return false;
  int year = dates::DateOf(day_number).year;
  return dates::FullYearFromTwoDigits(year % 100) == year;
}

}  // namespace framework
