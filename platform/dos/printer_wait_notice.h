// The printer-wait notice: while a printer keeps the program waiting (a command that does not
// read, a device that is off line), a window says so and Esc gives up the print.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/printer.h"

namespace dos {

inline constexpr std::string_view kPrinterWaitTitle = "Printer";
inline constexpr std::string_view kPrinterWaitText = "Waiting for the printer...";
inline constexpr std::string_view kPrinterWaitPrompt = "Press Esc to give up";

// Opens the notice naming the printer; each KeepWaiting takes the keys typed meanwhile and
// answers false once one of them was Esc (the others are dropped: the notice is all there is to
// answer). Without a terminal nobody can answer: nullptr, so the wait goes on silently up to the
// stall limit. The screen beneath, the cursor and the current key code are as they were when the
// notice goes. This is the printer's wait handler from the start (see SetPrinterWaitHandler).
std::unique_ptr<PrinterWaitNotice> ShowPrinterWait(const std::string& printer);

}  // namespace dos
