// The signals a full-screen program must answer for its terminal's sake. Termination requests
// (SIGTERM, SIGHUP, SIGINT) and size changes (SIGWINCH) only set a flag and wake the input wait;
// the backend acts on them there. A crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGQUIT) writes a prepared reset string to the terminal and puts its saved modes back, then
// lets the signal take its usual course. A stop request (SIGTSTP, as from kill -TSTP) writes the
// same reset string and puts the saved modes back before the process stops; once it is continued
// (SIGCONT) a flag tells the backend to take the terminal again. One terminal at a time is
// guarded.
#pragma once

#include <termios.h>

#include <string_view>

namespace term::signals {

// Installs the handlers (remembering the ones before). tty_fd receives the reset string on a
// crash, and shell_modes are put back on it. Returns false when already installed or the wake
// pipe cannot be made.
bool Install(int tty_fd, const termios& shell_modes);
// Puts the earlier handlers back and closes the wake pipe. After a termination request the
// termination signals stay ignored instead, so that a second one cannot end the program in the
// middle of closing its files.
void Uninstall();

// Sets the bytes a crash or a stop writes to the terminal (mouse off, keypad local, normal
// screen, attributes off, cursor visible). At most 511 bytes are kept.
void SetResetString(std::string_view bytes);
// Whether the program's modes are in the terminal now (not while a child program has it): a
// stop gives the terminal back only then, and leaves a child's modes alone.
void SetProgramModesActive(bool active);

// A descriptor that becomes readable when a signal above arrived; -1 when not installed.
int WakeDescriptor();
// Empties the wake descriptor.
void DrainWake();

// Notes that the terminal hung up (end of input, a read error): the kernel's SIGHUP may still
// be on its way, and counts as already received.
void NoteHangUp();

// The termination signal that arrived (SIGTERM, SIGHUP or SIGINT), or 0.
int TerminationRequested();
// True once for each time the terminal's size changed since the last call.
bool TakeSizeChange();
// True once after the process was continued from a stop since the last call.
bool TakeContinue();

}  // namespace term::signals
