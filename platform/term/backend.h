// What a terminal backend does for the screen core: show runs of cells, place the cursor, and
// deliver input events. The screen core owns the cell buffer, the previous frame and the dirty
// rows and sends only what changed; a backend stays small.
#pragma once

#include <cstdint>

namespace term {

// One screen cell: a code-page-437 character and a DOS attribute byte (foreground in bits 0-3
// with bit 3 bright, background in bits 4-6, bit 7 blink). glyph, when not 0, is the Unicode
// glyph the cell is drawn as instead of its character's (the floating pointer and the check and
// radio marks); ch stays what the cell holds, so every other cell with that code shows as itself.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  char32_t glyph = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The exit status of a program that found no usable terminal (both programs end with it).
inline constexpr int kNoUsableTerminalStatus = 2;

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct MouseEvent {
  enum class Action { Press, Release, Move, WheelUp, WheelDown };
  Action action = Action::Press;
  int button = 0;  // 0 left, 1 middle, 2 right; for Move the held button, or -1 when none
  int row = 1;     // 1-based screen row (of the 80x25 screen, not of the terminal)
  int column = 1;  // 1-based screen column
};

struct InputEvent {
  // Refused: a character was typed that the screen's code page cannot hold; it is not taken,
  // and the program sounds its refusal.
  enum class Type { None, Key, Mouse, Resize, HangUp, Refused };
  Type type = Type::None;
  int key = 0;  // a key code of keycodes.h for Type::Key
  MouseEvent mouse;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows count cells starting at (row, column), 1-based, within one row.
  virtual void WriteRun(int row, int column, const Cell* cells, int count) = 0;
  // Places the cursor (1-based); visible false hides it. block: a block cursor instead of a line.
  virtual void SetCursor(int row, int column, bool visible, bool block) = 0;
  // Makes everything written so far visible.
  virtual void Flush() = 0;
  // Waits up to timeout_ms (0 = do not wait) for one input event; Type::None when there was none.
  // Never spins: the wait blocks on the terminal.
  virtual InputEvent ReadEvent(int timeout_ms) = 0;
  // A tone of the given frequency (Hz) and duration; terminals without sound may flash or ring.
  virtual void Beep(int frequency, int duration_ms) = 0;
  // Hands the terminal to a child program (modes off, the screen left as it stands, so the child
  // starts on it) and takes it back; after Resume the next frame is drawn in full.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // True when the terminal accepted mouse reporting.
  virtual bool HasMouse() const = 0;
  // True when the terminal draws UTF-8.
  virtual bool DrawsUtf8() const = 0;
  // Both Shift keys held right now (only the Linux console can tell; elsewhere false).
  virtual bool BothShiftKeysDown() { return false; }
  // True after the screen core must redraw everything (resize, resume).
  virtual bool TakeFullRedrawRequest() { return false; }
  // Switches the terminal's mouse reporting on or off (on where it can report, from the start).
  virtual void SetMouseReporting(bool /*on*/) {}
};

}  // namespace term
