#include "platform/dos/printer_delivery.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dos/child_process.h"
#include "platform/dos/printer_wait.h"
#include "platform/dos/queue_paper.h"
#include "platform/files/named_output.h"

namespace dos {
namespace {

// Set by a delivery the user gave up while waiting.
constexpr int kGaveUp = ECANCELED;

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

PrintOutcome GaveUpOn(const std::string& printer) {
  PrintOutcome outcome;
  outcome.message = "Gave up waiting for " + printer;
  outcome.stopped = true;
  return outcome;
}

// Writes every byte to a non-blocking descriptor, going on after partial writes and
// interruptions, waiting through the waiter while the reader takes nothing: ETIMEDOUT at the
// stall limit, kGaveUp when the user gave up. 0 or the errno; written counts what was taken.
int WriteAll(int fd, std::string_view bytes, PrinterWaiter& waiter, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    ssize_t taken = write(fd, bytes.data() + written, bytes.size() - written);
    if (taken >= 0) {
      written += static_cast<size_t>(taken);
      waiter.Progressed();
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    switch (waiter.WaitWritable(fd)) {
      case PrinterWaiter::Result::Ready:
        break;
      case PrinterWaiter::Result::TimedOut:
        return ETIMEDOUT;
      case PrinterWaiter::Result::GaveUp:
        return kGaveUp;
    }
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

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // The close's error, 0 when it went well or there was nothing to close.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A started child that is stopped (with all it started) unless it was seen to end: the program
// may leave a delivery half-way when the terminal goes.
class RunningChild {
 public:
  explicit RunningChild(pid_t pid) : pid_(pid) {}
  ~RunningChild() {
    if (pid_ > 0) StopChild(pid_, /*own_process_group=*/true);
  }
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  pid_t get() const { return pid_; }
  void Ended() { pid_ = -1; }
  void Stop() {
    if (pid_ > 0) StopChild(std::exchange(pid_, -1), /*own_process_group=*/true);
  }

 private:
  pid_t pid_;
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

// A job cut short in a file is taken out again, so the file holds whole jobs only and a retry
// starts where this one started. Only when nobody else wrote to the file meanwhile.
void TakeOutCutShortJob(int fd, off_t started_at, size_t written) {
  struct stat now {};
  if (written == 0 || fstat(fd, &now) != 0) return;
  if (now.st_size == started_at + static_cast<off_t>(written)) {
    if (ftruncate(fd, started_at) != 0) return;  // the failure is reported all the same
  }
}

PrintOutcome DeliverToPath(const std::string& path, std::string_view bytes, int stall_ms) {
  const std::string printer = "Printer " + path;
  // Non-blocking, so a device that stops taking bytes (a printer switched off) cannot hang us.
  Descriptor fd(
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (fd.get() < 0) return {false, SystemError("Cannot open printer " + path, errno)};
  struct stat before {};
  const bool is_file = fstat(fd.get(), &before) == 0 && S_ISREG(before.st_mode);
  // A serial or parallel terminal device would turn LF into CR LF; switch that off for the job.
  // The translation happens as bytes are written, so the setting can go back straight after.
  termios saved{};
  bool is_terminal = isatty(fd.get()) && tcgetattr(fd.get(), &saved) == 0;
  if (is_terminal) {
    termios raw = saved;
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    tcsetattr(fd.get(), TCSANOW, &raw);
  }
  PrinterWaiter waiter(printer, stall_ms);
  size_t written = 0;
  int error = WriteAll(fd.get(), bytes, waiter, written);
  if (is_terminal) tcsetattr(fd.get(), TCSANOW, &saved);
  if (error != 0 && is_file) TakeOutCutShortJob(fd.get(), before.st_size, written);
  if (const int close_error = fd.Close(); close_error != 0 && error == 0) error = close_error;
  if (error == kGaveUp) return GaveUpOn(printer);
  if (error == ETIMEDOUT) return {false, printer + " is not taking the job (not ready?)"};
  if (error != 0) return {false, SystemError(printer + " failed", error)};
  return {true, ""};
}

PrintOutcome DeliverToCommand(std::vector<std::string> argv, const std::string& name,
                              std::string_view bytes, const Environment& environment,
                              int stall_ms) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {false, SystemError("Cannot reach " + name, errno)};
  Descriptor reading(pipe_ends[0]);
  Descriptor writing(pipe_ends[1]);
  // What the command prints goes to a scratch file, not over the screen.
  std::unique_ptr<FILE, int (*)(FILE*)> said(std::tmpfile(), std::fclose);
  const int said_fd = said ? fileno(said.get()) : -1;
  if (said_fd >= 0) fcntl(said_fd, F_SETFD, FD_CLOEXEC);
  Descriptor null_output(said_fd < 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1);
  const int output_fd = said_fd >= 0 ? said_fd : null_output.get();

  ChildLaunch launch;
  launch.argv = std::move(argv);
  launch.environment = environment.Variables();
  launch.stdin_fd = reading.get();
  launch.stdout_fd = output_fd;
  launch.stderr_fd = output_fd;
  launch.own_process_group = true;  // so a stalled command is stopped with all it started
  int start_error = 0;
  RunningChild child(StartChild(launch, start_error));
  reading.Close();
  null_output.Close();
  if (child.get() < 0) {
    child.Ended();
    return {false, SystemError("Cannot start " + name, start_error)};
  }
  PrinterWaiter waiter(name, stall_ms);
  int write_error;
  {
    BrokenPipeHeldBack held;
    fcntl(writing.get(), F_SETFL, fcntl(writing.get(), F_GETFL) | O_NONBLOCK);
    size_t written = 0;
    write_error = WriteAll(writing.get(), bytes, waiter, written);
  }
  writing.Close();
  if (write_error == kGaveUp) {
    child.Stop();
    return GaveUpOn(name);
  }
  ChildExit exit;
  PrinterWaiter::Result ended = write_error == ETIMEDOUT ? PrinterWaiter::Result::TimedOut
                                                         : waiter.WaitExit(child.get(), exit);
  if (ended == PrinterWaiter::Result::GaveUp) {
    child.Stop();
    return GaveUpOn(name);
  }
  if (ended == PrinterWaiter::Result::TimedOut) {
    child.Stop();
    return {false, name + " did not finish the job in time (printer not ready?)"};
  }
  child.Ended();
  if (!exit.Succeeded()) {
    std::string detail = said_fd >= 0 ? FirstLineOf(said_fd) : std::string();
    return {false, name + " failed (" + DescribeExit(exit) + ")" +
                       (detail.empty() ? std::string() : ": " + detail)};
  }
  if (write_error != 0)
    return {false, SystemError(name + " did not take the whole job", write_error)};
  return {true, ""};
}

// The file the user named in PRN, written as a standard tool writes its output: a file is
// replaced only once the PDF is whole, keeping its owner and mode, and a link is followed. A
// device or a pipe goes the way of any printer path, so that one taking nothing cannot hang us.
PrintOutcome WritePdfFile(const std::string& path, const std::string& document, int stall_ms) {
  const files::OutputPlace place =
      files::PlaceOfNamedOutput(path, /*dash_is_standard_output=*/false);
  if (place.way == files::OutputPlace::Way::kDirect) {
    return DeliverToPath(place.path, document, stall_ms);
  }
  if (std::string failure = files::WriteNamedOutput(path, document, nullptr); !failure.empty()) {
    return {false, "Cannot write PDF file " + path + ": " + failure};
  }
  return {true, ""};
}

// lp with the arguments; without one on the path, missing is the failure.
PrintOutcome DeliverQueue(std::vector<std::string> arguments, const std::string& name,
                          const std::string& missing, std::string_view bytes,
                          const Environment& environment, int stall_ms) {
  std::string lp = FindProgram("lp", environment.Variable("PATH").value_or(""));
  if (lp.empty()) return {false, missing};
  arguments.insert(arguments.begin(), lp);
  return DeliverToCommand(std::move(arguments), name, bytes, environment, stall_ms);
}

PrintOutcome DeliverPdf(const PrinterDestination& destination, std::string_view bytes,
                        const Environment& environment, int stall_ms, std::string_view title) {
  pdf::PageLayout pages = destination.pages;
  std::vector<std::string> paper_options;
  // The service would fit a strip page, turned, into the middle of the queue's paper: on
  // letter or A4 paper the labels go on sheets of that paper, printed as they are.
  if (destination.kind == PrinterDestination::Kind::PdfQueue && !destination.pages_named) {
    if (std::optional<pdf::PageLayout> sheet = QueueDefaultSheet(destination.target, environment)) {
      pages = *sheet;
      paper_options = {"-o", pages == pdf::PageLayout::A4 ? "media=A4" : "media=Letter", "-o",
                       "print-scaling=none"};
    }
  }
  pdf::PdfOutcome document = pdf::StreamPdf(bytes, pages, title);
  if (!document.ok) return {false, "Cannot make the PDF of the job: " + document.reason};
  if (destination.kind == PrinterDestination::Kind::PdfFile) {
    return WritePdfFile(destination.target, document.pdf, stall_ms);
  }
  std::vector<std::string> arguments;
  if (!destination.target.empty()) arguments = {"-d", destination.target};
  arguments.push_back("-t");
  arguments.emplace_back(title);
  arguments.insert(arguments.end(), paper_options.begin(), paper_options.end());
  const std::string name =
      destination.target.empty() ? "Print queue" : "Print queue " + destination.target;
  return DeliverQueue(std::move(arguments), name, "No print queue (lp) to send the PDF to",
                      document.pdf, environment, stall_ms);
}

}  // namespace

PrintOutcome DeliverToDestination(const PrinterDestination& destination, std::string_view bytes,
                                  const Environment& environment, int stall_ms,
                                  std::string_view title) {
  // Nothing to print is not a job (a queue would refuse it as an error).
  if (bytes.empty()) return {true, ""};
  if (!destination.problem.empty()) return {false, destination.problem};
  switch (destination.kind) {
    case PrinterDestination::Kind::Path:
      return DeliverToPath(destination.target, bytes, stall_ms);
    case PrinterDestination::Kind::Command:
      return DeliverToCommand({"/bin/sh", "-c", destination.target},
                              "Printer command " + destination.target, bytes, environment,
                              stall_ms);
    case PrinterDestination::Kind::PdfFile:
    case PrinterDestination::Kind::PdfQueue:
      return DeliverPdf(destination, bytes, environment, stall_ms, title);
    case PrinterDestination::Kind::Queue:
      break;
  }
  return DeliverQueue({"-o", "raw"}, "Print queue",
                      "No printer: no print queue (lp) and no PRN setting", bytes, environment,
                      stall_ms);
}

}  // namespace dos
