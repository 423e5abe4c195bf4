// The word-based menus: the hot letters of a menu bar (HighlightMenuLetters) and the check boxes
// and choice fields that a click or Space sets (BindMenuField).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/screen.h"

namespace framework {

// With a list: keeps it (pairs of characters whose codes are a row and a column relative to
// window, whose top-left corner minus one gives the offsets; no window: offsets 0) and returns.
// Without a list and without restore: paints every listed cell's character in HOT_LETTER_COLOR
// on the cell's own background. With restore only: gives every listed cell the attribute last
// read. An empty list, as every screen registers, colours nothing.
void HighlightMenuLetters(std::optional<std::string_view> list,
                          const screen::Rect* window = nullptr, bool restore = false);

// Keeps a check-box or choice field f and its variable in step; a form calls it after every
// accepted field, once for each such field.
//  - f a check box (1..32, marked in TOGGLE_FIELDS): when the form has just opened, the mark
//    takes the variable (any non-blank value ticks); Space on f or a click on f flips the mark
//    and keeps the cursor on f; the variable becomes "X" or blank (padded to its width).
//  - any other field: a click on one of f's options sets the variable to that option's text and
//    shows it at once.
void BindMenuField(int field, std::string& variable);

}  // namespace framework
