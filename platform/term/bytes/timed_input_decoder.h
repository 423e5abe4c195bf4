// The input decoder with the clock around it: bytes come in with the time they arrived, an
// incomplete sequence waits for its rest up to the Esc wait after its last bytes came, and a
// sequence cut off by that wait has its late rest swallowed when it comes within a second. Once
// a sequence has come in pieces with a gap between them (a slow link, a relay), the wait grows
// to a slow link's, and each late rest after that doubles it, for as long as the program runs.
// The backend feeds it the terminal's bytes at the steady clock's time; tests feed it byte
// strings at times they choose.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/bytes/input_decoder.h"

namespace term {

class TimedInputDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long after a cut-off its rest is still taken for the rest (and not for typing).
  static constexpr std::chrono::milliseconds kLateRestWindow{1000};
  // A sequence whose pieces came at least this far apart came over a slow link.
  static constexpr std::chrono::milliseconds kSplitGap{10};
  // The wait once a slow link was seen, and the most it grows to.
  static constexpr std::chrono::milliseconds kSlowLinkDelay{300};
  static constexpr std::chrono::milliseconds kLongestDelay{1200};
  static constexpr std::chrono::milliseconds kReplyWindow{3000};

  explicit TimedInputDecoder(
      InputDecoder decoder = InputDecoder(),
      std::chrono::milliseconds escape_delay = std::chrono::milliseconds(75));

  // Bytes that arrived at now; the events they complete are appended to events.
  void Feed(std::string_view bytes, Clock::time_point now, std::vector<InputEvent>& events);
  // When the wait for the rest of the pending incomplete sequence runs out; nothing when no
  // bytes are pending.
  std::optional<Clock::time_point> Deadline() const;
  // To be called once now has reached Deadline(): what is pending is decoded as it is.
  void Expire(Clock::time_point now, std::vector<InputEvent>& events);
  // Forgets pending bytes and every expectation (after the terminal was handed over).
  void Reset();
  // The program has just asked the terminal for its attributes (CSI c). Until the reply came,
  // or kReplyWindow passed, an ESC waits the longest wait: on a slow link the reply's ESC may
  // come alone, and must not be taken for the Esc key.
  void AwaitReply(Clock::time_point now);

  // The wait as it stands now (it only grows).
  std::chrono::milliseconds escape_delay() const { return escape_delay_; }

 private:
  InputDecoder decoder_;
  std::chrono::milliseconds escape_delay_;
  std::string pending_;
  Clock::time_point pending_since_{};
  Clock::time_point cut_off_at_{};
  Clock::time_point last_bytes_at_{};
  std::optional<Clock::time_point> reply_due_by_;  // while a reply is awaited
};

}  // namespace term
