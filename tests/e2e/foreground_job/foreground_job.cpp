// Runs a program as a shell with job control runs a foreground job: in a process group of its
// own that is the terminal's foreground group. Under tmux a program otherwise shares the
// session leader's group, which has no parent outside it, and the kernel discards stop signals
// sent to such a group.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: foreground_job PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  setpgid(0, 0);
  // Taking the terminal from the background would stop this process otherwise.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  signal(SIGTTOU, SIG_DFL);
  execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
