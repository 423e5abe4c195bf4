// Waiting for a command that has been given the terminal. The program must never outlive its
// terminal stuck in a wait: a hang-up (the terminal closed) or a termination request that arrives
// meanwhile is passed on to the command's process group, which gets a short while to end before
// what is left of it is killed, and the wait then ends.
#pragma once

#include <sys/types.h>

#include <csignal>

#include "platform/dos/child_process.h"

namespace dos {

// How long a command that was passed a hang-up or termination request may take to end before
// its process group is killed.
inline constexpr int kCommandEndGraceMs = 3000;

// Blocks the signals the wait takes in (the child's end, hang-up, termination) for as long as it
// lives, so none of them is lost between starting the child and waiting for it. Make one before
// the child is started; the child itself starts with an empty signal mask (StartChild).
class CommandSignalsHeld {
 public:
  CommandSignalsHeld();
  ~CommandSignalsHeld();
  CommandSignalsHeld(const CommandSignalsHeld&) = delete;
  CommandSignalsHeld& operator=(const CommandSignalsHeld&) = delete;

  // The termination signal (SIGHUP or SIGTERM) the wait took in, 0 when none. When the program
  // has a handler of its own for it, the signal is raised again once the mask is put back, so
  // the program learns of it the usual way too.
  int taken_in = 0;

 private:
  sigset_t saved_mask_{};
};

// The terminal's foreground while a command runs: the command's process group gets it, so Ctrl-C
// and Ctrl-Z reach the command and it may read the terminal; it comes back to this program when
// the object goes. Only when this program is in the foreground of its controlling terminal on
// standard input; fd() is -1 otherwise and nothing is handed over.
class TerminalForeground {
 public:
  TerminalForeground();
  ~TerminalForeground();
  TerminalForeground(const TerminalForeground&) = delete;
  TerminalForeground& operator=(const TerminalForeground&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

struct CommandWaitOutcome {
  ChildExit exit;
  // SIGHUP when the terminal hung up or a hang-up arrived, SIGTERM for a termination request;
  // 0 when the command ended by itself.
  int ended_for = 0;
};

// Waits for the child pid, the leader of its own process group, to end. terminal: the
// descriptor of the terminal the command uses (watched for a hang-up), or -1. A command stopped
// by Ctrl-Z is continued, since nothing else could bring it back. held must be in force since
// before the child was started.
CommandWaitOutcome WaitForCommand(pid_t pid, int terminal, CommandSignalsHeld& held);

}  // namespace dos
