/*
 * Lets the program read time through one replaceable clock. Calls go through the current pointer,
 * which starts at the system clock and can be turned to another, such as a TestClock whose time is
 * its start plus the milliseconds elapsed. The pointer is plain shared state without a lock.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, but its zero point is arbitrary,
    // so only differences between readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  LocalDateTime Now() override {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms / 10)};
  }
};

SystemClock system_clock_instance;
Clock* current = &system_clock_instance;

}  // namespace

Clock& CurrentClock() { return *current; }
// The clock is not owned and must outlive its use here; null brings the system clock back.
void SetClock(Clock* clock) { current = clock ? clock : &system_clock_instance; }

int32_t TimeOfDayHundredths() {
  LocalDateTime t = current->Now();
  // 01:02:03.04 gives 372304.
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

TestClock::TestClock(LocalDateTime start) : start_(start) {}

LocalDateTime TestClock::Now() {
  std::tm base{};
  base.tm_year = start_.year - 1900;
  base.tm_mon = start_.month - 1;
  base.tm_mday = start_.day;
  base.tm_hour = start_.hour;
  base.tm_min = start_.minute;
  base.tm_sec = start_.second;
  // Starting at 95 hundredths with 1230 ms elapsed makes 218: two seconds are carried and 18
  // hundredths remain.
  int64_t total_hundredths = start_.hundredths + elapsed_ms_ / 10;
  base.tm_sec += static_cast<int>(total_hundredths / 100);
  // timegm normalises the carried seconds into minutes, days and months without time zones.
  std::time_t t = timegm(&base);
  std::tm out{};
  gmtime_r(&t, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour,
          out.tm_min,         out.tm_sec,     static_cast<int>(total_hundredths % 100)};
}

}  // namespace platform
