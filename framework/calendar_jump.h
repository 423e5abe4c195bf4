// The calendar's Jump dialog: "Jump ahead by ... days?" (or back).
#pragma once

#include <cstdint>

namespace framework {

// Asks for a number of days (up to 5 digits). Ok (the word, Ctrl-Enter, or Enter on the entry)
// returns the days, negative for a jump back; Cancel, Esc or EXIT returns 0. F1 and "Help" show
// the help topic in force.
int32_t CalendarJump(bool ahead);

}  // namespace framework
