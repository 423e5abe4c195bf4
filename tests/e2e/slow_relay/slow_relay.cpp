// A slow link inside the terminal: runs a program on a pty of its own and passes what the
// terminal sends on to it cut into the pieces of tests/support/slow_link.h (1 to 3 bytes, 0 to
// 250 ms apart, from a seed), the way a poor connection delivers keys. What the program writes
// goes straight back. The window size follows the outer terminal's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "tests/support/slow_link.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t g_resized = 0;

void NoteResize(int) { g_resized = 1; }

bool WriteAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += static_cast<size_t>(written);
  }
  return true;
}

void CopyWindowSize(int from, int to) {
  winsize size{};
  if (ioctl(from, TIOCGWINSZ, &size) == 0) ioctl(to, TIOCSWINSZ, &size);
}

struct DuePiece {
  Clock::time_point due;
  std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: slow_relay SEED PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  test_support::SlowLink link(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("slow_relay: pty");
    return 2;
  }
  termios outer{};
  const bool outer_is_terminal = tcgetattr(STDIN_FILENO, &outer) == 0;
  const char* slave_name = ptsname(master);
  int slave = open(slave_name, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    std::perror("slow_relay: pty");
    return 2;
  }
  // The program finds the settings a terminal window starts with.
  if (outer_is_terminal) tcsetattr(slave, TCSANOW, &outer);
  CopyWindowSize(STDIN_FILENO, slave);

  pid_t child = fork();
  if (child < 0) {
    std::perror("slow_relay: fork");
    return 2;
  }
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  close(slave);

  // The outer terminal passes every byte as it comes; the program's own pty does the rest.
  if (outer_is_terminal) {
    termios raw = outer;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  struct sigaction resize {};
  resize.sa_handler = NoteResize;
  sigaction(SIGWINCH, &resize, nullptr);

  std::deque<DuePiece> queue;
  bool input_open = true;
  char buffer[4096];
  while (true) {
    if (g_resized) {
      g_resized = 0;
      CopyWindowSize(STDIN_FILENO, master);
    }
    const Clock::time_point now = Clock::now();
    while (!queue.empty() && queue.front().due <= now) {
      WriteAll(master, queue.front().bytes);
      queue.pop_front();
    }
    int timeout = -1;
    if (!queue.empty()) {
      timeout = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(queue.front().due - now).count());
    }
    pollfd fds[2] = {{master, POLLIN, 0},
                     {STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
    int ready = poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t count = read(master, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;  // the program closed its terminal: it has ended
      WriteAll(STDOUT_FILENO, std::string(buffer, static_cast<size_t>(count)));
    }
    if (input_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        input_open = false;
        continue;
      }
      // Pieces keep their order: a burst starts after the last piece still on its way.
      Clock::time_point at = queue.empty() ? Clock::now() : queue.back().due;
      for (const auto& piece :
           link.Split(std::string_view(buffer, static_cast<size_t>(count)), 0)) {
        at += std::chrono::milliseconds(piece.gap_ms);
        queue.push_back({at, piece.bytes});
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (outer_is_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &outer);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
