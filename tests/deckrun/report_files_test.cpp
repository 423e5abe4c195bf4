// The lines Deckrun hands to the report-writer runtime, byte for byte.
#include "deckrun/report_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deckrun/line_file.h"
#include "platform/dates/dates.h"
#include "report_settings_samples.h"

namespace deckrun {
namespace {

using testing::ParallelSettings;
using testing::SerialSettings;

// Checks the text built from a report's settings: the parameter lines, the batch lines for a
// serial printer, the command to run and the reason a report may not be sent. Tests start from
// sample settings, change the fields they are about, and compare the lines or the bytes that
// LineBytes and LineFileBytes make of them. Those two cut a line, drop its trailing blanks and add
// the line end, so blanks at the end show only in the uncut lines. Pad brings values to the fixed
// width of a stored field, cutting longer ones.
std::string Pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(LineFile, LinesAreCutAt80AndLoseTrailingBlanks) {
  struct Case {
    std::string text, bytes;
  };
  // The cut comes before the blanks are dropped. In the last case 79 x's and two blanks precede
  // "yz"; cutting at 80 leaves one blank at the end, which then goes too, leaving 79 characters.
  const std::vector<Case> cases = {
      {"O=S", "O=S\r\n"},
      {"R=DEPOSIT.RPT    ", "R=DEPOSIT.RPT\r\n"},
      {"", "\r\n"},
      {"        ", "\r\n"},
      {"  lead", "  lead\r\n"},
      {std::string(80, 'x') + "tail", std::string(80, 'x') + "\r\n"},
      {std::string(79, 'x') + "  yz", std::string(79, 'x') + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineBytes(c.text), c.bytes) << c.text;
  // The last line also gets its line end, while an empty list gives no bytes at all, not even an
  // empty line.
  EXPECT_EQ(LineFileBytes({"A ", "", "B"}), "A\r\n\r\nB\r\n");
  EXPECT_EQ(LineFileBytes({}), "");
}

TEST(LineFile, ControlCharactersAreFound) {
  EXPECT_FALSE(HasControlCharacter("DEPOSIT.RPT "));
  EXPECT_FALSE(HasControlCharacter("\x80\xE9"));  // code-page-437 letters are fine
  EXPECT_TRUE(HasControlCharacter("A\rB"));
  EXPECT_TRUE(HasControlCharacter("A\nB"));
  // The length of 3 is needed, because a string made from the bare literal would stop at the zero
  // byte and hold only "A".
  EXPECT_TRUE(HasControlCharacter(std::string("A\0B", 3)));
  EXPECT_TRUE(HasControlCharacter("\x7F"));
  EXPECT_TRUE(HasControlCharacter("\x1A"));
}

TEST(ReportFiles, OutputLineFollowsTheDestination) {
  struct Case {
    std::string destination, parport, line;
  };
  const std::vector<Case> cases = {
      {"S", "LPT1", "O=S"},     {"", "LPT2", "O=P-LPT2"}, {"REPORT.TXT", "LPT1", "O=F-REPORT.TXT"},
      {"s", "LPT1", "O=F-s"},    // only a capital S in the first place is the screen
      {" S", "LPT1", "O=F- S"},  // a blank first place makes it a file name
      {"SS", "LPT1", "O=F-SS"}, {"", "    ", "O=P-"},
  };
  for (const Case& c : cases) {
    ReportSettings s = ParallelSettings();
    s.parport = Pad(c.parport, 4);
    // A blank destination means the parallel port, a lone "S" the screen, and other text a file
    // name. The padding to 12 matters: "S" must be recognised with eleven blanks behind it.
    std::string bytes = LineFileBytes(ParameterLines(s, Pad(c.destination, 12)));
    EXPECT_EQ(bytes, "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\n" + c.line + "\r\n")
        << "destination '" << c.destination << "'";
  }
}

TEST(ReportFiles, DateRangeNWritesThreeLines) {
  ReportSettings s = ParallelSettings();
  s.date_format = "D1 ";  // even with a date type left over, "N" writes no dates
  s.start_date = dates::DayNumber(1, 1, 1993);
  EXPECT_EQ(ParameterLines(s, Pad("", 12)).size(), 3u);
}

TEST(ReportFiles, TheDepositExampleLineByLine) {
  ReportSettings s = ParallelSettings();
  s.asks_date_range = "Y";
  s.date_format = "D1 ";
  s.start_date = dates::DayNumber(1, 1, 1993);
  s.end_date = dates::DayNumber(1, 31, 1993);
  EXPECT_EQ(LineFileBytes(ParameterLines(s, Pad("", 12))),
            "R=DEPOSIT.RPT\r\n"
            "D=DBS00001.DEF\r\n"
            "O=P-LPT1\r\n"
            "V=\"Start Date\" \" 1/01/93\"\r\n"
            "V=\"End Date\" \" 1/31/93\"\r\n");
}

TEST(ReportFiles, DateFormatsOfEachDateType) {
  const int32_t fifth_of_january_1993 = dates::DayNumber(1, 5, 1993);
  const int32_t fifth_of_march_1994 = dates::DayNumber(3, 5, 1994);
  const int32_t twentieth_of_march_1994 = dates::DayNumber(3, 20, 1994);
  struct Case {
    std::string type;
    int32_t day;
    std::string text;
  };
  // D1 and D2 put the month first, D5 and D6 the day; D1 and D5 have a two-digit year. The first
  // number is padded with a blank and the second with a zero, so 5 January is " 1/05/93" in D1 and
  // " 5/01/93" in D5. Types without a format give empty text.
  const std::vector<Case> cases = {
      {"D1 ", fifth_of_january_1993, " 1/05/93"},
      {"D2 ", fifth_of_january_1993, " 1/05/1993"},
      {"D5 ", fifth_of_january_1993, " 5/01/93"},
      {"D6 ", fifth_of_january_1993, " 5/01/1993"},
      {"D6 ", fifth_of_march_1994, " 5/03/1994"},
      {"D6 ", twentieth_of_march_1994, "20/03/1994"},
      {"D1 ", dates::DayNumber(12, 25, 2005), "12/25/05"},
      {"D3 ", fifth_of_january_1993, ""},
      {"   ", fifth_of_january_1993, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.day, c.type), c.text) << c.type;
}

TEST(ReportFiles, D6RangeOfMarch1994) {
  ReportSettings s = ParallelSettings();
  s.asks_date_range = "Y";
  s.date_format = "D6 ";
  s.start_date = dates::DayNumber(3, 5, 1994);
  s.end_date = dates::DayNumber(3, 20, 1994);
  std::vector<std::string> lines = ParameterLines(s, Pad("S", 12));
  // The R=, D= and O= lines come first, so the two dates are at 3 and 4.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "V=\"Start Date\" \" 5/03/1994\"");
  EXPECT_EQ(lines[4], "V=\"End Date\" \"20/03/1994\"");
}

TEST(ReportFiles, DateLinesNeedRangeYAndAKnownType) {
  struct Case {
    std::string yorn, type;
    std::size_t lines;
  };
  // Dates add two lines to the usual three, and need both a capital "Y" and one of D1, D2, D5 or
  // D6. Failing either drops both lines, never just one.
  const std::vector<Case> cases = {
      {"Y", "D1 ", 5}, {"Y", "D2 ", 5}, {"Y", "D5 ", 5}, {"Y", "D6 ", 5}, {"Y", "   ", 3},
      {"Y", "D4 ", 3}, {"N", "D1 ", 3}, {" ", "D1 ", 3}, {"y", "D1 ", 3},
  };
  for (const Case& c : cases) {
    ReportSettings s = ParallelSettings();
    s.asks_date_range = c.yorn;
    s.date_format = c.type;
    EXPECT_EQ(ParameterLines(s, Pad("", 12)).size(), c.lines) << c.yorn << c.type;
  }
}

TEST(ReportFiles, StoredRangeOfZeroWritesBlankDates) {
  ReportSettings s = ParallelSettings();
  s.asks_date_range = "Y";
  s.date_format = "D2 ";
  std::vector<std::string> lines = ParameterLines(s, Pad("", 12));
  ASSERT_EQ(lines.size(), 5u);
  // The line is still written, with ten blanks, the width of a D2 date such as " 1/05/1993".
  EXPECT_EQ(lines[3], "V=\"Start Date\" \"          \"");
}

TEST(ReportFiles, TwelveCharacterDefinitionNameMakesA14CharacterFirstLine) {
  ReportSettings s = ParallelSettings();
  s.repdef = "MONTHLY1.RPT";
  // A name of 12 characters leaves no trailing blank to drop, so "R=" and the name make 14
  // characters.
  EXPECT_EQ(LineBytes(ParameterLines(s, Pad("", 12))[0]), "R=MONTHLY1.RPT\r\n");
  EXPECT_EQ(ParameterLines(s, Pad("", 12))[0].size(), 14u);
}

TEST(ReportFiles, TheSerialExampleLineByLine) {
  // The order counts: the serial port is set up and LPT1 is redirected to it before RRUN starts,
  // and the closing MODE line follows the run.
  EXPECT_EQ(LineFileBytes(BatchLines(SerialSettings())),
            "ECHO OFF\r\n"
            "CLSBLUE\r\n"
            "MODE COM1:9600,N,8,1\r\n"
            "MODE LPT1:=COM1\r\n"
            "RRUN A=RWARF.ARF\r\n"
            "MODE LPT1:\r\n");
}

TEST(ReportFiles, BlankSerialFieldsLeaveBlanksInTheModeLines) {
  ReportSettings s = ParallelSettings();
  s.outputport = "SER";
  s.parport = "LPT2";
  std::vector<std::string> lines = BatchLines(s);
  // The port name loses its blanks before the colon, but baud rate, parity and data bits keep
  // their widths of 4, 1 and 1 between the commas. The blank stop bit ends the line and is
  // dropped.
  EXPECT_EQ(LineBytes(lines[2]), "MODE :    , , ,\r\n");
  EXPECT_EQ(LineBytes(lines[3]), "MODE LPT2:=\r\n");
  EXPECT_EQ(LineBytes(lines[5]), "MODE LPT2:\r\n");
  // Blank serial fields are no reason to refuse: an empty string means the report may be sent.
  EXPECT_EQ(ReasonNotToSend(s, Pad("", 12)), "");
}

TEST(ReportFiles, CommandAndBatchFileByOutputKind) {
  struct Case {
    std::string kind;
    bool batch;
    std::string command;
  };
  const std::vector<Case> cases = {
      {"PAR", false, "RRUN A=RWARF.ARF"},
      {"SER", true, "RWSER.BAT"},
      // Only "SER" needs the batch file: a definition saved without a port type runs the runtime.
      {"   ", false, "RRUN A=RWARF.ARF"},
      {"par", false, "RRUN A=RWARF.ARF"},
  };
  for (const Case& c : cases) {
    ReportSettings s = SerialSettings();
    s.outputport = c.kind;
    EXPECT_EQ(WritesBatchFile(s), c.batch) << c.kind;
    EXPECT_EQ(CommandLine(s), c.command) << c.kind;
  }
}

TEST(ReportFiles, SerialValuesOutsideTheirChoicesAreRefused) {
  struct Case {
    // A pointer to member lets one table change a different field in each case, through s.*c.field
    // below.
    std::string ReportSettings::*field;
    std::string value;
  };
  // Each case spoils one field of settings that are otherwise accepted, so the refusal can only
  // come from that value. Plausible values such as "COM3" are refused as well as shell characters,
  // and case counts: "com1" is not "COM1".
  const std::vector<Case> refused = {
      {&ReportSettings::serport, "COM3"},  {&ReportSettings::serport, "&DEL"},
      {&ReportSettings::baudrate, "96;0"}, {&ReportSettings::baudrate, "300 "},
      {&ReportSettings::databits, "9"},    {&ReportSettings::databits, "&"},
      {&ReportSettings::parity, "M"},      {&ReportSettings::parity, "|"},
      {&ReportSettings::stopbits, "3"},    {&ReportSettings::parport, "PRN "},
      {&ReportSettings::parport, "LPT1|"}, {&ReportSettings::serport, "com1"},
  };
  for (const Case& c : refused) {
    ReportSettings s = SerialSettings();
    s.*c.field = c.value;
    EXPECT_NE(ReasonNotToSend(s, Pad("", 12)), "") << c.value;
    // The same value does no harm when no batch file is written.
    s.outputport = "PAR";
    // Control characters are refused for a parallel report too, so such a value would not become
    // acceptable here. None of the values above has one.
    if (!HasControlCharacter(c.value)) {
      EXPECT_EQ(ReasonNotToSend(s, Pad("", 12)), "") << c.value;
    }
  }
  const std::vector<Case> allowed = {
      {&ReportSettings::serport, "COM2"},  {&ReportSettings::baudrate, "1200"},
      {&ReportSettings::baudrate, "    "}, {&ReportSettings::databits, "5"},
      {&ReportSettings::parity, "O"},      {&ReportSettings::stopbits, "2"},
      {&ReportSettings::parport, "LPT3"},
  };
  for (const Case& c : allowed) {
    ReportSettings s = SerialSettings();
    s.*c.field = c.value;
    EXPECT_EQ(ReasonNotToSend(s, Pad("", 12)), "") << c.value;
  }
}

TEST(ReportFiles, ControlCharactersNeverReachALineFile) {
  ReportSettings s = ParallelSettings();
  // The line end inside the name would otherwise make "O=S" a line of its own in the parameter
  // file, on top of the real output line.
  s.repdef = "A.RPT\r\nO=S ";
  EXPECT_NE(ReasonNotToSend(s, Pad("", 12)), "");
  s = ParallelSettings();
  s.parport = "LP\n1";
  EXPECT_NE(ReasonNotToSend(s, Pad("", 12)), "");
  s = ParallelSettings();
  // The destination is an argument of its own, not a field of the settings, and is checked as
  // well.
  EXPECT_NE(ReasonNotToSend(s, Pad("OUT\x1B.TXT", 12)), "");
  EXPECT_EQ(ReasonNotToSend(s, Pad("OUT.TXT", 12)), "");
}

}  // namespace
}  // namespace deckrun
