// Report definitions as the form stores them (every text blank-padded to its width), for the
// tests of what a run writes and sends.
#pragma once

#include "deckrun/report_files.h"

namespace deckrun::testing {

// "DEPOSIT.RPT" to the printer port LPT1, no serial settings, no date range.
inline ReportSettings ParallelSettings() {
  ReportSettings s;
  s.repdef = "DEPOSIT.RPT ";
  s.parport = "LPT1";
  s.outputport = "PAR";
  s.serport = "    ";
  s.baudrate = "    ";
  s.databits = " ";
  s.parity = " ";
  s.stopbits = " ";
  s.asks_date_range = "N";
  s.date_format = "   ";
  return s;
}

// The same report through COM1 at 9600 baud, no parity, 8 data bits, 1 stop bit.
inline ReportSettings SerialSettings() {
  ReportSettings s = ParallelSettings();
  s.outputport = "SER";
  s.serport = "COM1";
  s.baudrate = "9600";
  s.databits = "8";
  s.parity = "N";
  s.stopbits = "1";
  return s;
}

}  // namespace deckrun::testing
