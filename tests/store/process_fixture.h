// Shared pieces of the store tests that run stations as processes.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace store_test {

// Runs body in a child process; the child's exit status is body's return value.
inline pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

inline int ExitCode(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A file system that knows only classic process locks: it refuses the description commands as
// an old kernel or a simple network file system does.
inline int RefuseDescriptionLocks(int fd, int command, struct flock* lock) {
  if (command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK) {
    errno = EINVAL;
    return -1;
  }
  return ::fcntl(fd, command, lock);
}

}  // namespace store_test
