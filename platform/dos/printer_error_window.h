// The printer-error window: what a user of a printer expects when it is off, out of paper or not
// there at all. It says why the job failed and offers Abort (stop the whole print), Retry (this
// job again), Ignore and Fail (give this job up and go on with the next).
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/printer.h"

namespace dos {

inline constexpr std::string_view kPrinterErrorTitle = "Printer Error";
inline constexpr std::string_view kPrinterErrorChoices = "A Abort    R Retry    I Ignore    F Fail";

// Shows the reason and waits for A (or Esc) to abort, R (or Enter) to retry, I to ignore, F to
// fail; other keys are ignored. Without a terminal attached nobody can answer, so it fails at
// once. The screen beneath, the cursor and the current key code are as they were afterwards. This
// is the printer's error handler from the start (see SetPrinterErrorHandler).
PrinterErrorChoice AskPrinterError(const std::string& message);

}  // namespace dos
