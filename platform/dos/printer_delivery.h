// Delivering one job to a destination that PRN named: the device or file, the command, the print
// queue, or a PDF of the job to a file or through the queue. One attempt, nobody asked.
#pragma once

#include <string_view>

#include "platform/dos/environment.h"
#include "platform/dos/printer.h"

namespace dos {

PrintOutcome DeliverToDestination(const PrinterDestination& destination, std::string_view bytes,
                                  const Environment& environment, int stall_ms,
                                  std::string_view title);

}  // namespace dos
