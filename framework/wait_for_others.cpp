#include "framework/wait_for_others.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/input/input.h"
#include "platform/keys/keycodes.h"

namespace framework {

namespace {

constexpr std::chrono::milliseconds kRetryPause{20};

}  // namespace

WaitEnd WaitForOthers(double seconds, const std::function<bool()>& try_once,
                      const std::function<void()>& show_waiting) {
  // Real time, as the store's own lock waits count it.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  bool shown = false;
  for (;;) {
    if (try_once()) return WaitEnd::kDone;
    if (std::chrono::steady_clock::now() >= deadline) return WaitEnd::kTimedOut;
    if (!shown && show_waiting) show_waiting();
    shown = true;
    // The look for a key waits a moment on the terminal: the pause between the tries.
    if (input::AttachedBackend() == nullptr) std::this_thread::sleep_for(kRetryPause);
    if (input::KeyWaiting() && input::AskKey() == key::Esc) return WaitEnd::kGaveUp;
  }
}

}  // namespace framework
