/*
 * Turns a command line into a program with arguments, hands over the terminal, starts the child,
 * waits for it and reports the end as a CommandOutcome. CommandLaunch picks the COMSPEC
 * interpreter, /bin/sh or a direct start; when it leaves argv empty, RunCommand returns without
 * touching the terminal. The outcome carries through_shell because 126, 127 and 128 + n count as
 * the shell's reports only when it is set, and both CommandDidNotStart and DescribeCommandFailure
 * depend on that.
 */
#include "platform/dos/run_command.h"

#include <csignal>
#include <cstring>
#include <vector>

#include "platform/dos/command_wait.h"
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

constexpr const char* kShell = "/bin/sh";
constexpr int kShellNotFound = 127;
constexpr int kShellNotExecutable = 126;
constexpr int kShellSignalBase = 128;
constexpr int kHighestSignal = 64;

std::string FirstWord(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  size_t end = line.find_first_of(" \t", start);
  return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// The blank-separated words of a command line, as a program started without a shell gets them.
std::vector<std::string> Words(std::string_view line) {
  // Quotes have no special meaning here: run "a b" gives three words, the last two with a quote
  // mark still attached.
  std::vector<std::string> words;
  size_t start = line.find_first_not_of(" \t");
  while (start != std::string_view::npos) {
    size_t end = line.find_first_of(" \t", start);
    words.emplace_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    // npos ends the loop, whether the word reached the end of the line or only blanks follow it,
    // so no empty word is added.
    start = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  }
  return words;
}

std::string KilledBy(int signal_number) {
  const char* name = strsignal(signal_number);
  std::string text = "It was killed by signal " + std::to_string(signal_number);
  if (name != nullptr) text += " (" + std::string(name) + ")";
  return text + ".";
}

// The signal a shell's exit status stands for, or 0.
int ShellSignal(const CommandOutcome& outcome) {
  const ChildExit& exit = outcome.exit;
  if (!outcome.through_shell || !exit.exited) return 0;
  int signal_number = exit.code - kShellSignalBase;
  // Status 137 gives 137 - 128 = 9. Status 128 gives 0 and 200 gives 72, both outside 1 to 64, so
  // they remain ordinary exit statuses.
  return signal_number >= 1 && signal_number <= kHighestSignal ? signal_number : 0;
}

}  // namespace

std::string TrimCommandLine(std::string_view command_line) {
  size_t end = command_line.size();
  while (end > 0 && IsTrailingJunk(command_line[end - 1])) --end;
  return std::string(command_line.substr(0, end));
}

std::optional<std::string> CommandInterpreter(const Environment& environment) {
  const std::string comspec = environment.Variable("COMSPEC").value_or("");
  const size_t first = comspec.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  // For "  /bin/x " first is 2 and the last non-blank is at 7, so 7 - 2 + 1 = 6 characters are
  // kept. The check above ensures that there is a last non-blank.
  return comspec.substr(first, comspec.find_last_not_of(" \t") - first + 1);
}

ChildLaunch CommandLaunch(std::string_view command_line, const Environment& environment,
                          WithoutInterpreter without) {
  // The same path serves the lookups below and becomes the child's PATH, so both search the same
  // folders in the same order.
  std::string search_path =
      PathWithFolderFirst(environment.ProgramFolder(), environment.Variable("PATH").value_or(""));
  ChildLaunch launch;
  launch.environment = WithVariable(environment.Variables(), "PATH", search_path);
  std::string line = TrimCommandLine(command_line);
  const std::optional<std::string> comspec = CommandInterpreter(environment);
  if (comspec) {
    std::string interpreter = FindProgramFile(*comspec, search_path);
    // The line stays one argument, left for the interpreter to split. If COMSPEC names nothing
    // that is found, argv stays empty; there is no falling back to the shell.
    if (!interpreter.empty()) launch.argv = {interpreter, "/C", line};
    return launch;
  }
  if (without == WithoutInterpreter::kShell) {
    // Even an empty line starts the shell, while the direct way below leaves argv empty for it.
    launch.argv = {kShell, "-c", line};
    return launch;
  }
  std::vector<std::string> words = Words(line);
  if (words.empty()) return launch;
  std::string program = FindProgramFile(words[0], search_path);
  if (program.empty()) return launch;
  words[0] = program;
  launch.argv = std::move(words);
  return launch;
}

CommandOutcome RunCommand(std::string_view command_line, term::Backend* terminal,
                          const Environment& environment, WithoutInterpreter without,
                          const std::vector<int>& kept_open) {
  ChildLaunch launch = CommandLaunch(command_line, environment, without);
  launch.kept_open = kept_open;
  // Asked for again because the launch does not tell whether COMSPEC was set, and that decides
  // which name a failure reports and whether the shell's exit codes apply.
  const std::optional<std::string> comspec = CommandInterpreter(environment);
  CommandOutcome outcome;
  outcome.program = FirstWord(TrimCommandLine(command_line));
  if (launch.argv.empty()) {
    if (comspec) outcome.program = *comspec;
    // ENOENT is the error that DescribeCommandFailure words as "was not found."
    outcome.exit.start_error = ENOENT;
    return outcome;
  }
  outcome.through_shell = !comspec && without == WithoutInterpreter::kShell;
  if (terminal) {
    terminal->SetCursor(term::kRows, 1, true, false);
    // Sends the cursor move out before Suspend gives the terminal away, so that the command's
    // output starts from the bottom row.
    terminal->Flush();
    terminal->Suspend();
  }
  {
    // The three guards exist before the child starts and, through the enclosing braces, are gone
    // in reverse order before Resume. Moving Resume inside the braces would take the terminal back
    // while they still hold.
    InterruptsIgnored while_the_command_runs;
    CommandSignalsHeld held;
    TerminalForeground foreground;
    launch.own_process_group = true;
    launch.foreground_terminal = foreground.fd();
    int start_error = 0;
    pid_t pid = StartChild(launch, start_error);
    if (pid < 0) {
      // The interpreter, or the program as the line names it.
      outcome.program = comspec                 ? *comspec
                        : outcome.through_shell ? launch.argv[0]
                                                : outcome.program;
      outcome.exit.start_error = start_error;
    } else {
      CommandWaitOutcome waited = WaitForCommand(pid, foreground.fd(), held);
      outcome.exit = waited.exit;
      outcome.ended_for = waited.ended_for;
    }
  }
  if (terminal) {
    terminal->Resume();
    // The redraw goes to the current screen's own backend, so it is skipped when the command ran
    // on a different one.
    if (terminal == screen::Current().backend()) {
      screen::Current().Invalidate();
      screen::Current().Present();
    }
  }
  return outcome;
}

CommandOutcome RunCommand(std::string_view command_line, WithoutInterpreter without) {
  return RunCommand(command_line, screen::Current().backend(), CurrentEnvironment(), without);
}

bool CommandDidNotStart(const CommandOutcome& outcome) {
  const ChildExit& exit = outcome.exit;
  if (!exit.started) return true;
  // Here /bin/sh itself did start, so only its exit code tells that the command did not. After a
  // direct start 127 is the program's own status and counts as a failed run.
  return outcome.through_shell && exit.exited &&
         (exit.code == kShellNotFound || exit.code == kShellNotExecutable);
}

std::string DescribeCommandFailure(const CommandOutcome& outcome) {
  const ChildExit& exit = outcome.exit;
  const std::string& program = outcome.program;
  if (!exit.started) {
    if (exit.start_error == ENOENT) return program + " was not found.";
    if (exit.start_error == EACCES) return program + " is not executable.";
    return program + " could not be started: " + std::strerror(exit.start_error) + ".";
  }
  if (exit.exited && exit.code == 0) return std::string();
  if (!exit.exited && exit.code == 0) return std::string();  // reaped elsewhere: unknown
  if (outcome.through_shell && exit.exited && exit.code == kShellNotFound) {
    return program + " was not found.";
  }
  if (outcome.through_shell && exit.exited && exit.code == kShellNotExecutable) {
    return program + " is not executable.";
  }
  // Must precede the plain status message: through the shell 137 reads as killed by signal 9,
  // while a directly started program that exits with 137 is reported with that number.
  if (int signal_number = ShellSignal(outcome)) return KilledBy(signal_number);
  // For a child that did not exit by itself, code is taken as the signal number.
  if (!exit.exited) return KilledBy(exit.code);
  return "It ended with exit status " + std::to_string(exit.code) + ".";
}

}  // namespace dos
