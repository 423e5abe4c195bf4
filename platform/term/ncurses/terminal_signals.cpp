/*
 * Turns signals into flags that the program polls, and gives the terminal back when the process is
 * about to stop or die. The handlers for termination, size changes and continuing set a flag and
 * write a byte to a non-blocking pipe, so a caller waiting on WakeDescriptor wakes, drains the
 * pipe and asks for the flags. The stop and crash handlers write the stored reset string and the
 * shell's modes to the terminal themselves. All state is process-wide, so one Install holds at a
 * time, until Uninstall.
 */
#include "platform/term/ncurses/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace term::signals {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// Install and Uninstall walk this list, and a signal's index here is also its slot in g_previous.
constexpr int kAllSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGWINCH, SIGSEGV, SIGBUS,
                               SIGFPE,  SIGILL,  SIGABRT, SIGQUIT,  SIGTSTP, SIGCONT};
constexpr int kSignalCount = sizeof(kAllSignals) / sizeof(kAllSignals[0]);

// Everything the handlers touch is plain static data: no allocation, no locks.
volatile sig_atomic_t g_termination = 0;
volatile sig_atomic_t g_size_changes = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_program_modes_active = 0;
int g_wake_read = -1;
int g_wake_write = -1;
int g_tty = -1;
termios g_shell_modes{};
char g_reset[512];
volatile sig_atomic_t g_reset_length = 0;
bool g_installed = false;
struct sigaction g_previous[kSignalCount];

void Wake() {
  if (g_wake_write >= 0) {
    char byte = 1;
    ssize_t ignored = write(g_wake_write, &byte, 1);  // a full pipe is awake enough
    (void)ignored;
  }
}

// errno is put back because the handler may interrupt code between a failed call and its look at
// errno.
void OnTermination(int signal_number) {
  int saved_errno = errno;
  g_termination = signal_number;
  Wake();
  errno = saved_errno;
}

void OnSizeChange(int) {
  int saved_errno = errno;
  g_size_changes = g_size_changes + 1;
  Wake();
  errno = saved_errno;
}

// Writes the reset string and puts the shell's modes back (async-signal-safe calls only).
void GiveTerminalBack() {
  if (g_tty < 0) return;
  size_t length = static_cast<size_t>(g_reset_length);
  const char* next = g_reset;
  while (length > 0) {
    ssize_t written = write(g_tty, next, length);
    if (written < 0 && errno == EINTR) continue;
    // Any other failure ends the writing, but the shell's tty modes are still restored below.
    if (written <= 0) break;
    next += written;
    length -= static_cast<size_t>(written);
  }
  // TCSADRAIN lets the reset bytes go out before the modes change.
  tcsetattr(g_tty, TCSADRAIN, &g_shell_modes);
}

void OnStop(int signal_number) {
  int saved_errno = errno;
  // A child program that has the terminal keeps its own modes.
  if (g_program_modes_active) GiveTerminalBack();
  // Stop the way the signal would have, with this handler out of the way, and take it back once
  // continued.
  struct sigaction stop {};
  struct sigaction handler {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &handler);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  // The signal is blocked while its own handler runs, so without this the raise below would stay
  // pending and the process would not stop there.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  // Continued.
  sigaction(signal_number, &handler, nullptr);
  g_continued = 1;
  Wake();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  g_continued = 1;
  Wake();
  errno = saved_errno;
}

void OnCrash(int signal_number) {
  GiveTerminalBack();
  // The handler was reset to the default on entry (SA_RESETHAND): raising again ends the
  // process the way the signal would have, core dump included.
  raise(signal_number);
}

bool Contains(const int* first, const int* last, int value) {
  return std::find(first, last, value) != last;
}

}  // namespace

bool Install(int tty_fd, const termios& shell_modes) {
  if (g_installed) return false;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_wake_read = pipe_ends[0];
  g_wake_write = pipe_ends[1];
  // The state is set before the handlers are installed, since a signal can arrive as soon as one
  // is.
  g_tty = tty_fd;
  g_shell_modes = shell_modes;
  g_termination = 0;
  g_size_changes = 0;
  g_continued = 0;
  g_program_modes_active = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    int number = kAllSignals[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (number == SIGWINCH) {
      action.sa_handler = OnSizeChange;
      action.sa_flags = SA_RESTART;
    } else if (number == SIGTSTP) {
      action.sa_handler = OnStop;
      action.sa_flags = SA_RESTART;
    } else if (number == SIGCONT) {
      action.sa_handler = OnContinue;
      action.sa_flags = SA_RESTART;
    } else if (Contains(std::begin(kTerminationSignals), std::end(kTerminationSignals), number)) {
      action.sa_handler = OnTermination;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = OnCrash;
      // Without SA_NODEFER the raise in OnCrash would stay pending until the handler returned.
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
    }
    sigaction(number, &action, &g_previous[i]);
  }
  g_installed = true;
  return true;
}

void Uninstall() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) {
    int number = kAllSignals[i];
    bool termination =
        Contains(std::begin(kTerminationSignals), std::end(kTerminationSignals), number);
    if (termination && g_termination != 0) {
      // The program is already ending; a second hang-up must not cut its clean-up short.
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(number, &ignore, nullptr);
    } else {
      sigaction(number, &g_previous[i], nullptr);
    }
  }
  // Closed only now that the old actions are back, so that no handler here writes to a closed
  // descriptor.
  close(g_wake_read);
  close(g_wake_write);
  g_wake_read = g_wake_write = -1;
  g_tty = -1;
  g_reset_length = 0;
  g_program_modes_active = 0;
  g_installed = false;
}

void SetProgramModesActive(bool active) { g_program_modes_active = active ? 1 : 0; }

void SetResetString(std::string_view bytes) {
  // The length is zero during the copy, so a crash midway sends nothing rather than a mix of old
  // and new bytes. At most 511 bytes are kept.
  g_reset_length = 0;
  size_t length = std::min(bytes.size(), sizeof(g_reset) - 1);
  std::memcpy(g_reset, bytes.data(), length);
  g_reset_length = static_cast<sig_atomic_t>(length);
}

int WakeDescriptor() { return g_wake_read; }

// Drain before asking for the flags: a signal arriving later then leaves a fresh byte, while the
// other order could swallow the byte of a flag not yet seen.
void DrainWake() {
  char buffer[64];
  while (g_wake_read >= 0 && read(g_wake_read, buffer, sizeof(buffer)) > 0) {
  }
}

// An earlier termination signal keeps its number.
void NoteHangUp() {
  if (g_termination == 0) g_termination = SIGHUP;
}

int TerminationRequested() { return g_termination; }

// Several changes since the last call count as one: after three SIGWINCH the first call returns
// true and the next false.
bool TakeSizeChange() {
  if (g_size_changes == 0) return false;
  g_size_changes = 0;
  return true;
}

bool TakeContinue() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

}  // namespace term::signals
