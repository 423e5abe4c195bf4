// Starting and waiting for child programs: the shared machinery of running a command and of
// printing through a pipe or the print queue.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace dos {

struct ChildLaunch {
  std::vector<std::string> argv;         // argv[0] is a path (search with FindProgram first)
  std::vector<std::string> environment;  // "NAME=value" entries
  int stdin_fd = -1;                     // -1: inherit
  int stdout_fd = -1;
  int stderr_fd = -1;
  bool own_process_group = false;  // true: StopChild reaches everything it started
  // With own_process_group: a terminal whose foreground the child's group takes before the
  // program starts (-1: none).
  int foreground_terminal = -1;
  // Descriptors (close-on-exec here) that the program gets under the same numbers, open for as
  // long as it and its own children keep them: a lock held on one lives as long as they do.
  std::vector<int> kept_open;
};

struct ChildExit {
  bool started = false;  // false: the program could not be started (start_error says why)
  int start_error = 0;   // errno of the failed start
  bool exited = false;   // true: ended by exit(); false with started: killed by a signal
  int code = 0;          // exit code when exited, signal number otherwise
  bool Succeeded() const { return started && exited && code == 0; }
};

// Starts the child with default handling of every signal and an empty signal mask, so Ctrl-C in
// the terminal reaches it normally. Returns the process id, or -1 with errno_out set.
pid_t StartChild(const ChildLaunch& launch, int& errno_out);

// How a child ended, from a status of waitpid() that is not a stop.
ChildExit ExitFromStatus(int status);

// Waits for the child to end, retrying when a signal interrupts the wait.
ChildExit WaitForChild(pid_t pid);

// Waits up to timeout_ms for the child to end (checking every few milliseconds); nullopt when it
// is still running then.
std::optional<ChildExit> WaitForChildWithin(pid_t pid, int timeout_ms);

// Ends a child that must not go on: SIGTERM, a second to end, then SIGKILL; always reaps it.
// A child started in its own process group is stopped with the whole group.
ChildExit StopChild(pid_t pid, bool own_process_group);

// The full path of an executable `name` searched along `path_value` (colon-separated; empty
// parts mean the working directory). A name with a slash is taken as it stands when it is
// executable. "" when nothing is found.
std::string FindProgram(const std::string& name, const std::string& path_value);

// As FindProgram, but when no executable is found, the first plain file of that name that is
// there (so starting it tells "not executable" rather than "not found"). "" when there is none.
std::string FindProgramFile(const std::string& name, const std::string& path_value);

// `folder` first on a search path, ahead of `path_value` (or of the standard folders when it is
// empty). A folder that cannot be put on a search path (empty, or with a colon) is left out.
std::string PathWithFolderFirst(const std::string& folder, const std::string& path_value);

// `variables` with NAME set to value (replacing an earlier entry, or added at the end).
std::vector<std::string> WithVariable(std::vector<std::string> variables, const std::string& name,
                                      const std::string& value);

// A short text for an exit: "exit status 3", "killed by signal 9", "could not start (...)".
std::string DescribeExit(const ChildExit& exit);

}  // namespace dos
