#include "platform/dos/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/dos/child_process.h"
#include "platform/dos/printer_error_window.h"

namespace dos {
namespace {

PrinterErrorHandler error_handler = AskPrinterError;

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Writes every byte to a non-blocking descriptor, going on after partial writes and
// interruptions; ETIMEDOUT when the reader takes nothing for stall_ms. 0 or the errno.
int WriteAllWithin(int fd, std::string_view bytes, int stall_ms) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    pollfd ready{fd, POLLOUT, 0};
    int result = poll(&ready, 1, stall_ms);
    if (result == 0) return ETIMEDOUT;
    if (result < 0 && errno != EINTR) return errno;
  }
  return 0;
}

// SIGPIPE held back while writing to a reader that may have gone: the write then fails with
// EPIPE instead of ending the program, and a SIGPIPE raised meanwhile is taken off again.
class BrokenPipeHeldBack {
 public:
  BrokenPipeHeldBack() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &saved_mask_);
  }
  ~BrokenPipeHeldBack() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec no_wait{0, 0};
      sigtimedwait(&pipe_only_, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  BrokenPipeHeldBack(const BrokenPipeHeldBack&) = delete;
  BrokenPipeHeldBack& operator=(const BrokenPipeHeldBack&) = delete;

 private:
  sigset_t pipe_only_;
  sigset_t saved_mask_;
  bool was_pending_ = false;
};

// The first line of what a failed command said, to show with the failure.
std::string FirstLineOf(int fd) {
  char buffer[512];
  ssize_t length = pread(fd, buffer, sizeof buffer, 0);
  if (length <= 0) return std::string();
  std::string text(buffer, static_cast<size_t>(length));
  size_t newline = text.find('\n');
  if (newline != std::string::npos) text.resize(newline);
  return text;
}

PrintOutcome DeliverToPath(const std::string& path, std::string_view bytes, int stall_ms) {
  // Non-blocking, so a device that stops taking bytes (a printer switched off) cannot hang us.
  int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return {false, SystemError("Cannot open printer " + path, errno)};
  // A serial or parallel terminal device would turn LF into CR LF; switch that off for the job.
  // The translation happens as bytes are written, so the setting can go back straight after.
  termios saved{};
  bool is_terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (is_terminal) {
    termios raw = saved;
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    tcsetattr(fd, TCSANOW, &raw);
  }
  int error = WriteAllWithin(fd, bytes, stall_ms);
  if (is_terminal) tcsetattr(fd, TCSANOW, &saved);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == ETIMEDOUT) return {false, "Printer " + path + " is not taking the job (not ready?)"};
  if (error != 0) return {false, SystemError("Printer " + path + " failed", error)};
  return {true, ""};
}

PrintOutcome DeliverToCommand(std::vector<std::string> argv, const std::string& name,
                              std::string_view bytes, const Environment& environment,
                              int stall_ms) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {false, SystemError("Cannot reach " + name, errno)};
  // What the command prints goes to a scratch file, not over the screen.
  FILE* said = std::tmpfile();
  int said_fd = said ? fileno(said) : -1;
  if (said_fd >= 0) fcntl(said_fd, F_SETFD, FD_CLOEXEC);
  int null_fd = said_fd < 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  int output_fd = said_fd >= 0 ? said_fd : null_fd;

  ChildSpec layout;
  layout.argv = std::move(argv);
  layout.environment = environment.Variables();
  layout.stdin_fd = pipe_ends[0];
  layout.stdout_fd = output_fd;
  layout.stderr_fd = output_fd;
  layout.own_process_group = true;  // so a stalled command is stopped with all it started
  int start_error = 0;
  pid_t pid = StartChild(layout, start_error);
  close(pipe_ends[0]);
  if (null_fd >= 0) close(null_fd);
  PrintOutcome outcome{true, ""};
  if (pid < 0) {
    close(pipe_ends[1]);
    outcome = {false, SystemError("Cannot start " + name, start_error)};
  } else {
    int write_error;
    {
      BrokenPipeHeldBack held;
      fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK);
      write_error = WriteAllWithin(pipe_ends[1], bytes, stall_ms);
    }
    close(pipe_ends[1]);
    std::optional<ChildExit> ended =
        write_error == ETIMEDOUT ? std::nullopt : WaitForChildWithin(pid, stall_ms);
    if (!ended) {
      StopChild(pid, layout.own_process_group);
      outcome = {false, name + " did not finish the job in time (printer not ready?)"};
    } else if (ChildExit exit = *ended; !exit.Succeeded()) {
      std::string detail = said_fd >= 0 ? FirstLineOf(said_fd) : std::string();
      outcome = {false, name + " failed (" + DescribeExit(exit) + ")" +
                            (detail.empty() ? std::string() : ": " + detail)};
    } else if (write_error != 0) {
      outcome = {false, SystemError(name + " did not take the whole job", write_error)};
    }
  }
  if (said) std::fclose(said);
  return outcome;
}

}  // namespace

PrinterDestination ChoosePrinterDestination(const Environment& environment) {
  std::string prn = environment.Variable("PRN").value_or("");
  if (prn.empty()) return {PrinterDestination::Kind::Queue, ""};
  if (prn[0] == '|') return {PrinterDestination::Kind::Command, prn.substr(1)};
  return {PrinterDestination::Kind::Path, prn};
}

PrintOutcome DeliverPrintJob(std::string_view bytes, const Environment& environment, int stall_ms) {
  // Nothing to print is not a job (a queue would refuse it as an error).
  if (bytes.empty()) return {true, ""};
  PrinterDestination destination = ChoosePrinterDestination(environment);
  switch (destination.kind) {
    case PrinterDestination::Kind::Path:
      return DeliverToPath(destination.target, bytes, stall_ms);
    case PrinterDestination::Kind::Command: {
      if (destination.target.find_first_not_of(" \t") == std::string::npos) {
        return {false, "No printer command after | in PRN"};
      }
      return DeliverToCommand({"/bin/sh", "-c", destination.target},
                              "Printer command " + destination.target, bytes, environment,
                              stall_ms);
    }
    case PrinterDestination::Kind::Queue:
      break;
  }
  std::string lp = FindProgram("lp", environment.Variable("PATH").value_or(""));
  if (lp.empty()) return {false, "No printer: no print queue (lp) and no PRN setting"};
  return DeliverToCommand({lp, "-o", "raw"}, "Print queue", bytes, environment, stall_ms);
}

void SetPrinterErrorHandler(PrinterErrorHandler handler) { error_handler = std::move(handler); }

PrintOutcome PrintJob::Release() {
  std::string bytes = std::exchange(bytes_, std::string());
  while (true) {
    PrintOutcome outcome = DeliverPrintJob(bytes, environment_);
    if (outcome.delivered) return outcome;
    PrinterErrorChoice choice =
        error_handler ? error_handler(outcome.message) : PrinterErrorChoice::Fail;
    if (choice != PrinterErrorChoice::Retry) return outcome;
  }
}

}  // namespace dos
