// The one source of time for the whole system. Real programs use the system clock; tests install
// a TestClock and move it, so timed behaviour (blanker, locator pause, double click, waits) is
// tested without waiting.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a clock that never goes back; for measuring waits and pauses.
  virtual int64_t MonotonicMs() = 0;
  // Local wall-clock date and time.
  virtual LocalDateTime Now() = 0;
};

// The clock in force (the system clock unless a test installed another).
Clock& CurrentClock();
// Installs a clock; nullptr goes back to the system clock. The caller keeps ownership.
void SetClock(Clock* clock);

// Hundredths of a second since local midnight, from the clock in force.
int32_t TimeOfDayHundredths();

// A clock that stands still until the test moves it. Now() is the start time plus the elapsed
// monotonic time.
class TestClock : public Clock {
 public:
  explicit TestClock(LocalDateTime start = {2026, 12, 22, 10, 0, 0, 0});
  int64_t MonotonicMs() override { return elapsed_ms_; }
  LocalDateTime Now() override;
  void AdvanceMs(int64_t ms) { elapsed_ms_ += ms; }
  void Set(LocalDateTime start) { start_ = start; elapsed_ms_ = 0; }

 private:
  LocalDateTime start_;
  int64_t elapsed_ms_ = 0;
};

}  // namespace platform
