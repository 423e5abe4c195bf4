// Program-wide variables of Sermora's own procedures.
#pragma once

#include <cstdint>

namespace sermora {

// The answer of the program's yes/no boxes: 1 not confirmed (set when a box opens), 0 confirmed.
extern int16_t CONFIRMATION;
// The number of label copies asked for by HOWMANY and printed by PRNLABEL.
extern int16_t COPY_COUNT;

// Puts both back to their start values (tests).
void ResetSermoraGlobals();

}  // namespace sermora
