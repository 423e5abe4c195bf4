/*
 * Turns the PRN setting into a destination and repeats delivery attempts as an error handler
 * decides. A PrintJob reads PRN when it is released, whereas a PrintRun reads it once at
 * construction, so its jobs all share one destination. Both deliver through the same retry loop,
 * while DeliverPrintJob makes a single attempt. A run needs Finish after its last Send, because
 * jobs bound for a PDF stay in memory until then.
 */
#include "platform/dos/printer.h"

#include <optional>
#include <utility>

#include "platform/dos/printer_delivery.h"
#include "platform/dos/printer_error_window.h"

namespace dos {
namespace {

PrinterErrorHandler error_handler = AskPrinterError;

// "pdf", "pdf+a4", "lp+letter" before the colon: a PDF destination and its pages.
std::optional<PrinterDestination> PdfDestination(const std::string& prn) {
  const size_t colon = prn.find(':');
  // With "pdf+a4:out.pdf", head is "pdf+a4" and kind is "pdf". When there is no colon or plus,
  // find gives npos and substr takes the whole string.
  const std::string head = prn.substr(0, colon);
  const size_t plus = head.find('+');
  const std::string kind = head.substr(0, plus);
  // The match is exact and case-sensitive; a value such as /dev/lp0 is left for the caller to
  // treat as a path.
  if (kind != "pdf" && kind != "lp") return std::nullopt;
  PrinterDestination destination;
  if (colon == std::string::npos) {
    // "lp" or "pdf" alone is a setting missing its colon, not a file of that name.
    destination.kind = PrinterDestination::Kind::Path;
    destination.target = prn;
    // DeliverToDestination checks the problem before the kind, so a job with bytes fails with this
    // text and no file is opened.
    destination.problem =
        "PRN " + prn + " needs a colon: " + kind +
        (kind == "lp" ? ": for the default queue, lp:QUEUE for another" : ":FILE for a PDF file");
    return destination;
  }
  destination.kind =
      kind == "pdf" ? PrinterDestination::Kind::PdfFile : PrinterDestination::Kind::PdfQueue;
  destination.target = prn.substr(colon + 1);
  if (plus != std::string::npos) {
    destination.pages_named = true;
    const std::string sheet = head.substr(plus + 1);
    std::optional<pdf::PageLayout> pages = pdf::PageLayoutNamed(sheet);
    if (pages) {
      destination.pages = *pages;
    } else {
      destination.problem = "PRN " + prn + ": no sheet called " + sheet + " (letter or a4)";
    }
  }
  // Only a file needs a name, since an empty lp: target means the default queue. This message
  // replaces one about an unknown sheet.
  if (destination.kind == PrinterDestination::Kind::PdfFile && destination.target.empty()) {
    destination.problem = "No file after " + head + ": in PRN";
  }
  return destination;
}

// Delivers, asking the error handler after each failure until it was delivered or given up.
PrintOutcome DeliverAsking(const PrinterDestination& destination, std::string_view bytes,
                           const Environment& environment, std::string_view title) {
  while (true) {
    PrintOutcome outcome =
        DeliverToDestination(destination, bytes, environment, kPrinterStallMs, title);
    // A stopped outcome means the user already gave up during the wait, so the handler is not
    // asked as well.
    if (outcome.delivered || outcome.stopped) return outcome;
    PrinterErrorChoice choice =
        error_handler ? error_handler(outcome.message) : PrinterErrorChoice::Fail;
    if (choice == PrinterErrorChoice::Retry) continue;
    // Ignore and Fail both leave stopped false, so a run goes on to its next job; only Abort ends
    // it.
    outcome.stopped = choice == PrinterErrorChoice::Abort;
    return outcome;
  }
}

bool IsPdf(const PrinterDestination& destination) {
  return destination.kind == PrinterDestination::Kind::PdfFile ||
         destination.kind == PrinterDestination::Kind::PdfQueue;
}

}  // namespace

PrinterDestination ChoosePrinterDestination(const Environment& environment) {
  std::string prn = environment.Variable("PRN").value_or("");
  PrinterDestination destination;
  if (prn.empty()) return destination;  // the default queue
  if (prn[0] == '|') {
    PrinterDestination command;
    command.kind = PrinterDestination::Kind::Command;
    command.target = prn.substr(1);
    if (command.target.find_first_not_of(" \t") == std::string::npos) {
      command.problem = "No printer command after | in PRN";
    }
    return command;
  }
  if (std::optional<PrinterDestination> pdf = PdfDestination(prn)) return *pdf;
  destination.kind = PrinterDestination::Kind::Path;
  destination.target = prn;
  return destination;
}

PrintOutcome DeliverPrintJob(std::string_view bytes, const Environment& environment, int stall_ms,
                             std::string_view title) {
  return DeliverToDestination(ChoosePrinterDestination(environment), bytes, environment, stall_ms,
                              title);
}

void SetPrinterErrorHandler(PrinterErrorHandler handler) { error_handler = std::move(handler); }

PrintOutcome PrintJob::Release() {
  // The job is emptied before delivery starts; this local copy keeps the bytes for every retry.
  const std::string bytes = std::exchange(bytes_, std::string());
  return DeliverAsking(ChoosePrinterDestination(environment_), bytes, environment_, "Print job");
}

// Only a reference to the environment is kept, so it must outlive the run.
PrintRun::PrintRun(const Environment& environment, std::string title)
    : environment_(environment),
      title_(std::move(title)),
      destination_(ChoosePrinterDestination(environment)) {}

PrintOutcome PrintRun::Deliver(std::string_view bytes) {
  PrintOutcome outcome = DeliverAsking(destination_, bytes, environment_, title_);
  if (outcome.stopped) stopped_ = true;
  return outcome;
}

void PrintRun::Send(std::string_view bytes) {
  if (stopped_) return;
  if (IsPdf(destination_)) {
    gathered_.append(bytes);
    // Counted because the joined bytes no longer show where one job ends.
    ++gathered_jobs_;
    return;
  }
  if (Deliver(bytes).delivered) ++delivered_;
}

int PrintRun::Finish() {
  if (gathered_jobs_ > 0 && !stopped_) {
    const std::string document = std::exchange(gathered_, std::string());
    // The document succeeds or fails as a whole: three gathered copies add 3 or nothing.
    if (Deliver(document).delivered) delivered_ += gathered_jobs_;
    // Back to zero, so a second Finish sends nothing and returns the same total.
    gathered_jobs_ = 0;
  }
  return delivered_;
}

}  // namespace dos
