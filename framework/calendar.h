// The calendar pop-up (MTCAL), which Sermora opens with F9 from a date field: a month grid to
// pick a date with the keyboard or the mouse. A selection is typed into the field that had the
// cursor, as six digits mmddyy and Enter.
#pragma once

#include <cstdint>

namespace framework {

// Where the calendar window opens and what it covers (its shadow included).
inline constexpr int kCalendarRow = 2, kCalendarColumn = 22;
inline constexpr int kCalendarHeight = 23, kCalendarWidth = 38;

// Opens the calendar. It starts at the date in the field that has the cursor (typed as mmddyy,
// or a day number), else at `date` when that is a date, else today. While it is open the help
// topic is "MTCAL" and NumLock is off. Keys: Left/Right a day, Up/Down a week, PgUp/PgDn a month,
// Home/End January/December; the words "Last month", "Next month", "last yeaR", "next Year",
// "+" and the cell left of "-" (the Jump dialog ahead and back), "Help" and "Cancel"; a click on
// a day makes it current, a second click on it within half a second selects it. Enter selects:
// the date goes into the keyboard buffer as mmddyy and Enter. Esc and "Cancel" close without
// selecting. On return `date` holds the calendar's current date either way; the help file and
// topic are as before and NumLock is back as it was (the other keyboard states as they are).
void MTCAL(int32_t& date);

}  // namespace framework
