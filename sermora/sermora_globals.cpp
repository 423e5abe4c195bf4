#include "sermora/sermora_globals.h"

namespace sermora {

int16_t CONFIRMATION = 1;
int16_t COPY_COUNT = 0;
int32_t CALENDAR_DATE = 0;

void ResetSermoraGlobals() {
  CONFIRMATION = 1;
  COPY_COUNT = 0;
  CALENDAR_DATE = 0;
}

}  // namespace sermora
