#include "platform/dos/run_command.h"

#include <csignal>

#include "platform/screen/screen.h"

namespace dos {
namespace {

// Ignores SIGINT and SIGQUIT for as long as it lives, then puts the earlier handling back.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

bool IsTrailingJunk(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b'; }

}  // namespace

std::string TrimCommandLine(std::string_view command_line) {
  size_t end = command_line.size();
  while (end > 0 && IsTrailingJunk(command_line[end - 1])) --end;
  return std::string(command_line.substr(0, end));
}

ChildSpec CommandSpec(std::string_view command_line, const Environment& environment) {
  std::string search_path =
      PathWithFolderFirst(environment.ProgramFolder(), environment.Variable("PATH").value_or(""));
  ChildSpec layout;
  layout.environment = WithVariable(environment.Variables(), "PATH", search_path);
  std::string line = TrimCommandLine(command_line);
  std::string comspec = environment.Variable("COMSPEC").value_or("");
  if (comspec.empty()) {
    layout.argv = {"/bin/sh", "-c", line};
    return layout;
  }
  std::string interpreter = FindProgram(comspec, search_path);
  if (!interpreter.empty()) layout.argv = {interpreter, "/C", line};
  return layout;
}

ChildExit RunCommand(std::string_view command_line, term::Backend* terminal,
                     const Environment& environment) {
  ChildSpec layout = CommandSpec(command_line, environment);
  ChildExit outcome;
  if (layout.argv.empty()) {
    outcome.start_error = ENOENT;
    return outcome;
  }
  if (terminal) {
    terminal->SetCursor(term::kRows, 1, true, false);
    terminal->Flush();
    terminal->Suspend();
  }
  {
    InterruptsIgnored while_the_command_runs;
    int start_error = 0;
    pid_t pid = StartChild(layout, start_error);
    if (pid < 0) {
      outcome.start_error = start_error;
    } else {
      outcome = WaitForChild(pid);
    }
  }
  if (terminal) {
    terminal->Resume();
    if (terminal == screen::Current().backend()) {
      screen::Current().Invalidate();
      screen::Current().Present();
    }
  }
  return outcome;
}

ChildExit RunCommand(std::string_view command_line) {
  return RunCommand(command_line, screen::Current().backend(), CurrentEnvironment());
}

}  // namespace dos
