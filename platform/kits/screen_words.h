// Words read back from the cell screen: what a click on the screen means when it lands on text.
//
// A word is a run of characters that are neither blanks nor frame, block or shade characters.
// Two runs separated by one blank form one word when the blank and both runs' facing characters
// share one colour ("Next month", "last yeaR"); a change of colour or two blanks part them ("F9"
// beside "Pop up calendar"). A command word padded with blanks in a colour of its own ("   Ok   ")
// is the whole padded text: a click on its padding is a click on the word.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen/screen.h"

namespace kits {

// True for characters that belong to no word (blank, NUL, frames, blocks, shades).
bool IsSeparator(uint8_t ch);

// The word on screen row `row` that covers `column`, looked for only within `bounds` (screen
// coordinates), or the word whose padding the cell is; empty when the cell is no part of a word.
std::string WordAt(const screen::Screen& screen, int row, int column, screen::Rect bounds);

// The text of a hot spot: its cells on `row` with separators cut from both ends, or, when that
// row holds nothing, the first of its other rows that does. Empty when the spot is blank.
std::string SpotText(const screen::Screen& screen, screen::Rect spot, int row);

// The hot letter of a menu word: its first capital letter, or 0 when it has none.
char HotLetter(const std::string& word);

// The word in upper case (letters a..z only; other characters stay as they are).
std::string UpperCase(std::string word);

}  // namespace kits
