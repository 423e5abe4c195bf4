// Program control: the idle procedure run while the program waits for a key, the exit procedure
// run once at the end, and the two ways out of the middle of the program: restarting at another
// procedure and ending the program. Both unwind the C++ stack up to the main procedure runner, so
// every window and file that a procedure opened closes on the way out.
#pragma once

#include <functional>

namespace control {

using Procedure = std::function<void()>;

// Makes `procedure` the idle procedure, run by RunIdleProcedure at most once every
// `interval_seconds` (0: every time the program waits). An empty procedure removes it.
void SetIdleProcedure(Procedure procedure, int interval_seconds);

// Called by the key wait before it waits: runs the idle procedure when its interval has passed
// (by the clock in force). Not re-entered: a key wait inside the idle procedure itself (the
// blanker, the stop window) does not run it again. True when it ran.
bool RunIdleProcedure();

// Makes `procedure` the exit procedure (replacing an earlier one); an empty one removes it.
void SetExitProcedure(Procedure procedure);

// Thrown to restart at another procedure. Not a std::exception, so that no handler for ordinary
// errors catches it on the way to the main procedure runner.
struct RestartRequest {
  Procedure procedure;
};

// Thrown to end the program with an exit code. Not a std::exception, like RestartRequest.
struct EndRequest {
  int exit_code = 0;
};

// Unwinds every procedure and window and carries on at `procedure` as the new main procedure;
// when it returns, the program ends (an empty procedure ends it at once). Making BAILOUT, which
// does nothing, the main procedure is how the programs end after a fatal file error.
[[noreturn]] void RestartAt(Procedure procedure);

// Unwinds every procedure and window and ends the program with `exit_code`.
[[noreturn]] void EndProgram(int exit_code = 0);

// Runs `main_procedure` and whatever it restarts at, until one returns or the program is ended;
// then runs the exit procedure once and returns the exit code (0 when the main procedure
// returned). An exception of any other kind runs the exit procedure too and then goes on up.
// Resets the idle procedure on the way out, so a second run starts clean.
int RunMainProcedure(Procedure main_procedure);

}  // namespace control
