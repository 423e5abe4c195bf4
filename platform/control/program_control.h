// Program control: the exit procedure run once at the end, and the two ways out of the middle of
// the program: restarting at another procedure and ending the program. Both unwind the C++ stack
// up to the main procedure runner, so every window and file that a procedure opened closes on the
// way out. (The idle procedure belongs to the input layer: input::SetIdleProcedure.)
#pragma once

#include <functional>

namespace control {

using Procedure = std::function<void()>;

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
// when it returns, the program ends (an empty procedure ends it at once). Making BailOut, which
// does nothing, the main procedure is how the programs end after a fatal file error.
[[noreturn]] void RestartAt(Procedure procedure);

// Unwinds every procedure and window and ends the program with `exit_code`.
[[noreturn]] void EndProgram(int exit_code = 0);

// The exit code when the terminal went away (hang-up, end of input) while the program waited.
inline constexpr int kEndOfInputExitCode = 1;

// Runs `main_procedure` and whatever it restarts at, until one returns or the program is ended;
// then runs the exit procedure once and returns the exit code (0 when the main procedure
// returned). The end of input (input::EndOfInput) ends the program the same way, with
// kEndOfInputExitCode. An exception of any other kind runs the exit procedure too and then goes
// on up.
int RunMainProcedure(Procedure main_procedure);

}  // namespace control
