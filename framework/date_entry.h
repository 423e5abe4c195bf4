// Date entry helpers: the six-digit month-day-year form a person types (shown through the pattern
// ##/##/##) and the day number stored behind it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/keys/keycodes.h"

namespace framework {

// The keys that move a date one day: keypad + and -, and for keyboards without a keypad the
// plain + and - keys (a date entry takes only digits, so they mean nothing else there).
inline constexpr std::array<int, 4> kDayStepKeys = {key::KeypadPlus, key::KeypadMinus, '+', '-'};

// +1 for a key that moves a date one day forward, -1 for one back, 0 for any other key.
int DayStepOfKey(int key);

// What a date entry field stands for once its entry has ended.
struct DateEntryOutcome {
  int32_t day_number = 0;  // the day number to store (0 = no date)
  int32_t entry = 0;       // the six-digit form to show (changed when a year was filled in)
  bool entry_changed = false;
  bool refused = false;  // the entry is no date: day_number is the one it was, unchanged
};

// Decides the day number for a date entry that ended with ending_key:
// - keypad + / keypad - (or + / -) move day_number one day forward / back without reading entry (a
// field
//   without a date stays without one, and the move never leaves the valid dates);
// - an entry that is the six-digit form of day_number (the text as it was shown) keeps
//   day_number, whatever century its two-digit year would read as;
// - entry 0 is no date;
// - entry below 10000 is month and day (mmdd): the year that puts it nearest to today is filled
//   in (last year, this year or next year, compared in full years) and the entry becomes mmddyy;
// - otherwise mmddyy, the two-digit year read through the hundred-year window around this year;
//   a month beyond 12 carries into the next years and a day beyond the month's end counts on
//   from the first of the month (022930 is 1 March 2030);
// - an entry that still is no date (a month or day of 0) is refused.
// Reads only the clock in force; touches no screen.
DateEntryOutcome DecideDateEntry(int32_t day_number, int32_t entry, int ending_key);

// The day number of a six-digit (mmddyy) or four-digit (mmdd) typed date, as DecideDateEntry
// reads it when no keypad key ended the entry; 0 for entry 0 or for what is not a date.
int32_t DayNumberOfTypedDate(int32_t entry);

// Keypad + and - (or + and -) in a date field: moves day_number a day forward / back as
// DecideDateEntry does and returns true. Any other key returns false and leaves day_number alone.
bool StepDateByKeypad(int32_t& day_number, int key);

// Sets entry to the six-digit form of day_number (0 when day_number is 0 or not a valid date)
// and redisplays screen field number `field` of the window in front.
void DayNumberToEntry(int32_t& entry, int field, int32_t day_number);

// Sets day_number from entry, or moves it by the key that ended the entry (ending_key): see
// DecideDateEntry. When a year was filled in, entry is rewritten and the screen redisplayed.
// An entry that is no date is refused: a chirp, the entry back to day_number's six digits and
// the reason on the message line; returns false then (the caller keeps the cursor there).
bool EntryToDayNumber(int32_t& day_number, int32_t& entry, int ending_key);

}  // namespace framework
