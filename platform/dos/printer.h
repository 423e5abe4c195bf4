// The printer device. A print job collects raw bytes and delivers them, unchanged and in order,
// when it is released. Where they go is read from the environment variable PRN:
//   PRN=/path        the device or file at that path (created if missing, appended to); a
//                    terminal device has its output translation switched off while the job is
//                    written; a job cut short in a file is taken out again, so a retry starts
//                    where the job started;
//   PRN=|command     the command run through /bin/sh -c with the bytes on its standard input;
//   PRN=pdf:FILE     the bytes read as an Epson ESC/P printer reads them and drawn as a PDF,
//                    which replaces FILE;
//   PRN=lp:QUEUE     that PDF through the print service (lp, not raw) to QUEUE, or to the
//                    default queue when QUEUE is empty;
//   PRN unset        the default print queue through `lp -o raw`.
// pdf+letter:, pdf+a4:, lp+letter: and lp+a4: put the PDF's forms as labels on sheets of that
// size instead of one strip page per form. lp: without a sheet named takes the sheet of the
// queue's default paper when that is letter or A4 (sent with that media and no scaling, so the
// labels print at their true size), else the strip pages; lp+strip: always the strip pages.
// A command or queue that ends with a non-zero status, or stalls, is a failure: success is
// reported only when every byte was taken. While a printer keeps the program waiting, the
// printer-wait notice says so and lets the user give up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/environment.h"
#include "platform/pdf/printed_paper_pdf.h"

namespace dos {

struct PrinterDestination {
  enum class Kind { Path, Command, Queue, PdfFile, PdfQueue };
  Kind kind = Kind::Queue;
  std::string target;  // the path, the command line, the PDF file, the PDF queue; "" default queue
  pdf::PageLayout pages = pdf::PageLayout::Strip;  // the PDF kinds only
  bool pages_named = false;  // PRN named the pages (pdf+a4:, lp+strip:); else lp: asks the queue
  std::string problem;       // why PRN cannot be used as it stands; "" when it can
};

// The destination that PRN names right now.
PrinterDestination ChoosePrinterDestination(const Environment& environment);

struct PrintOutcome {
  bool delivered = false;
  std::string message;   // why not, in words for the printer-error window; "" when delivered
  bool stopped = false;  // the user stopped the whole print (Abort, or Esc while waiting)
};

// How long a printer command or the queue may stop taking bytes, or take to end after the last
// one, before the job is given up as failed (and the command stopped), so a stalled printer
// never hangs the program.
inline constexpr int kPrinterStallMs = 30000;
// How long a delivery waits before it shows the printer-wait notice, and between its looks at the
// keyboard afterwards.
inline constexpr int kPrinterWaitSliceMs = 200;

// One attempt to deliver the bytes as one job, without asking anybody anything (the wait notice
// aside). No bytes is delivered at once. The title names the job in a print queue.
PrintOutcome DeliverPrintJob(std::string_view bytes, const Environment& environment,
                             int stall_ms = kPrinterStallMs, std::string_view title = "Print job");

// What the user chose in the printer-error window.
enum class PrinterErrorChoice { Abort, Retry, Ignore, Fail };
// Asked when a delivery fails, with the outcome's message; the choice decides what Release does.
using PrinterErrorHandler = std::function<PrinterErrorChoice(const std::string& message)>;
// Installs the handler asked when a delivery fails; an empty one means Fail at once. At the start
// it is the printer-error window (AskPrinterError), which fails at once without a terminal.
void SetPrinterErrorHandler(PrinterErrorHandler handler);

// Shown while a printer keeps the program waiting; gone when the wait ends.
class PrinterWaitNotice {
 public:
  virtual ~PrinterWaitNotice() = default;
  // Asked between short waits for the printer; false when the user gives up.
  virtual bool KeepWaiting() = 0;
};
// Makes the notice the first time a delivery has to wait, with the printer's name; nullptr
// waits without one. At the start it is the printer-wait notice (ShowPrinterWait).
using PrinterWaitHandler =
    std::function<std::unique_ptr<PrinterWaitNotice>(const std::string& printer)>;
void SetPrinterWaitHandler(PrinterWaitHandler handler);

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
  // again, Ignore and Fail give up this job, Abort gives up and marks the outcome stopped. The
  // outcome says whether the job was delivered (Ignore is not delivery). The job is empty
  // afterwards, whatever the outcome.
  PrintOutcome Release();

 private:
  const Environment& environment_;
  std::string bytes_;
};

// One print: the jobs a user asked for at once (the copies of a label). To a raw destination
// each job goes on its own as it is sent, so each is a separate print job; to a PDF destination
// the jobs are gathered and Finish delivers them as one document of all their pages, one job.
// Failures are asked about as in PrintJob::Release.
class PrintRun {
 public:
  explicit PrintRun(const Environment& environment = CurrentEnvironment(),
                    std::string title = "Print job");
  PrintRun(const PrintRun&) = delete;
  PrintRun& operator=(const PrintRun&) = delete;

  // Sends one job; nothing once the print was stopped.
  void Send(std::string_view bytes);
  // True once the user stopped the print: the jobs not yet sent are not to be sent.
  bool Stopped() const { return stopped_; }
  // Delivers what was gathered and returns how many jobs reached the printer.
  int Finish();

 private:
  PrintOutcome Deliver(std::string_view bytes);

  const Environment& environment_;
  std::string title_;
  PrinterDestination destination_;
  std::string gathered_;
  int gathered_jobs_ = 0;
  int delivered_ = 0;
  bool stopped_ = false;
};

}  // namespace dos
