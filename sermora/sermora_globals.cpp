#include "sermora/sermora_globals.h"

namespace sermora {

namespace {

// The globals with their start values, written once; ResetSermoraGlobals puts a fresh record in
// place of this one.
struct Globals {
  int16_t CONFIRMATION = 1;
  int16_t COPY_COUNT = 0;
  int32_t CALENDAR_DATE = 0;
};

Globals globals;

}  // namespace

int16_t& CONFIRMATION = globals.CONFIRMATION;
int16_t& COPY_COUNT = globals.COPY_COUNT;
int32_t& CALENDAR_DATE = globals.CALENDAR_DATE;

void ResetSermoraGlobals() { globals = Globals{}; }

}  // namespace sermora
