// Time of day in hundredths of a second since local midnight, and the arithmetic on it that the
// idle loop, the screen blanker and short waits need.
#pragma once

#include <cstdint>
#include <string>

namespace dates {

inline constexpr int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// Hundredths of a second since local midnight (0..8639999), from the clock in force.
int32_t TimeOfDay();

// Hundredths of a second from `earlier` to `later`, both times of day, counted across midnight:
// 23:59:59.00 to 00:00:01.00 is 200, never negative. Inputs outside a day are taken modulo a day.
int32_t ElapsedHundredths(int32_t earlier, int32_t later);

// "hh:mm" (with_seconds false) or "hh:mm:ss", 24-hour, two digits each; the time is taken modulo
// a day.
std::string FormatTimeOfDay(int32_t hundredths, bool with_seconds);

}  // namespace dates
