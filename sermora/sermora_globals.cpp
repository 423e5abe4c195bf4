#include "sermora/sermora_globals.h"

namespace sermora {

namespace {

// The globals with their start values, written once; ResetSermoraGlobals puts a fresh record in
// place of this one.
struct Globals {
  int32_t CALENDAR_DATE = 0;
};

Globals globals;

}  // namespace

int32_t& CALENDAR_DATE = globals.CALENDAR_DATE;

void ResetSermoraGlobals() { globals = Globals{}; }

}  // namespace sermora
