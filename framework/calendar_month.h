// The calendar pop-up's arithmetic: where it starts, how its keys move the current date, the
// month grid it draws and the keystrokes a selection types. No screen here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace framework {

// A 6-week grid, Sunday first: cell [week][weekday] holds the day of the month or 0 (empty).
using MonthGrid = std::array<std::array<int, 7>, 6>;

// The grid of the month that holds day_number (a valid day number).
MonthGrid GridOfMonth(int32_t day_number);

// The English name of month 1..12 ("January"); "" otherwise.
std::string MonthName(int month);

// The date the calendar starts on. field_digits: the digits of the text of the field that has the
// cursor, read as a number. Taken as mmddyy when it begins with a month and a day (the two-digit
// year read through the window around this year); else as a day number when it is a valid one;
// else fallback when it is a valid day number; else today.
int32_t CalendarStart(int64_t field_digits, int32_t fallback);

// How the calendar's moves change the current date. The result stays within the valid dates.
int32_t MoveDays(int32_t day_number, int64_t days);
// months months later (negative: earlier), the same day of the month or the month's last day
// when it is shorter.
int32_t MoveMonths(int32_t day_number, int months);
// The same day and month in the given month of the same year (Home: 1, End: 12).
int32_t ToMonthOfYear(int32_t day_number, int month);

// The six characters mmddyy a selection types, two digits each with leading zeros.
std::string SelectionKeys(int32_t day_number);

// Whether the six characters a selection types read back as the same date: its year must lie in
// the hundred years that a typed two-digit year stands for. A date outside them would be stored
// a century away from the one picked.
bool SelectionReadsBack(int32_t day_number);

}  // namespace framework
