/*
 * Turns a report definition and a print destination into the text the report writer is given:
 * parameter lines, batch lines for a serial printer, and the command to start. SettingsFromBuffer
 * takes the values from the record buffer, and the other functions work from those settings alone.
 * ReasonNotToSend judges the same values, and nothing here writes a file itself.
 */
#include "deckrun/report_files.h"

#include <algorithm>
#include <array>

#include "deckrun/line_file.h"
#include "deckrun/records.h"
#include "platform/dates/dates.h"

namespace deckrun {
namespace {

std::string Trim(std::string_view text) { return std::string(WithoutTrailingBlanks(text)); }

// The date picture a date type names, or 0.
int PictureOf(std::string_view date_type) {
  // The match is exact apart from trailing blanks: "D1 " gives 1, while "d1" or a blank gives 0,
  // which the callers take as no date to write.
  std::string type = Trim(date_type);
  if (type == "D1") return 1;
  if (type == "D2") return 2;
  if (type == "D5") return 5;
  if (type == "D6") return 6;
  return 0;
}

// Only a capital "S" standing alone means the screen; "s" or " S" counts as a file name in
// ParameterLines.
bool IsDestinationScreen(std::string_view destination) { return Trim(destination) == "S"; }
bool IsDestinationBlank(std::string_view destination) { return Trim(destination).empty(); }

// A value that may go into a MODE line: one of the allowed values, or blank.
struct SerialSetting {
  const char* label;
  // A view into the settings' own text, so a SerialSetting must not outlive the settings it was
  // made from.
  std::string_view value;
  std::vector<std::string_view> allowed;
};

bool IsAllowedOrBlank(const SerialSetting& setting) {
  std::string value = Trim(setting.value);
  if (value.empty()) return true;
  return std::find(setting.allowed.begin(), setting.allowed.end(), value) != setting.allowed.end();
}

}  // namespace

ReportSettings SettingsFromBuffer(RwSetupFile& file) {
  ReportSettings settings;
  settings.repdef = file.REPDEF;
  settings.parport = file.PARPORT;
  settings.outputport = file.OUTPUTPORT;
  settings.serport = file.SERPORT;
  settings.baudrate = file.BAUDRATE;
  settings.databits = file.DATABITS;
  settings.parity = file.PARITY;
  settings.stopbits = file.STOPBITS;
  settings.asks_date_range = file.ASKS_DATE_RANGE;
  settings.date_format = file.DATE_FORMAT;
  settings.start_date = file.START_DATE;
  settings.end_date = file.END_DATE;
  return settings;
}

std::string DateText(int32_t day_number, std::string_view date_type) {
  int picture = PictureOf(date_type);
  return picture == 0 ? std::string() : dates::FormatDate(day_number, picture);
}

// With port "LPT2", a blank destination gives "O=P-LPT2", "S" gives "O=S" and "OUT.TXT" gives
// "O=F-OUT.TXT".
std::vector<std::string> ParameterLines(const ReportSettings& settings,
                                        std::string_view destination) {
  std::vector<std::string> lines;
  lines.push_back("R=" + settings.repdef);
  lines.push_back("D=DBS00001.DEF");
  if (IsDestinationScreen(destination)) {
    lines.push_back("O=S");
  } else if (!IsDestinationBlank(destination)) {
    lines.push_back("O=F-" + std::string(destination));
  } else {
    lines.push_back("O=P-" + Trim(settings.parport));
  }
  // Both tests are needed: a "Y" with a blank or unknown date type would otherwise pass empty
  // dates to the report.
  if (Trim(settings.asks_date_range) == "Y" && PictureOf(settings.date_format) != 0) {
    lines.push_back("V=\"Start Date\" \"" + DateText(settings.start_date, settings.date_format) +
                    "\"");
    lines.push_back("V=\"End Date\" \"" + DateText(settings.end_date, settings.date_format) + "\"");
  }
  return lines;
}

// COM1 at 9600, N, 8, 1 on LPT1 gives "MODE COM1:9600,N,8,1" and "MODE LPT1:=COM1", which sends
// the printer port's output to the serial port. The last line ends that redirection, so it has to
// follow the runtime command.
std::vector<std::string> BatchLines(const ReportSettings& settings) {
  std::string parport = Trim(settings.parport);
  return {
      "ECHO OFF",
      "CLSBLUE",
      "MODE " + Trim(settings.serport) + ":" + settings.baudrate + "," + settings.parity + "," +
          settings.databits + "," + settings.stopbits,
      "MODE " + parport + ":=" + settings.serport,
      std::string(kRuntimeCommand),
      "MODE " + parport + ":",
  };
}

bool WritesBatchFile(const ReportSettings& settings) { return Trim(settings.outputport) == "SER"; }

// Makes the same "SER" test as WritesBatchFile; the two must agree, or the command would name a
// batch file that was not written for this run.
std::string CommandLine(const ReportSettings& settings) {
  return Trim(settings.outputport) == "SER" ? std::string(kBatchFileName)
                                            : std::string(kRuntimeCommand);
}

// The first failing check decides the message, and an empty result means no objection was found.
std::string ReasonNotToSend(const ReportSettings& settings, std::string_view destination) {
  // The serial values are used only in the batch file's MODE lines, so a parallel definition is
  // not held back by them. A baud rate of "300" is refused here, while a blank one passes.
  if (WritesBatchFile(settings)) {
    const std::array<SerialSetting, 6> serial = {{
        {"Default Port Name", settings.parport, {"LPT1", "LPT2", "LPT3"}},
        {"Aux. Serial Port Name", settings.serport, {"COM1", "COM2"}},
        {"Serial Port Baud Rate", settings.baudrate, {"1200", "2400", "4800", "9600"}},
        {"Data Bits", settings.databits, {"8", "7", "6", "5"}},
        {"Parity", settings.parity, {"N", "E", "O"}},
        {"Stop Bits", settings.stopbits, {"1", "2"}},
    }};
    for (const SerialSetting& setting : serial) {
      if (!IsAllowedOrBlank(setting)) {
        return std::string("The report's ") + setting.label +
               " is not one of its choices. Correct the report definition.";
      }
    }
  }
  // These texts are free of a fixed list of choices and go into the parameter lines, where a line
  // break inside one would start a further parameter.
  if (HasControlCharacter(settings.repdef)) {
    return "The Report Definition File name holds a control character. Correct the report "
           "definition.";
  }
  if (HasControlCharacter(settings.parport)) {
    return "The report's Default Port Name holds a control character. Correct the report "
           "definition.";
  }
  if (HasControlCharacter(destination)) {
    return "The print destination holds a control character.";
  }
  return std::string();
}

}  // namespace deckrun
