// The backend for a real terminal: xterm-compatible emulators, tmux, screen and the Linux
// console, through ncursesw. It shows the 80x25 screen centred in the terminal (or a message
// while the terminal is smaller), draws code-page-437 glyphs as UTF-8 (line-drawing characters
// in other locales), maps the DOS attribute to the terminal's colours, and decodes the bytes the
// terminal sends into key codes and mouse events itself (see platform/term/bytes/input_decoder.h).
//
// The terminal is given back as it was found on every way out: destruction, exit(), a
// termination signal (reported as a hang-up so the program can close its files first) and a
// crash signal; and for the time of a stop (SIGTSTP), taken again on SIGCONT.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/bytes/cp437_glyphs.h"
#include "platform/term/bytes/input_decoder.h"
#include "platform/term/bytes/timed_input_decoder.h"
#include "platform/term/ncurses/dos_colours.h"
#include "platform/term/ncurses/terminal_modes.h"

namespace term {

struct TerminalOptions {
  // The Esc wait in milliseconds; negative: the ESCDELAY environment variable, else 75 (300 in
  // a remote session).
  int escape_delay_ms = -1;
  // Ask the terminal for mouse reports (when it can give them).
  bool mouse = true;
};

class NcursesBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output: full screen, keys raw, the input
  // modes of terminal_modes.h, mouse reporting where the terminal has it. Returns nullptr with
  // a message for the user in error when there is no usable terminal (not a terminal, TERM not
  // set, unknown or unable to show a full screen) or when another NcursesBackend is open.
  static std::unique_ptr<NcursesBackend> Open(std::string& error, TerminalOptions options = {});

  // Gives the terminal back (modes off, normal screen, shell modes).
  ~NcursesBackend() override;
  NcursesBackend(const NcursesBackend&) = delete;
  NcursesBackend& operator=(const NcursesBackend&) = delete;

  // Backend.
  void WriteRun(int row, int column, const Cell* cells, int count) override;
  void SetCursor(int row, int column, bool visible, bool block) override;
  void Flush() override;
  // Also reports Resize when the terminal changed size or the process was continued after a
  // stop (the screen is already redrawn then) and HangUp, for good, after end of input, a read
  // error or a termination signal. While the terminal is too small no key or mouse event is
  // reported: they are consumed, keys and clicks with a chirp.
  InputEvent ReadEvent(int timeout_ms) override;
  // The Linux console plays the tone; other terminals ring their bell.
  void Beep(int frequency, int duration_ms) override;
  // Suspend: mouse reporting and the input modes off, attributes off, cursor visible, shell
  // tty modes; the screen stays as it is (alternate screen kept), so the other program starts on
  // it. Resume: the program's modes and the alternate screen back, typed-ahead input dropped,
  // the size checked, everything redrawn.
  void Suspend() override;
  void Resume() override;
  bool HasMouse() const override { return mouse_available_ && mouse_reporting_; }
  bool DrawsUtf8() const override { return utf8_; }
  // Only on the Linux console, and only where the keymap tells the two Shift keys apart.
  bool BothShiftKeysDown() override;
  bool TakeFullRedrawRequest() override;
  void SetMouseReporting(bool on) override;

  ColourDepth colour_depth() const { return depth_; }
  // True while the terminal is smaller than the screen (the message is shown instead).
  bool too_small() const { return too_small_; }

  // Gives the terminal back now; later calls do nothing. Also run at exit().
  void Close();

 private:
  explicit NcursesBackend(TerminalOptions options);
  bool Start(std::string& error);
  void PrepareColours();
  void PrepareGlyph(uint8_t code);
  // What a cell is drawn as in UTF-8: its own glyph when it has one that takes one cell.
  wchar_t DrawnAs(const Cell& cell) const;
  void DrawRun(int row, int column, int count);
  void Repaint();
  // Tells curses the terminal's size, bounded (platform/term/ncurses/terminal_size.h).
  void TakeTerminalSize();
  void MeasureTerminal();
  void ShowTooSmallMessage();
  void ApplyCursor();
  void WriteDirect(std::string_view bytes) const;
  void SendMouseModes(bool on);
  // Every mode the program switches on in the terminal (input modes, and mouse reporting when
  // it is on), on or off; the start, the end and the hand-over to a child all go through here.
  void SwitchTerminalModes(bool on);
  std::string HandOverModes() const;  // attributes off, cursor normal
  void ReadAvailable();
  void TakeDecoded(std::vector<InputEvent>& events);
  void Enqueue(const InputEvent& event);
  bool PopEvent(InputEvent& event);
  void HandleSizeChange();
  // While the notice shows, keys and clicks are consumed with a chirp (never queued).
  bool HeldBack(const InputEvent& event);
  void Chirp();
  void DropPendingInput();
  // After a stop: the program's tty modes back, then as TakeTerminalBack.
  void ReturnFromStop();
  // The alternate screen and the program's modes back, the size measured, everything redrawn.
  void TakeTerminalBack();

  using Clock = std::chrono::steady_clock;

  TerminalOptions options_;
  struct Curses;                    // the curses screen, kept out of this header
  std::unique_ptr<Curses> curses_;  // released by Close
  int in_fd_ = 0;
  int out_fd_ = 1;
  termios shell_modes_{};
  bool closed_ = false;
  bool suspended_ = false;
  bool utf8_ = true;
  bool linux_console_ = false;
  bool console_shift_state_ = false;
  ColourDepth depth_ = ColourDepth::None;

  // Screen state: what the core sent, so the backend can redraw on its own.
  std::array<Cell, kRows * kColumns> shown_{};
  std::array<wchar_t, 256> drawn_as_{};              // the character drawn for each code
  std::array<uint8_t, 256> locale_bytes_{};          // an 8-bit locale's byte for each code, or 0
  std::array<unsigned long, 256> attribute_bits_{};  // curses attributes of each DOS attribute
  std::array<short, 256> attribute_pair_{};          // and its colour pair
  int terminal_rows_ = 0, terminal_columns_ = 0;
  int origin_row_ = 0, origin_column_ = 0;  // 0-based terminal position of screen cell (1,1)
  bool too_small_ = false;
  bool full_redraw_requested_ = false;
  bool unflushed_ = true;  // something was drawn or the cursor moved since the last Flush

  // Cursor wanted by the core, and what the terminal was last told.
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = false, cursor_block_ = false;
  int cursor_mode_sent_ = -1;        // curs_set value last sent
  int cursor_shape_sent_ = -1;       // DECSCUSR value last sent
  std::string cursor_shape_format_;  // the terminal's "Ss" string, if any
  std::string cursor_shape_reset_;   // its "Se" string
  InputModes input_modes_;           // keypad, modified keys, Alt as Esc

  // Mouse.
  bool mouse_available_ = false;
  bool mouse_reporting_ = false;

  // Input.
  TimedInputDecoder decoder_;
  std::deque<InputEvent> queue_;
  bool hung_up_ = false;
};

}  // namespace term
