// The printer device. A print job collects raw bytes and delivers them, unchanged and in order,
// when it is released. Where they go is read from the environment when the job is delivered:
//   PRN=/path      the device or file at that path (created if missing, appended to); a terminal
//                  device has its output translation switched off while the job is written;
//   PRN=|command   the command run through /bin/sh -c with the bytes on its standard input;
//   PRN unset      the default print queue through `lp -o raw`.
// A command or queue that ends with a non-zero status, or stalls, is a failure: success is
// reported only when every byte was taken.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/environment.h"

namespace dos {

struct PrinterDestination {
  enum class Kind { Path, Command, Queue };
  Kind kind = Kind::Queue;
  std::string target;  // the path, the command line, or "" for the queue
};

// The destination that PRN names right now.
PrinterDestination ChoosePrinterDestination(const Environment& environment);

struct PrintOutcome {
  bool delivered = false;
  std::string message;  // why not, in words for the printer-error window; "" when delivered
};

// How long a printer command or the queue may stop taking bytes, or take to end after the last
// one, before the job is given up as failed (and the command stopped), so a stalled printer
// never hangs the program.
inline constexpr int kPrinterStallMs = 30000;

// One attempt to deliver the bytes, without asking anybody anything. No bytes is delivered at once.
PrintOutcome DeliverPrintJob(std::string_view bytes, const Environment& environment,
                             int stall_ms = kPrinterStallMs);

// What the user chose in the printer-error window.
enum class PrinterErrorChoice { Retry, Ignore, Fail };
// Asked when a delivery fails, with the outcome's message; the choice decides what Release does.
using PrinterErrorHandler = std::function<PrinterErrorChoice(const std::string& message)>;
// Installs the handler asked when a delivery fails; an empty one means Fail at once. At the start
// it is the printer-error window (AskPrinterError), which fails at once without a terminal.
void SetPrinterErrorHandler(PrinterErrorHandler handler);

class PrintJob {
 public:
  explicit PrintJob(const Environment& environment = CurrentEnvironment())
      : environment_(environment) {}
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  // An unreleased job is dropped: nothing half-made reaches the printer.
  ~PrintJob() = default;

  // Adds bytes to the job.
  void Write(std::string_view bytes) { bytes_.append(bytes); }
  void Write(char byte) { bytes_.push_back(byte); }
  const std::string& Bytes() const { return bytes_; }

  // Delivers the job. On failure asks the printer-error handler: Retry delivers the whole job
  // again, Ignore and Fail give up. The outcome says whether the job was delivered (Ignore is not
  // delivery). The job is empty afterwards, whatever the outcome.
  PrintOutcome Release();

 private:
  const Environment& environment_;
  std::string bytes_;
};

}  // namespace dos
