// Day numbers and the date operations both programs use. A day number counts days with day 4 =
// 1 January 1801 (so day 0 = 28 December 1800); valid dates run to 31 December 2099 (day
// 109211); 0 means no date. 1900 is not a leap year.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dates {

inline constexpr int32_t kFirstValidDay = 4;      // 1 January 1801
inline constexpr int32_t kLastValidDay = 109211;  // 31 December 2099

struct Date {
  int month = 0, day = 0, year = 0;  // year in full
};

// Today's day number, from the clock in force.
int32_t Today();

// The date of a valid day number (kFirstValidDay..kLastValidDay); {0,0,0} otherwise.
Date DateOf(int32_t day_number);

// The day number of (month, day, year) with the carry rules both programs rely on: a year below
// 100 means 1900 + year, a month above 12 carries into the following years, and a day beyond the
// month's end counts on from the first of the month. Returns 0 for what cannot be a date: a month
// or day below 1, a negative year, or a result outside 1 January 1801 .. 31 December 2099.
int32_t DayNumber(int month, int day, int year);

// 0 Sunday, 1 Monday, ... 6 Saturday.
int DayOfWeek(int32_t day_number);

// A two-digit year typed by a person, as a full year: the year ending in yy within the hundred
// years from this year - 79 to this year + 20 (the clock in force gives this year).
int FullYearFromTwoDigits(int two_digit_year);

// A date picture: 1 month/day/yy, 2 month/day/yyyy, 5 day/month/yy, 6 day/month/yyyy. The first
// part shows a one-digit value with a leading blank; day numbers of 3 or less and after 31
// December 2099 show as blanks of the picture's length (8 or 10). Any other picture gives "".
std::string FormatDate(int32_t day_number, int picture);

// Six-digit entry form: month * 10000 + day * 100 + (year mod 100); 0 for no date.
int32_t SixDigitForm(int32_t day_number);

}  // namespace dates
