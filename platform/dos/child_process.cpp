/*
 * Runs child programs through posix_spawn and turns their wait statuses into ChildExit values. A
 * caller typically finds the program on a search path, adjusts the environment, starts the child,
 * and then waits for it with or without a limit, or stops it. Each successful start needs one of
 * the waits to collect the ended child, or it stays a zombie. The functions keep no state between
 * calls; the process id is the only link.
 */
#include "platform/dos/child_process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace dos {
namespace {

constexpr const char* kStandardPath = "/usr/local/bin:/usr/bin:/bin";

// The pointers borrow the strings' own buffers, so `texts` must stay alive and unchanged while
// they are used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

bool IsExecutableFile(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

pid_t StartChild(const ChildLaunch& launch, int& errno_out) {
  errno_out = 0;
  if (launch.argv.empty()) {
    errno_out = EINVAL;
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[3] = {launch.stdin_fd, launch.stdout_fd, launch.stderr_fd};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0) posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
  }
  // A descriptor duplicated onto itself loses its close-on-exec flag in the child only.
  for (int fd : launch.kept_open) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all_signals;
  sigfillset(&all_signals);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  // Ignored signals and the signal mask would otherwise pass through to the new program, which
  // could then be deaf to Ctrl-C or to the SIGTERM of StopChild.
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (launch.own_process_group) {
    // Group 0 means a new group numbered like the child's own pid, which is what lets StopChild
    // reach it as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
    // Taken by the child itself before it runs the program, so it never reads the terminal
    // from the background.
    if (launch.foreground_terminal >= 0) {
      posix_spawn_file_actions_addtcsetpgrp_np(&actions, launch.foreground_terminal);
    }
  }
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> argv = PointersTo(launch.argv);
  std::vector<char*> envp = PointersTo(launch.environment);
  pid_t pid = -1;
  // argv[0] is used as a path without any search, and an error comes back as the return value, not
  // in errno.
  int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    errno_out = result;
    return -1;
  }
  return pid;
}

ChildExit ExitFromStatus(int status) {
  ChildExit exit;
  exit.started = true;
  // A child that calls exit(3) gives exited true and code 3; one killed by SIGKILL gives exited
  // false and code 9.
  if (WIFEXITED(status)) {
    exit.exited = true;
    exit.code = WEXITSTATUS(status);
  } else {
    exit.exited = false;
    exit.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return exit;
}

ChildExit WaitForChild(pid_t pid) {
  int status = 0;
  pid_t ended;
  do {
    ended = waitpid(pid, &status, 0);
  } while (ended == -1 && errno == EINTR);
  if (ended == -1) {
    // Someone else reaped it (a SIGCHLD handler set to ignore); its outcome is unknown.
    ChildExit unknown;
    // exited stays false and code 0, so Succeeded() is false and DescribeExit says "ended without
    // a status".
    unknown.started = true;
    return unknown;
  }
  return ExitFromStatus(status);
}

std::optional<ChildExit> WaitForChildWithin(pid_t pid, int timeout_ms) {
  constexpr int kCheckEveryMs = 10;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    int status = 0;
    // WNOHANG returns 0 while the child still runs. The check comes before the deadline test, so
    // even a timeout of 0 notices a child that has already ended.
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == -1 && errno == EINTR) continue;
    if (ended == pid) return ExitFromStatus(status);
    if (ended == -1) {
      ChildExit unknown;
      unknown.started = true;
      return unknown;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(kCheckEveryMs));
  }
}

ChildExit StopChild(pid_t pid, bool own_process_group) {
  // A negative pid makes kill() signal the whole process group.
  pid_t target = own_process_group ? -pid : pid;
  kill(target, SIGTERM);
  std::optional<ChildExit> exit = WaitForChildWithin(pid, 1000);
  kill(target, SIGKILL);  // whatever of the group is left
  // When the second ran out, the child has not been collected yet, so this waits for the SIGKILL
  // to take effect and reaps it.
  return exit ? *exit : WaitForChild(pid);
}

namespace {

// The first path for name along path_value (or name itself, with a slash) that passes `fits`.
template <typename Test>
std::string SearchPath(const std::string& name, const std::string& path_value, Test fits) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return fits(name) ? name : std::string();
  size_t start = 0;
  while (true) {
    size_t colon = path_value.find(':', start);
    // With "/bin::/opt" the middle part is empty and gives "./name". An empty path_value is a
    // single empty part, so only the working directory is searched.
    std::string folder =
        path_value.substr(start, colon == std::string::npos ? colon : colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (fits(candidate)) return candidate;
    if (colon == std::string::npos) return std::string();
    start = colon + 1;
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string FindProgram(const std::string& name, const std::string& path_value) {
  return SearchPath(name, path_value, IsExecutableFile);
}

std::string FindProgramFile(const std::string& name, const std::string& path_value) {
  std::string program = FindProgram(name, path_value);
  // The second search starts again from the first folder, so an executable in a late folder still
  // wins over a plain file in an early one.
  return program.empty() ? SearchPath(name, path_value, IsRegularFile) : program;
}

std::string PathWithFolderFirst(const std::string& folder, const std::string& path_value) {
  std::string rest = path_value.empty() ? std::string(kStandardPath) : path_value;
  // A colon inside the folder would split it into two entries.
  if (folder.empty() || folder.find(':') != std::string::npos) return rest;
  return folder + ":" + rest;
}

std::vector<std::string> WithVariable(std::vector<std::string> variables, const std::string& name,
                                      const std::string& value) {
  // The "=" belongs to the match, so setting PATH leaves an entry such as PATHS=x alone.
  const std::string prefix = name + "=";
  for (std::string& entry : variables) {
    if (entry.compare(0, prefix.size(), prefix) == 0) {
      entry = prefix + value;
      return variables;
    }
  }
  variables.push_back(prefix + value);
  return variables;
}

std::string DescribeExit(const ChildExit& exit) {
  if (!exit.started)
    return "could not start (" + std::string(std::strerror(exit.start_error)) + ")";
  if (exit.exited) return "exit status " + std::to_string(exit.code);
  // No signal has number 0, so code 0 here marks an unknown outcome and must be tested before the
  // signal text.
  if (exit.code == 0) return "ended without a status";
  return "killed by signal " + std::to_string(exit.code);
}

}  // namespace dos
