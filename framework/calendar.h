// The calendar pop-up (ShowCalendar), which Sermora opens with F9: a month grid to pick a date with
// the keyboard or the mouse. A selection is typed into the date field that had the cursor, as six
// digits mmddyy and Enter.
#pragma once

#include <cstdint>

namespace framework {

// Where the calendar window opens and what it covers (its shadow included).
inline constexpr int kCalendarRow = 2, kCalendarColumn = 22;
inline constexpr int kCalendarHeight = 23, kCalendarWidth = 38;

// Opens the calendar. In a date field it starts at the day the field stands for (the day it was
// shown with while its text is unchanged, else what was typed); else at `date` when that is a
// date, else today. While it is open the help topic is "MTCAL" and NumLock is off.
// Keys: Left/Right a day, Up/Down a week, PgUp/PgDn a month, Home/End January/December, Alt with
// the capital letter of a word as that word. Words: "Last month", "Next month", "last yeaR",
// "next Year", "+" and "-" (the Jump dialog ahead and back; the cell left of "-" too), "Help"
// and "Cancel"; a click on a day makes it current, a second click on it within half a second
// selects it. Enter selects: in a date field the date goes into the keyboard buffer as mmddyy
// and Enter (a date those six digits would put in another century is refused, and the calendar
// says why); on a table with a date locator the locator takes it and the table jumps, with no
// Enter after it; anywhere else selecting only closes the calendar. Esc and "Cancel" close
// without selecting. On return `date` holds the calendar's current date either way; the help
// file and topic are as before and NumLock is back as it was (the other keyboard states as
// they are).
void ShowCalendar(int32_t& date);

}  // namespace framework
