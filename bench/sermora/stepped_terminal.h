// A headless terminal that the benchmark steps one key at a time from another thread, so a key's
// whole road (input, the table's work, the redraw) is timed while the program runs as it does
// for a user. The program thread reads keys from here. Once every key handed over is taken, a
// wait means the program has finished with them and waits for the user, except for the time a
// press allows to pass (the locator's pause): waits then move the test clock and answer "no key".
// Otherwise the test clock stands still, so no idle work (the blanker) runs between keys.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/term/headless/headless_backend.h"

namespace sermora_bench {

class SteppedTerminal : public term::HeadlessBackend {
 public:
  explicit SteppedTerminal(platform::TestClock* clock);

  // Benchmark thread: waits until the program waits for the user.
  void WaitUntilWaiting();
  // Benchmark thread: hands keys over and waits until the program has dealt with all of them,
  // letting pause_ms of test-clock time pass in the program's waits after the keys.
  void PressAndWait(const std::vector<int>& keys, int pause_ms = 0);
  void PressAndWait(int key) { PressAndWait(std::vector<int>{key}); }
  // Benchmark thread: ends the program's input (a hang-up at its next read).
  void HangUp();

  // Program thread.
  term::InputEvent ReadEvent(int timeout_ms) override;

 private:
  platform::TestClock* clock_;
  std::mutex mutex_;
  std::vector<int> queued_;  // under mutex_
  int pause_left_ms_ = 0;    // under mutex_
  std::atomic<int> queued_count_{0};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> hung_up_{false};
};

}  // namespace sermora_bench
