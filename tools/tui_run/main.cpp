// tui-run: runs a full-screen terminal program in a private tmux server at a fixed size, drives
// it with a script of keys, clicks and waits, and prints snapshots of its screen.
#include <getopt.h>

#include <fstream>
#include <iostream>
#include <string>

#include "screen_script.h"
#include "tests/support/tmux_terminal.h"

namespace {

// The step names, the 15 s default and the exit statuses are written out by hand here. A change to
// RunScript or to the constants in screen_script.h needs the same change in this text.
constexpr const char* kUsage =
    "Run a full-screen terminal program in a private tmux server at a fixed size, drive it with a\n"
    "script of keys, clicks and waits, and print snapshots of its screen.\n"
    "\n"
    "  tui-run [-C DIR] [-x COLS] [-y ROWS] [-s SCRIPT] [-e] -- COMMAND [ARG...]\n"
    "\n"
    "The script (a file, or standard input) has one step a line; '#' starts a comment:\n"
    "  keys K...           tmux key names: Up Down Left Right Home End PPage NPage IC DC\n"
    "                      BSpace Tab BTab Enter Escape F1..F12 C-x M-x S-Up KP+ KP- KP*\n"
    "                      KPEnter Space\n"
    "  type TEXT           the text as typed, literally\n"
    "  click ROW COL [right|double]   a mouse click (1-based screen row and column), SGR encoded\n"
    "  wait SECONDS        sleep (a pause the program is to notice; to wait for the program,\n"
    "                      use expect, gone or ended)\n"
    "  expect TEXT [SECS]  wait until TEXT is on the screen (default 15 s); exit 3 when it\n"
    "                      never shows\n"
    "  gone TEXT [SECS]    wait until TEXT is no longer on the screen (default 15 s); exit 3\n"
    "                      when it stays\n"
    "  ended [SECS]        wait until the program has ended (default 15 s); exit 3 when it\n"
    "                      runs on\n"
    "  snap [LABEL]        print the screen (with -e: with colour escapes)\n"
    "  quit                end the program's session now\n"
    "A final snapshot is printed when the script ends. Exit status: 0; 1 when tmux cannot start\n"
    "the program; 2 on a wrong option or step; 3 on a failed expect, gone or ended.\n";

// Returns the status as well as printing, so that main can leave with a single return.
int Usage() {
  std::cout << kUsage;
  return tui_run::kBadUse;
}

// A size given on the command line (a whole number from 1 up); 0 when it is not one.
int Size(const char* text) {
  std::string digits = text;
  // Four digits at most keeps std::stoi well within int, and refusing other characters keeps it
  // from throwing. "0080" gives 80, while "-5", "80x" and "12345" give 0; a plain "0" also comes
  // out as 0 and is refused with them.
  if (digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::stoi(digits);
}

}  // namespace

int main(int argc, char** argv) {
  test_support::TerminalLaunch launch;
  // "-" stands for standard input.
  std::string script_path = "-";
  bool with_escapes = false;
  // '+': the options end at the command, whose own options are its own.
  for (int option; (option = getopt(argc, argv, "+C:x:y:s:e")) != -1;) {
    switch (option) {
      case 'C':
        launch.working_folder = optarg;
        break;
      case 'x':
        launch.columns = Size(optarg);
        break;
      case 'y':
        launch.rows = Size(optarg);
        break;
      case 's':
        script_path = optarg;
        break;
      case 'e':
        with_escapes = true;
        break;
      // getopt returns '?' for an unknown letter or a missing value, having printed its own
      // message first.
      default:
        return Usage();
    }
  }
  // optind now stands at the first word of the command, past a "--" if there was one. The sizes
  // are checked here because Size reports a bad number as 0.
  if (optind >= argc || launch.columns == 0 || launch.rows == 0) return Usage();
  // For "tui-run -x 100 -- vi a.txt" optind is 4, so the command is vi with the argument a.txt.
  launch.command.assign(argv + optind, argv + argc);

  // Opened before the terminal is started, so an unreadable script starts no program. The path is
  // taken from the folder tui-run itself was started in, not from the one given with -C. The
  // stream is declared out here because script refers to it until main returns.
  std::ifstream script_file;
  if (script_path != "-") {
    script_file.open(script_path);
    if (!script_file) {
      std::cerr << "tui-run: cannot read the script " << script_path << "\n";
      return tui_run::kBadUse;
    }
  }
  std::istream& script = script_path == "-" ? std::cin : script_file;

  launch.environment = test_support::InheritedEnvironment();
  // Set after the copy so that it replaces the caller's TERM; the program's output then does not
  // depend on the terminal tui-run was called from.
  launch.environment["TERM"] = "xterm-256color";
  test_support::TmuxTerminal terminal(launch);
  if (!terminal.started()) {
    std::cerr << "tui-run: " << terminal.start_error() << "\n";
    return 1;
  }
  // The status of the script becomes the exit status of the tool.
  return tui_run::RunScript(script, terminal, with_escapes, std::cout, std::cerr);
}
