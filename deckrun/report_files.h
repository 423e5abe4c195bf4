// What a report run writes for the report-writer runtime: the lines of the parameter file
// "RWARF.ARF" and of the serial batch file "RWSER.BAT", the command that is run, and the check
// that keeps stored values from turning into commands. Pure functions of the definition and the
// print destination; report_sender.h writes the files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace deckrun {

class RwSetupFile;

inline constexpr std::string_view kParameterFileName = "RWARF.ARF";
// The data file whose owner and modes the files Deckrun writes beside it take.
inline constexpr std::string_view kDefinitionsFileName = "RWSETUP.DAT";
inline constexpr std::string_view kBatchFileName = "RWSER.BAT";
inline constexpr std::string_view kRuntimeCommand = "RRUN A=RWARF.ARF";

// The definition fields a run reads, as stored (blank-padded to their widths).
struct ReportSettings {
  std::string repdef, parport, outputport, serport, baudrate, databits, parity, stopbits;
  std::string asks_date_range, date_format;
  int32_t start_date = 0, end_date = 0;
};

// The fields of the record in the file's buffer.
ReportSettings SettingsFromBuffer(RwSetupFile& file);

// A date in the format a date type names ("D1" month/day/yy, "D2" month/day/yyyy, "D5"
// day/month/yy, "D6" day/month/yyyy; a one-digit first part has a leading blank); "" for any
// other date type (trailing blanks of the type are ignored).
std::string DateText(int32_t day_number, std::string_view date_type);

// The parameter lines, in order: R=, D=, one O= line chosen by the 12-character destination
// (blank: the report's printer port; exactly "S": the screen; else a file), and the start and
// end date lines when the range is enabled with a known date type.
std::vector<std::string> ParameterLines(const ReportSettings& settings,
                                        std::string_view destination);

// The six batch lines that set the serial line up, redirect the printer port, run the runtime
// and end the redirection.
std::vector<std::string> BatchLines(const ReportSettings& settings);

// True when the run writes the batch file: every output kind but "PAR".
bool WritesBatchFile(const ReportSettings& settings);

// The command line handed to the run: "RWSER.BAT" for "SER", else the runtime itself.
std::string CommandLine(const ReportSettings& settings);

// Why the definition and destination cannot be sent as they are, or "" when they can: a serial
// setting (or the printer port) that is neither an allowed value nor blank while the batch file
// is written, or a control character in a value that goes into a line file.
std::string ReasonNotToSend(const ReportSettings& settings, std::string_view destination);

}  // namespace deckrun
