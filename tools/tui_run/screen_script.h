// A tui-run script run against a program in a terminal: one step a line (keys, typed text,
// clicks, waits, texts expected to show or to go, the program's end, snapshots of the screen),
// '#' starting a comment.
#pragma once

#include <iosfwd>

#include "tests/support/tmux_terminal.h"

namespace tui_run {

// Exit statuses of the tool.
inline constexpr int kDone = 0;
inline constexpr int kBadUse = 2;               // a wrong option or an unknown or malformed step
inline constexpr int kExpectedTextMissing = 3;  // an expect, gone or ended step waited in vain

// How long an expect, gone or ended step waits when the script does not say.
inline constexpr double kDefaultExpectSeconds = 15;

// Runs the steps on terminal. Snapshots (with colour escapes when with_escapes) go to out and,
// unless a step failed, a final one after the last step; complaints go to errors. Returns the
// exit status.
int RunScript(std::istream& script, const test_support::TmuxTerminal& terminal, bool with_escapes,
              std::ostream& out, std::ostream& errors);

}  // namespace tui_run
