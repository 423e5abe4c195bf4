/*
 * Converts between calendar dates and day numbers by arithmetic counted from 1801.
 * DayNumberOfValidDate is the core: DayNumber carries and checks its input before calling it, and
 * DateOf inverts it by estimating a year and correcting. Formatting and the six-digit form check
 * the range, then go through DateOf.
 */
#include "platform/dates/dates.h"

#include <cstdio>

#include "platform/clock/clock.h"

namespace dates {
namespace {

constexpr int kFirstYear = 1801;
constexpr int kLastYear = 2099;
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The day number of a real calendar date; year in 1801..2099, month 1..12, day 1..31.
int32_t DayNumberOfValidDate(int month, int day, int year) {
  // Four years make 1461 days, and the truncating division adds a leap day only once the leap year
  // is over: 1 January 1805 gives 4 * 1461 / 4 + 0 + 1 + 3 = 1465.
  int32_t n = (year - kFirstYear) * 1461 / 4 + kDaysBeforeMonth[month - 1] + day + 3;
  // The division counts 1900 as a leap year, so later years give that day back.
  if (year > 1900) --n;
  // The current year's own leap day counts from March on.
  if (month > 2 && IsLeapYear(year)) ++n;
  return n;
}

bool IsValidDayNumber(int32_t day_number) {
  return day_number >= kFirstValidDay && day_number <= kLastValidDay;
}

}  // namespace

int32_t Today() {
  platform::LocalDateTime now = platform::CurrentClock().Now();
  return DayNumber(now.month, now.day, now.year);
}

Date DateOf(int32_t day_number) {
  if (!IsValidDayNumber(day_number)) return {};
  // The estimate is within a year either way (1900 breaks the four-year rhythm); correct it.
  int year = kFirstYear + static_cast<int>(int64_t{day_number - kFirstValidDay} * 4 / 1461);
  if (year > kLastYear) year = kLastYear;
  while (DayNumberOfValidDate(1, 1, year) > day_number) --year;
  while (year < kLastYear && DayNumberOfValidDate(1, 1, year + 1) <= day_number) ++year;
  int month = 12;
  while (DayNumberOfValidDate(month, 1, year) > day_number) --month;
  int day = day_number - DayNumberOfValidDate(month, 1, year) + 1;
  return {month, day, year};
}

int32_t DayNumber(int month, int day, int year) {
  if (month < 1 || day < 1 || year < 0) return 0;
  int64_t full_year = year < 100 ? 1900 + year : year;
  // Month 14 of 2020 becomes February 2021: 13 / 12 adds one year and 13 % 12 + 1 gives 2.
  full_year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (full_year < kFirstYear || full_year > kLastYear) return 0;
  // A day past the month's end counts on from the first of the month.
  int64_t n = DayNumberOfValidDate(month, 1, static_cast<int>(full_year)) + int64_t{day} - 1;
  // The sum is 64-bit, so a huge day meets the limit before it is narrowed.
  return n <= kLastValidDay ? static_cast<int32_t>(n) : 0;
}

int DayOfWeek(int32_t day_number) {
  // Day 4 was a Thursday, so the remainder needs no offset to make Sunday 0.
  int remainder = day_number % 7;
  return remainder < 0 ? remainder + 7 : remainder;
}

int FullYearFromTwoDigits(int two_digit_year) {
  int yy = ((two_digit_year % 100) + 100) % 100;
  // With 2026 as this year the window starts at 1947: 47 stays 1947, while 46 gives 1946, falls
  // below the start and becomes 2046.
  int window_start = platform::CurrentClock().Now().year - 79;
  int year = window_start - window_start % 100 + yy;
  if (year < window_start) year += 100;
  return year;
}

std::string FormatDate(int32_t day_number, int picture) {
  bool day_first = picture == 5 || picture == 6;
  bool full_year = picture == 2 || picture == 6;
  if (picture != 1 && picture != 2 && picture != 5 && picture != 6) return std::string();
  if (!IsValidDayNumber(day_number)) return std::string(full_year ? 10 : 8, ' ');
  Date date = DateOf(day_number);
  int first = day_first ? date.day : date.month;
  int second = day_first ? date.month : date.day;
  char text[16];
  if (full_year) {
    std::snprintf(text, sizeof text, "%2d/%02d/%04d", first, second, date.year);
  } else {
    std::snprintf(text, sizeof text, "%2d/%02d/%02d", first, second, date.year % 100);
  }
  return text;
}

int32_t SixDigitForm(int32_t day_number) {
  if (!IsValidDayNumber(day_number)) return 0;
  Date date = DateOf(day_number);
  return date.month * 10000 + date.day * 100 + date.year % 100;
}

}  // namespace dates
