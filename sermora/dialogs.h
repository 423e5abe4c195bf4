// Sermora's small boxes: the warning before a category is deleted, the copies box, the About box,
// and label printing that asks for the copies.
#pragma once

#include <cstdint>
#include <string>

namespace sermora {

// The category delete warning: true only when "Yes" is chosen (Enter, Ctrl-Enter or the word);
// Esc, "No" or any other way out give false. Below the buttons it says how many tapes go with
// the category in the CATEGORY record buffer.
[[nodiscard]] bool ConfirmCategoryDelete();

// What the copies box was left for.
enum class LabelChoice {
  kCopies,     // copies of the tape (none after Esc)
  kWholeSet,   // F5: a label for every tape of the tape's set
  kDateRange,  // F6: a label for every tape of a range of dates
};

// The copies box's answer.
struct CopiesAnswer {
  LabelChoice choice = LabelChoice::kCopies;
  int copies = 0;  // 0 to 99; for F5 and F6 the copies of each label (0 when none was typed)
};

// The copies box: the count starts at 0 each time; the user types a number from 0 to 99 and
// Enter. Esc gives 0. F5 and F6 (named on its lower frame) leave it for the labels of many
// tapes, with the count as typed so far.
[[nodiscard]] CopiesAnswer AskCopyCount();

// The box for a range of dates and an optional category (blank: every category). True with
// the range chosen (both dates given, the first not after the last); Esc gives false.
bool AskLabelDates(int32_t& first, int32_t& last, std::string& category);

// The About box; Enter, Ctrl-Enter, Esc or "OK" close it.
void ShowAbout();

// Asks for the number of copies, then prints that many labels of the tape in the TAPES record
// buffer with the church name of the NAME record buffer. 0 or Esc prints nothing. F5 in the box
// prints a label for every tape of the tape's set, F6 asks for a range of dates (and a category)
// and prints a label for every tape in it, in the table's order; a number typed first gives the
// copies of each.
void PrintLabels();

}  // namespace sermora
