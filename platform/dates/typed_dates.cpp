#include "platform/dates/typed_dates.h"

#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/dates/dates.h"

namespace dates {

int NearestYear(int month, int day) {
  int32_t today = Today();
  int this_year = platform::CurrentClock().Now().year;
  if (month < 1 || day < 1 || today == 0) return this_year;
  int best = this_year - 1;
  // Two rounds: last year against this year, then the winner against the year after it.
  for (int round = 0; round < 2; ++round) {
    int32_t candidate = DayNumber(month, day, best);
    int32_t later = DayNumber(month, day, best + 1);
    if (candidate == 0 || (later != 0 && std::abs(today - candidate) >= std::abs(today - later))) {
      ++best;
    }
  }
  return best;
}

}  // namespace dates
