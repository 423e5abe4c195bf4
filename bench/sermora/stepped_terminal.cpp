/*
 * Hands keys from the benchmark thread to the program thread and tells the first when the second
 * is idle. PressAndWait queues keys under the mutex and clears waiting_; ReadEvent takes them one
 * by one and sets waiting_ again once queue and pause are used up. The atomics let both sides spin
 * without the lock.
 */
#include "bench/sermora/stepped_terminal.h"

#include <thread>

namespace sermora_bench {

SteppedTerminal::SteppedTerminal(platform::TestClock* clock)
    : term::HeadlessBackend(clock), clock_(clock) {}

void SteppedTerminal::WaitUntilWaiting() {
  // Spinning keeps the hand-over far below the times measured (a sleep would add its own).
  while (!waiting_.load(std::memory_order_acquire)) {
  }
}

void SteppedTerminal::PressAndWait(const std::vector<int>& keys, int pause_ms) {
  WaitUntilWaiting();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pause_left_ms_ = pause_ms;
    queued_.insert(queued_.end(), keys.begin(), keys.end());
    queued_count_.store(static_cast<int>(queued_.size()), std::memory_order_release);
    // Cleared inside the lock: ReadEvent needs the mutex to take a key, so its later store of true
    // cannot be overwritten by this one.
    waiting_.store(false, std::memory_order_release);
  }
  WaitUntilWaiting();
}

void SteppedTerminal::HangUp() { hung_up_.store(true, std::memory_order_release); }

term::InputEvent SteppedTerminal::ReadEvent(int timeout_ms) {
  for (;;) {
    if (queued_count_.load(std::memory_order_acquire) > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      term::InputEvent event;
      event.type = term::InputEvent::Type::Key;
      event.key = queued_.front();
      queued_.erase(queued_.begin());
      queued_count_.store(static_cast<int>(queued_.size()), std::memory_order_release);
      return event;
    }
    if (timeout_ms <= 0) return term::InputEvent{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A pause of 250 with timeouts of 100 gives three empty answers, moving the clock by 100,
      // 100 and 50.
      if (pause_left_ms_ > 0) {
        // Time passes as if nobody typed.
        const int step = timeout_ms < pause_left_ms_ ? timeout_ms : pause_left_ms_;
        pause_left_ms_ -= step;
        if (clock_) clock_->AdvanceMs(step);
        return term::InputEvent{};
      }
    }
    // Checked after the queue and the pause, so keys already handed over are delivered first.
    if (hung_up_.load(std::memory_order_acquire)) {
      term::InputEvent event;
      event.type = term::InputEvent::Type::HangUp;
      return event;
    }
    // Done with every key: wait for the next one, as a person would.
    waiting_.store(true, std::memory_order_release);
    while (queued_count_.load(std::memory_order_acquire) == 0 &&
           !hung_up_.load(std::memory_order_acquire)) {
    }
  }
}

}  // namespace sermora_bench
