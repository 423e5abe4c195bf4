// Running a command line the way the programs start another program: the terminal is handed to
// the command, the program waits until it ends, and then takes the terminal back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/child_process.h"
#include "platform/dos/environment.h"
#include "platform/term/backend.h"

namespace dos {

// The command line without its trailing blanks, tabs, carriage returns, line feeds and
// backspaces.
std::string TrimCommandLine(std::string_view command_line);

// The interpreter COMSPEC names, without surrounding blanks; nullopt when COMSPEC is unset or
// blank (a blank one counts as unset everywhere).
std::optional<std::string> CommandInterpreter(const Environment& environment);

// What runs a command line when there is no COMSPEC: the plain shell (/bin/sh -c), or the
// program the line names, started directly with the line's other words as its arguments (so
// its own exit status is never taken for the shell's "not found" or "not executable").
enum class WithoutInterpreter { kShell, kDirect };

// How the command line is run: through $COMSPEC /C when COMSPEC is set and not blank, else as
// `without` says; the environment's variables with the programs' own folder first on PATH, so a
// program installed beside them is found by its bare name. A file of the name that cannot be run
// is still named, so starting it tells why. argv is empty when nothing of the name is found (a
// COMSPEC naming nothing, or for kDirect a program that is nowhere on the search path).
ChildLaunch CommandLaunch(std::string_view command_line, const Environment& environment,
                          WithoutInterpreter without = WithoutInterpreter::kShell);

// How a command line ended.
struct CommandOutcome {
  ChildExit exit;
  // The program the line names (its first word), or the interpreter when that could not start.
  std::string program;
  // Run through /bin/sh -c, whose exit status 127 means "not found", 126 "not executable" and
  // 128 + n "killed by signal n".
  bool through_shell = false;
  // SIGHUP when the terminal hung up (or a hang-up arrived) while the command ran, SIGTERM for a
  // termination request: it was passed on to the command, and the program should end now.
  int ended_for = 0;
};

// Runs the command line (trimmed) and waits for it. With a terminal: the cursor goes to row 25,
// column 1 and shows, the terminal is handed over (Suspend: the screen stays as it stands) before
// the command starts and taken back (Resume, which redraws in full) afterwards. The command runs
// in a process group of its own that gets the terminal's foreground (when this program has it),
// so Ctrl-C in the terminal stops the command and not the program; SIGINT and SIGQUIT are
// ignored here meanwhile. A hang-up or termination request during the run is passed on to the
// command's group (see command_wait.h) and reported in ended_for.
// When the terminal is the screen's, the whole screen is drawn again at once. kept_open: this
// program's descriptors that the command keeps (ChildLaunch::kept_open).
CommandOutcome RunCommand(std::string_view command_line, term::Backend* terminal,
                          const Environment& environment = CurrentEnvironment(),
                          WithoutInterpreter without = WithoutInterpreter::kShell,
                          const std::vector<int>& kept_open = {});

// The same on the terminal the program's screen is shown on (none when it has none).
CommandOutcome RunCommand(std::string_view command_line,
                          WithoutInterpreter without = WithoutInterpreter::kShell);

// What the user is told when the command did not run or did not succeed, "" when it ran and
// ended with status 0: "RRUN was not found.", "RRUN is not executable.", "It ended with exit
// status 3.", "It was killed by signal 9 (Killed).".
std::string DescribeCommandFailure(const CommandOutcome& outcome);

// True when the failure is that the command could not be started at all (not found, not
// executable, no interpreter), as opposed to a command that ran and failed.
bool CommandDidNotStart(const CommandOutcome& outcome);

}  // namespace dos
