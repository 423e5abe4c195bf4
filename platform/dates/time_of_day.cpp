/*
 * Treats time of day as a circle: differences and times to be formatted pass through WithinOneDay,
 * which folds them into a single day.
 */
#include "platform/dates/time_of_day.h"

#include <cstdio>

#include "platform/clock/clock.h"

namespace dates {
namespace {

int32_t WithinOneDay(int64_t hundredths) {
  int64_t remainder = hundredths % kHundredthsPerDay;
  // The remainder keeps the dividend's sign, so a negative one is lifted by a day: 100 - 8639900 =
  // -8639800 becomes 200.
  return static_cast<int32_t>(remainder < 0 ? remainder + kHundredthsPerDay : remainder);
}

}  // namespace

int32_t TimeOfDay() { return platform::TimeOfDayHundredths(); }

int32_t ElapsedHundredths(int32_t earlier, int32_t later) {
  return WithinOneDay(int64_t{later} - earlier);
}

std::string FormatTimeOfDay(int32_t hundredths, bool with_seconds) {
  int32_t seconds = WithinOneDay(hundredths) / 100;
  char text[16];
  if (with_seconds) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600, seconds / 60 % 60);
  }
  return text;
}

}  // namespace dates
