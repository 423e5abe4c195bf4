// Sermora's small boxes: the warning before a category is deleted, the copies box, the About box,
// and label printing that asks for the copies.
#pragma once

namespace sermora {

// The category delete warning. Sets CONFIRMATION to 1 on entry and to 0 only when "Yes" is
// chosen (Enter, Ctrl-Enter or the word); Esc, "No" or any other way out leave it at 1.
void ConfirmCategoryDelete();

// The copies box: COPY_COUNT starts at 0 each time; the user types a number from 0 to 99 and
// Enter. Esc leaves it at 0.
void AskCopyCount();

// The About box; Enter, Ctrl-Enter, Esc or "OK" close it.
void ShowAbout();

// Asks for the number of copies, then prints that many labels of the tape in the TAPES record
// buffer with the church name of the NAME record buffer. 0 or Esc prints nothing.
void PrintLabels();

}  // namespace sermora
