/*
 * Collects terminal bytes in pending_ and has the wrapped decoder turn them into events, with
 * every time supplied by the caller. After Feed the caller asks for Deadline and, once that is
 * reached, calls Expire. Both record times that the next Feed judges by.
 */
#include "platform/term/bytes/timed_input_decoder.h"

#include <utility>

namespace term {

TimedInputDecoder::TimedInputDecoder(InputDecoder decoder, std::chrono::milliseconds escape_delay)
    : decoder_(std::move(decoder)), escape_delay_(escape_delay) {}

void TimedInputDecoder::Feed(std::string_view bytes, Clock::time_point now,
                             std::vector<InputEvent>& events) {
  if (bytes.empty()) return;
  if (pending_.empty()) {
    if (decoder_.ExpectsLateRest() && now - cut_off_at_ > kLateRestWindow) {
      decoder_.ForgetLateRest();
    }
    pending_since_ = now;
  }
  pending_.append(bytes);
  size_t used = decoder_.Decode(pending_, false, events);
  pending_.erase(0, used);
  // Bytes that only lengthen an unfinished sequence leave the deadline alone: ESC at 0 ms and more
  // at 50 ms still expire at 75.
  if (used > 0 && !pending_.empty()) pending_since_ = now;  // a new tail starts waiting
}

std::optional<TimedInputDecoder::Clock::time_point> TimedInputDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pending_since_ + escape_delay_;
}

void TimedInputDecoder::Expire(Clock::time_point now, std::vector<InputEvent>& events) {
  if (pending_.empty()) return;
  decoder_.Decode(pending_, true, events);
  pending_.clear();  // once the wait is over every byte has been decided
  if (decoder_.ExpectsLateRest()) cut_off_at_ = now;
}

void TimedInputDecoder::Reset() {
  pending_.clear();
  decoder_.Reset();
}

}  // namespace term
