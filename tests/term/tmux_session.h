// A program running in a private tmux server, for tests that need a real terminal: send keys,
// read the screen back (with or without colour escapes) and ask tmux about the pane's modes.
#pragma once

#include <functional>
#include <string>

#include "tests/support/scratch_folder.h"
#include "tests/support/shell_command.h"

namespace term_test {

using test_support::ShellQuoted;

class TmuxSession {
 public:
  // Runs shell_command (through sh -c) in a columns x rows pane. The pane stays readable after
  // the command ends. extra_config: more lines for the server's configuration.
  TmuxSession(const std::string& shell_command, int columns = 80, int rows = 25,
              const std::string& extra_config = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // True when tmux is there and the session started.
  bool started() const { return started_; }

  // Runs tmux with arguments (already quoted for the shell) on this server; its output.
  std::string Tmux(const std::string& arguments) const;
  // Presses keys given by tmux names ("C-Home", "KP+", "Escape").
  void Keys(const std::string& names) const;
  // Sends bytes exactly as they are (a mouse report, typed text).
  void Literal(const std::string& bytes) const;
  // The screen as text, one line per row; with escapes, with the colour and attribute codes.
  std::string Screen(bool escapes = false) const;
  // One row of the screen (0-based).
  std::string Row(int row, bool escapes = false) const;
  // tmux's answer for a format such as "#{alternate_on}".
  std::string Format(const std::string& format) const;
  void Resize(int columns, int rows) const;

  // Polls until text is on the screen; false after timeout_ms.
  bool WaitFor(const std::string& text, int timeout_ms = 5000) const;
  // Polls until condition holds; false after timeout_ms.
  static bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = 5000);

 private:
  std::string socket_;
  std::string config_;
  bool started_ = false;
};

// A fresh folder for a test's files; removed with everything in it when the object goes.
class ScratchFolder : public test_support::ScratchFolder {
 public:
  ScratchFolder() : test_support::ScratchFolder("term-test") {}
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace term_test
