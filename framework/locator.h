// The locator of a browse table: characters typed on the table collect into a search text, and
// after a short pause (or at once, when typing stops) the table jumps to the first record whose
// key is not less than it. On a date key the text is a date typed as digits, with the "/" added
// as it is typed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/browse_cursor.h"
#include "platform/kits/kit_exchange.h"

namespace framework {

// The pause that ends typing for the locator: more than this many hundredths of a second.
inline constexpr int32_t kLocatorPauseHundredths = 35;

struct LocatorState {
  std::string text;       // characters typed so far
  int32_t length = 0;     // how many
  int32_t date_flag = 0;  // -1 for a date locator, else the key field's length
  int32_t capacity = 0;   // the locator text field's length: no more characters than this
  bool restart = true;    // raised when the locator field is left; the next call starts afresh
  // The text shows a date chosen in the calendar, not typing: a printable key replaces it.
  bool replace_on_type = false;
  // A click that ended the pause: its key is put back, and the kit's record of what it did is
  // kept here for the table to put back after it clears the record before its next accept step.
  std::optional<kits::MouseEventRecord> waiting_click;
};

// Steps 2 to 4 of typing, without waiting or searching: a printable key (32..254) is appended
// while there is room (on a date locator a "/" follows the 2nd and 5th character); Backspace
// drops the last character (and on a date locator a "/" that is then last); any other key clears
// the text. Returns true for the keys that belong to the locator (printable and Backspace).
bool LocatorType(LocatorState& state, int key);

// The value the typed text searches for in the key's first component: the text without trailing
// blanks, with a text of "0" counting as empty. On a date locator the digits typed make a day
// number (month alone takes the 1st; month and day take the nearest year; a typed year goes
// through the two-digit-year window), given as its decimal text.
std::string LocatorSearchValue(const LocatorState& state);

// Where the locator shows itself and how it reads the screen: the locator display field's screen
// place and whether the start field is current (the cursor is then hidden).
struct LocatorPlace {
  int row = 0, column = 0;
  bool start_field_current = false;
  bool is_date = false;  // the locator field has a date picture
  int32_t key_field_length = 0;
};

// The locator, called with every key that reaches the table field. With state.restart it starts
// afresh (returns 0). Otherwise it takes the key; while typing continues within the pause it
// takes the following printable keys and Backspace from the keyboard too (other keys stay
// waiting). Then it positions the cursor's walk so that the next read returns the first record
// not less than the search value (the last record when the value is beyond the last key), sets
// position to that record and returns 1. Returns 0 without moving when nothing was typed or the
// file is empty. redisplay is called whenever the text changed, to show it.
int HandleLocatorKey(LocatorState& state, int key, const LocatorPlace& place, BrowseCursor& cursor,
                     int32_t& position, const std::function<void()>& redisplay);

}  // namespace framework
