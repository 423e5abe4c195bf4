#include "platform/control/program_control.h"

#include <cstdint>
#include <utility>

#include "platform/clock/clock.h"

namespace control {
namespace {

struct IdleState {
  Procedure procedure;
  int64_t interval_ms = 0;
  bool has_run = false;
  int64_t last_run_ms = 0;
  bool running = false;
};

IdleState idle;
Procedure exit_procedure;

// Runs the exit procedure at most once per program run, even when it ends the program itself.
void RunExitProcedureOnce() {
  Procedure procedure = std::exchange(exit_procedure, Procedure());
  if (!procedure) return;
  try {
    procedure();
  } catch (const EndRequest&) {
  } catch (const RestartRequest&) {
  }
}

// Clears the running flag however the idle procedure leaves.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void SetIdleProcedure(Procedure procedure, int interval_seconds) {
  idle.procedure = std::move(procedure);
  idle.interval_ms = interval_seconds > 0 ? int64_t{interval_seconds} * 1000 : 0;
  idle.has_run = false;
}

bool RunIdleProcedure() {
  if (!idle.procedure || idle.running) return false;
  int64_t now = platform::CurrentClock().MonotonicMs();
  if (idle.has_run && now - idle.last_run_ms < idle.interval_ms) return false;
  idle.has_run = true;
  idle.last_run_ms = now;
  // A copy, so the procedure may replace itself while it runs.
  Procedure procedure = idle.procedure;
  RunningFlag running(idle.running);
  procedure();
  return true;
}

void SetExitProcedure(Procedure procedure) { exit_procedure = std::move(procedure); }

void RestartAt(Procedure procedure) { throw RestartRequest{std::move(procedure)}; }

void EndProgram(int exit_code) { throw EndRequest{exit_code}; }

int RunMainProcedure(Procedure main_procedure) {
  int exit_code = 0;
  try {
    Procedure current = std::move(main_procedure);
    while (current) {
      try {
        Procedure running = std::exchange(current, Procedure());
        running();
      } catch (RestartRequest& restart) {
        current = std::move(restart.procedure);
      }
    }
  } catch (const EndRequest& end) {
    exit_code = end.exit_code;
  } catch (...) {
    SetIdleProcedure(nullptr, 0);
    RunExitProcedureOnce();
    throw;
  }
  SetIdleProcedure(nullptr, 0);
  RunExitProcedureOnce();
  return exit_code;
}

}  // namespace control
