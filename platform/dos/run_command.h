// Running a command line the way the programs start another program: the terminal is handed to
// the command, the program waits until it ends, and then takes the terminal back.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/child_process.h"
#include "platform/dos/environment.h"
#include "platform/term/backend.h"

namespace dos {

// The command line without its trailing blanks, tabs, carriage returns, line feeds and
// backspaces.
std::string TrimCommandLine(std::string_view command_line);

// How the command line is run: through $COMSPEC /C when COMSPEC is set and not empty, else
// through /bin/sh -c; the environment's variables with the programs' own folder first on PATH,
// so a program installed beside them is found by its bare name. argv is empty when the
// interpreter cannot be found (a COMSPEC naming nothing runnable).
ChildSpec CommandSpec(std::string_view command_line, const Environment& environment);

// Runs the command line (trimmed) and waits for it. With a terminal: the cursor goes to row 25,
// column 1 and shows, the terminal is handed over (Suspend) before the command starts and taken
// back (Resume, which redraws in full) afterwards. While the command runs this process ignores
// SIGINT and SIGQUIT, so Ctrl-C in the terminal stops the command and not the program. Returns how
// the command ended; the programs do not act on it.
// When the terminal is the screen's, the whole screen is drawn again at once.
ChildExit RunCommand(std::string_view command_line, term::Backend* terminal,
                     const Environment& environment = CurrentEnvironment());

// The same on the terminal the program's screen is shown on (none when it has none).
ChildExit RunCommand(std::string_view command_line);

}  // namespace dos
