// A program in a real terminal emulation: a private tmux server with one pane, driven the way a
// user drives it (keys, typed text, mouse reports, a window resize, a signal, a hang-up) and read
// back as text, as text with colour escapes, as cell styles or as the terminal modes the program
// left behind. The real-terminal tests and the tui-run tool all drive programs through it.
//
// The program runs under a small shell wrapper that notes the terminal's settings (stty -g)
// before and after it and its exit status, and then keeps the pane open, so the last screen stays
// readable and a test can tell whether the terminal was given back as it was found.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace test_support {

// Generous: a loaded machine with two cores must not make a correct program fail.
inline constexpr std::chrono::milliseconds kTerminalPatience{15000};

// How a cell is drawn, as the terminal shows it: colours 0-7, 8-15 for the bright ones, -1 for
// the terminal's default.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

struct TerminalLaunch {
  std::vector<std::string> command;  // program and arguments, run without a shell
  std::string working_folder;        // where the program runs; empty for the caller's own
  // The program's whole environment: nothing else is passed on (not even TERM).
  std::map<std::string, std::string> environment;
  int columns = 80;
  int rows = 25;
  bool extended_keys = false;  // tmux passes modified keys on (set -s extended-keys on)
};

// This process's environment, for a program that is to run with it (less the variables of a
// tmux this process may itself run in).
std::map<std::string, std::string> InheritedEnvironment();

class TmuxTerminal {
 public:
  // Starts the program. started() tells whether tmux and the session came up.
  explicit TmuxTerminal(const TerminalLaunch& launch);
  // Ends the tmux server and with it anything still running in the pane.
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  bool started() const { return started_; }
  // What tmux said when it did not start.
  const std::string& start_error() const { return start_error_; }

  // Presses keys by tmux name: "Enter", "Escape", "F9", "IC", "DC", "KP*", "M-t", "C-Home".
  void Keys(const std::vector<std::string>& names) const;
  void Key(const std::string& name) const { Keys({name}); }
  // Types text literally.
  void Type(const std::string& text) const { Bytes(text); }
  // Bytes as they are (escape sequences the terminal would send, such as a mouse report).
  void Bytes(const std::string& bytes) const;
  // Bytes one by one as tmux passes them, unchanged (send-keys -H): a byte with the top bit set
  // as an 8-bit terminal sends a typed letter.
  void RawBytes(const std::string& bytes) const;
  // Pastes text as a terminal does (its line breaks become carriage returns), between the
  // bracketed-paste marks when the program asked for them (paste-buffer -p).
  void Paste(const std::string& text) const;

  enum class Button { Left, Right };
  // A press and release at a 1-based screen row and column, as an xterm SGR mouse report.
  void Click(int row, int column, Button button = Button::Left) const;
  void DoubleClick(int row, int column) const;
  // Presses the left button at one cell, moves with it held through the rows of the same column
  // to another row, and lets go there (dragging a scroll bar's thumb).
  void Drag(int from_row, int to_row, int column) const;
  // Moves the pointer with no button held (the floating pointer is drawn over the cells).
  void MoveMouse(int row, int column) const;

  // From now on, appends the bytes the program writes to the terminal, as they are, to a file
  // (tmux's pipe-pane): for output tmux would show otherwise than the terminal it stands for.
  void RecordOutput(const std::string& path) const;

  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int columns, int rows) const;

  // The screen as tmux captures it: a line a row, trailing blanks cut; with escapes, with the
  // SGR colour and attribute codes. Nothing when the server is gone.
  std::optional<std::string> Capture(bool with_escapes) const;
  std::string Screen() const { return Capture(false).value_or(""); }
  std::string ScreenWithEscapes() const { return Capture(true).value_or(""); }
  // One 1-based row as text, blank-padded to the terminal width.
  std::string Row(int row) const;
  // One 1-based row with its colour escapes (as captured, not padded).
  std::string RowWithEscapes(int row) const;
  // The text at a 1-based row and column (columns counted in characters).
  std::string TextAt(int row, int column, int width) const;

  // How the cell at a 1-based row and column is drawn. A cell past the last one written on its
  // row (tmux does not say how those show) reads as the style in force at the row's end.
  CellStyle StyleAt(int row, int column) const;

  // Finds text on the screen at or below first_row: its 1-based row and column (in characters).
  bool Locate(const std::string& text, int& row, int& column, int first_row = 1) const;
  // Clicks on the first character of text (at or below first_row), waiting for it to show.
  bool ClickOn(const std::string& text, int first_row = 1) const;

  // Polls the screen until text shows (or is gone); false when patience runs out.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds patience = kTerminalPatience) const;
  bool WaitForGone(const std::string& text,
                   std::chrono::milliseconds patience = kTerminalPatience) const;
  // Polls until text stands at a 1-based row and column (a part of the screen drawn after the
  // text a test waited for may not be there yet); false when patience runs out.
  bool WaitForTextAt(int row, int column, const std::string& text,
                     std::chrono::milliseconds patience = kTerminalPatience) const;
  static bool WaitUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds patience = kTerminalPatience);

  // A tmux format about the pane, such as "#{alternate_on}" or "#{mouse_any_flag}".
  std::string PaneFormat(const std::string& format) const;

  // True once the program (not only the wrapper) has ended.
  bool ProgramEnded() const;
  bool WaitForProgramEnd(std::chrono::milliseconds patience = kTerminalPatience) const;
  // The program's exit status once it ended (128 + the signal's number when a signal ended it).
  std::optional<int> ExitStatus() const;
  // The terminal settings noted before the program started and after it ended.
  std::string TerminalSettingsBefore() const;
  std::string TerminalSettingsAfter() const;

  // The process id of the program itself (the wrapper's child), 0 when it is not running.
  pid_t ProgramPid() const;
  // Sends a signal to the program itself.
  bool Signal(int signal_number) const;
  // Closes the pane as a closed terminal window would: the program gets a hang-up.
  void HangUp() const;

  // What the screen showed, for failure messages.
  std::string Describe() const;

 private:
  std::string Tmux(const std::vector<std::string>& arguments, int* status = nullptr) const;
  pid_t WrapperPid() const;

  // The server's socket, configuration and the wrapper's notes; gone with the session.
  ScratchFolder folder_{"tmux-terminal"};
  std::string tmux_;  // the tmux program, "" when it is not installed
  std::string socket_;
  int columns_ = 80;
  bool started_ = false;
  std::string start_error_;
};

}  // namespace test_support
