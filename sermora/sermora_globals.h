// Program-wide variables of Sermora's own procedures.
#pragma once

#include <cstdint>

namespace sermora {

// The calendar's last date (a day number, 0 at start): where F9 opens it when the field under
// the cursor holds no date.
extern int32_t& CALENDAR_DATE;

// Puts them back to their start values (tests).
void ResetSermoraGlobals();

}  // namespace sermora
