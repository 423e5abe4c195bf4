// Dates as a person types them, where only part of the year is given.
#pragma once

namespace dates {

// The year that puts (month, day) nearest to today: last year, this year or next year, compared
// in full years and days; on a tie the later year wins. An impossible day counts on as
// DayNumber does (30 February is 2 or 1 March). Returns this year when month or day is below 1.
int NearestYear(int month, int day);

}  // namespace dates
