/*
 * Runs the program as a loop of procedures, with exceptions as the way out of deep calls.
 * RestartAt and EndProgram throw; RunMainProcedure catches, then either loops with the new
 * procedure or settles an exit code and runs the stored exit procedure.
 */
#include "platform/control/program_control.h"

#include <utility>

#include "platform/input/input.h"

namespace control {
namespace {

Procedure exit_procedure;

// Runs the exit procedure at most once per program run, even when it ends the program itself.
void RunExitProcedureOnce() {
  // Taken out before it runs, so a later call finds an empty slot and returns.
  Procedure procedure = std::exchange(exit_procedure, Procedure());
  if (!procedure) return;
  try {
    procedure();
  } catch (const EndRequest&) {
  } catch (const RestartRequest&) {
  } catch (const input::EndOfInput&) {
  }
}

}  // namespace

void SetExitProcedure(Procedure procedure) { exit_procedure = std::move(procedure); }

void RestartAt(Procedure procedure) { throw RestartRequest{std::move(procedure)}; }

void EndProgram(int exit_code) { throw EndRequest{exit_code}; }

int RunMainProcedure(Procedure main_procedure) {
  int exit_code = 0;
  try {
    Procedure current = std::move(main_procedure);
    while (current) {
      try {
        // Leaves current empty, so a normal return ends the loop; only a restart refills it.
        Procedure running = std::exchange(current, Procedure());
        running();
      } catch (RestartRequest& restart) {
        current = std::move(restart.procedure);
      }
    }
  } catch (const EndRequest& end) {
    exit_code = end.exit_code;
  } catch (const input::EndOfInput&) {
    exit_code = kEndOfInputExitCode;
  } catch (...) {
    RunExitProcedureOnce();
    throw;
  }
  RunExitProcedureOnce();
  return exit_code;
}

}  // namespace control
