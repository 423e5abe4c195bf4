#include "platform/term/bytes/timed_input_decoder.h"

#include <algorithm>
#include <utility>

namespace term {

TimedInputDecoder::TimedInputDecoder(InputDecoder decoder, std::chrono::milliseconds escape_delay)
    : decoder_(std::move(decoder)), escape_delay_(escape_delay) {}

void TimedInputDecoder::Feed(std::string_view bytes, Clock::time_point now,
                             std::vector<InputEvent>& events) {
  if (bytes.empty()) return;
  const bool split = !pending_.empty() && now - last_bytes_at_ >= kSplitGap;
  if (pending_.empty() && decoder_.ExpectsLateRest() && now - cut_off_at_ > kLateRestWindow) {
    decoder_.ForgetLateRest();
  }
  const size_t late_rests_before = decoder_.late_rests_taken();
  const size_t replies_before = decoder_.attribute_replies();
  // A terminal sends its string or paste in one go; after a long silence its end is not coming.
  if (decoder_.InsideString() && now - last_bytes_at_ > kLateRestWindow) decoder_.EndString();
  last_bytes_at_ = now;
  pending_since_ = now;  // the wait runs from the last bytes that came
  pending_.append(bytes);
  const size_t used = decoder_.Decode(pending_, false, events);
  pending_.erase(0, used);
  if (decoder_.attribute_replies() != replies_before) reply_due_by_.reset();
  if (decoder_.late_rests_taken() != late_rests_before) {  // the wait was too short
    escape_delay_ = std::min(std::max(escape_delay_ * 2, kSlowLinkDelay), kLongestDelay);
  } else if (split) {
    escape_delay_ = std::max(escape_delay_, kSlowLinkDelay);
  }
}

std::optional<TimedInputDecoder::Clock::time_point> TimedInputDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  if (reply_due_by_ && pending_since_ < *reply_due_by_) return pending_since_ + kLongestDelay;
  return pending_since_ + escape_delay_;
}

void TimedInputDecoder::AwaitReply(Clock::time_point now) { reply_due_by_ = now + kReplyWindow; }

void TimedInputDecoder::Expire(Clock::time_point now, std::vector<InputEvent>& events) {
  if (pending_.empty()) return;
  decoder_.Decode(pending_, true, events);
  pending_.clear();  // once the wait is over every byte has been decided
  if (decoder_.ExpectsLateRest()) cut_off_at_ = now;
}

void TimedInputDecoder::Reset() {
  pending_.clear();
  reply_due_by_.reset();
  decoder_.Reset();
}

}  // namespace term
