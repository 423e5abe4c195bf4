// The headless terminal: the same runtime as on a real terminal, with keys and mouse events fed
// from a script, the cells it was sent read back by tests, and waits that move a test clock
// instead of taking time.
//
// The script is consumed by ReadEvent in order: an event item is returned at once; a wait item
// moves the test clock (by at most the timeout asked for) and answers "no event", also for the
// read in which it ends, so the program reacts to the new time before the next item; a call item
// runs its function at that moment (to look at the screen mid-run).
// When the script is empty, ReadEvent reports a hang-up (or, after SetIdleWhenEmpty, moves the
// clock and answers "no event").
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/term/backend.h"

namespace term {

class HeadlessBackend : public Backend {
 public:
  // clock: moved by wait items and, when idle, by the timeouts (nullptr: waits take no time).
  explicit HeadlessBackend(platform::TestClock* clock = nullptr);

  // Script.
  void PushKey(int key);
  // Each character of text as its own key code (bytes 32..254).
  void PushText(std::string_view text);
  void PushMouse(MouseEvent event);
  // A left click: press and release at (row, column).
  void PushClick(int row, int column, int button = 0);
  void PushWait(int64_t ms);
  void PushCall(std::function<void()> call);
  void PushResize();
  void PushHangUp();
  // A character typed that the code page cannot hold (the terminal decoder reports it so).
  void PushRefusedCharacter();
  bool ScriptEmpty() const { return script_.empty(); }
  // When the script runs out: false (default) reports a hang-up; true answers "no event", moving
  // the clock by the timeout.
  void SetIdleWhenEmpty(bool idle) { idle_when_empty_ = idle; }

  // What the terminal shows (what was sent through WriteRun; a cell's glyph tells what it is
  // drawn as when not its character).
  Cell Shown(int row, int column) const;
  std::string ShownText(int row, int column, int width) const;
  std::string ShownRow(int row) const { return ShownText(row, 1, kColumns); }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_block() const { return cursor_block_; }

  // Counters for tests of what reaches the terminal.
  int cells_written() const { return cells_written_; }
  int runs_written() const { return runs_written_; }
  int flushes() const { return flushes_; }
  void ResetCounters() { cells_written_ = runs_written_ = flushes_ = 0; }
  // Called after every flush: a look at what is shown while the program is busy (a wait that
  // reads no input). Empty function: none.
  void SetOnFlush(std::function<void()> hook) { on_flush_ = std::move(hook); }
  struct BeepRecord {
    int frequency, duration_ms;
  };
  const std::vector<BeepRecord>& beeps() const { return beeps_; }
  int suspends() const { return suspends_; }
  // How often ReadEvent was asked to wait (timeout > 0) and not to wait (to show that waits
  // block instead of polling).
  int blocking_reads() const { return blocking_reads_; }
  int non_blocking_reads() const { return non_blocking_reads_; }

  void SetHasMouse(bool has) { has_mouse_ = has; }
  void SetDrawsUtf8(bool draws) { draws_utf8_ = draws; }
  void SetBothShiftKeysDown(bool down) { both_shift_ = down; }

  // Backend.
  void WriteRun(int row, int column, const Cell* cells, int count) override;
  void SetCursor(int row, int column, bool visible, bool block) override;
  void Flush() override {
    ++flushes_;
    if (on_flush_) on_flush_();
  }
  InputEvent ReadEvent(int timeout_ms) override;
  void Beep(int frequency, int duration_ms) override;
  void Suspend() override { ++suspends_; }
  void Resume() override { full_redraw_ = true; }
  bool HasMouse() const override { return has_mouse_; }
  bool DrawsUtf8() const override { return draws_utf8_; }
  bool BothShiftKeysDown() override { return both_shift_; }
  bool TakeFullRedrawRequest() override;

 private:
  struct Wait {
    int64_t remaining_ms;
  };
  using Call = std::function<void()>;
  using Item = std::variant<InputEvent, Wait, Call>;

  platform::TestClock* clock_;
  std::deque<Item> script_;
  bool idle_when_empty_ = false;
  std::function<void()> on_flush_;
  std::vector<Cell> shown_;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = false, cursor_block_ = false;
  int cells_written_ = 0, runs_written_ = 0, flushes_ = 0, suspends_ = 0;
  std::vector<BeepRecord> beeps_;
  int blocking_reads_ = 0, non_blocking_reads_ = 0;
  bool has_mouse_ = true, draws_utf8_ = true, both_shift_ = false;
  bool full_redraw_ = false;
};

}  // namespace term
