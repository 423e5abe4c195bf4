// Program-wide variables of Sermora's own procedures.
#pragma once

#include <cstdint>

namespace sermora {

// The answer of the program's yes/no boxes: 1 not confirmed (set when a box opens), 0 confirmed.
extern int16_t& CONFIRMATION;
// The number of label copies asked for by AskCopyCount and printed by PrintLabels.
extern int16_t& COPY_COUNT;
// The calendar's last date (a day number, 0 at start): where F9 opens it when the field under
// the cursor holds no date.
extern int32_t& CALENDAR_DATE;

// Puts them back to their start values (tests).
void ResetSermoraGlobals();

}  // namespace sermora
