/*
 * Plays a prepared script of input into ReadEvent and keeps the cells it is sent in a grid that
 * can be read back. The Push functions append items at the back of script_ and ReadEvent takes
 * them from the front, so input arrives in the order it was pushed. WriteRun fills shown_, which
 * Shown and ShownText read with the same 1-based positions.
 */
#include "platform/term/headless/headless_backend.h"

#include <algorithm>
#include <utility>

namespace term {

HeadlessBackend::HeadlessBackend(platform::TestClock* clock)
    : clock_(clock), shown_(static_cast<size_t>(kRows * kColumns)) {}

void HeadlessBackend::PushKey(int key) {
  InputEvent event;
  event.type = InputEvent::Type::Key;
  event.key = key;
  script_.emplace_back(event);
}

void HeadlessBackend::PushText(std::string_view text) {
  // Without the cast, a byte above 127 would give a negative key code where char is signed: 0x82
  // would be -126 instead of 130.
  for (char c : text) PushKey(static_cast<unsigned char>(c));
}

void HeadlessBackend::PushMouse(MouseEvent mouse) {
  InputEvent event;
  event.type = InputEvent::Type::Mouse;
  event.mouse = mouse;
  script_.emplace_back(event);
}

void HeadlessBackend::PushClick(int row, int column, int button) {
  PushMouse(MouseEvent{MouseEvent::Action::Press, button, row, column});
  PushMouse(MouseEvent{MouseEvent::Action::Release, button, row, column});
}

void HeadlessBackend::PushWait(int64_t ms) { script_.emplace_back(Wait{ms}); }

void HeadlessBackend::PushCall(std::function<void()> call) {
  script_.emplace_back(std::move(call));
}

void HeadlessBackend::PushResize() {
  InputEvent event;
  event.type = InputEvent::Type::Resize;
  script_.emplace_back(event);
}

void HeadlessBackend::PushRefusedCharacter() {
  InputEvent event;
  event.type = InputEvent::Type::Refused;
  script_.emplace_back(event);
}

void HeadlessBackend::PushHangUp() {
  InputEvent event;
  event.type = InputEvent::Type::HangUp;
  script_.emplace_back(event);
}

Cell HeadlessBackend::Shown(int row, int column) const {
  // A position off the screen reads as a default cell, so ShownText returns exactly width
  // characters even when it runs past the right edge.
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return Cell{};
  return shown_[static_cast<size_t>((row - 1) * kColumns + column - 1)];
}

std::string HeadlessBackend::ShownText(int row, int column, int width) const {
  std::string text;
  for (int i = 0; i < width; ++i) text.push_back(static_cast<char>(Shown(row, column + i).ch));
  return text;
}

void HeadlessBackend::WriteRun(int row, int column, const Cell* cells, int count) {
  ++runs_written_;
  for (int i = 0; i < count; ++i) {
    // Clips cell by cell: a run starting at column 0 loses its first cell and the rest still land
    // in their places. Clipped cells are not counted as written, though the run is.
    if (row >= 1 && row <= kRows && column + i >= 1 && column + i <= kColumns) {
      shown_[static_cast<size_t>((row - 1) * kColumns + column + i - 1)] = cells[i];
      ++cells_written_;
    }
  }
}

void HeadlessBackend::SetCursor(int row, int column, bool visible, bool block) {
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_visible_ = visible;
  cursor_block_ = block;
}

void HeadlessBackend::Beep(int frequency, int duration_ms) {
  beeps_.push_back(BeepRecord{frequency, duration_ms});
}

// Reading the request also clears it, so each one is reported once.
bool HeadlessBackend::TakeFullRedrawRequest() { return std::exchange(full_redraw_, false); }

InputEvent HeadlessBackend::ReadEvent(int timeout_ms) {
  // Counted once per call, before the loop, so call items run on the way to an event add nothing.
  if (timeout_ms > 0) {
    ++blocking_reads_;
  } else {
    ++non_blocking_reads_;
  }
  for (;;) {
    if (script_.empty()) {
      if (!idle_when_empty_) {
        InputEvent hang_up;
        hang_up.type = InputEvent::Type::HangUp;
        return hang_up;
      }
      if (clock_ != nullptr) clock_->AdvanceMs(std::max(timeout_ms, 0));
      return InputEvent{};
    }
    Item& front = script_.front();
    if (auto* call = std::get_if<Call>(&front)) {
      // The item leaves the script before its function runs, so a function that checks ScriptEmpty
      // or reads an event itself meets the next item, not its own.
      Call run = std::move(*call);
      script_.pop_front();
      run();
      continue;
    }
    if (auto* wait = std::get_if<Wait>(&front)) {
      if (clock_ == nullptr) {
        script_.pop_front();
        return InputEvent{};
      }
      // A wait of 250 read with a timeout of 100 moves the clock by 100, 100 and 50 in three
      // reads. With a timeout of 0 the step is 0 and the wait stays in front.
      const int64_t step = std::min<int64_t>(wait->remaining_ms, std::max(timeout_ms, 0));
      clock_->AdvanceMs(step);
      wait->remaining_ms -= step;
      if (wait->remaining_ms <= 0) script_.pop_front();
      // Nothing arrives in this read: the program sees the new time before the next item (a
      // call placed after a wait looks at what the program made of that time).
      return InputEvent{};
    }
    InputEvent event = std::get<InputEvent>(front);
    script_.pop_front();
    // Set on delivery, not when pushed, so the redraw request appears together with the event.
    if (event.type == InputEvent::Type::Resize) full_redraw_ = true;
    return event;
  }
}

}  // namespace term
