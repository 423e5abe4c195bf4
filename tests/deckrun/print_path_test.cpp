// Printing from the report table on the headless terminal: the Print Direction and Date Range
// dialogs, the stored range, the files handed to a stand-in runtime, and what is printed when.
#include <gtest/gtest.h>

#include "deckrun/definition_form.h"
#include "deckrun/dialog_layouts.h"
#include "deckrun/report_sender.h"
#include "deckrun/report_table.h"
#include "deckrun_screen_fixture.h"
#include "framework/center_text.h"
#include "framework/kit_settings.h"
#include "other_station_lock.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/floating_pointer.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;
using testing::Definition;
using testing::OtherStationLock;

class PrintPathTest : public DeckrunScreenTest {
 protected:
  // The highlighted row's name, as the table shows it.
  static std::string Highlighted() {
    for (int row = 7; row <= 19; ++row) {
      if (screen::Current().AttrAt(row, 21) == 0x1F) return Text(row, 21, 40);
    }
    return "";
  }

  // A stand-in command interpreter: records how it was called and the files it was given.
  void UseStandInInterpreter() {
    environment.Set("COMSPEC", folder.Script("bin/COMMAND",
                                             "echo \"interpreter: $*\" >> RRUN.LOG\n"
                                             "cat RWSER.BAT >> RRUN.LOG\n"
                                             "cat RWARF.ARF >> RRUN.LOG"));
  }

  // The runtime copies the definitions file as it stood while the report ran.
  void SnapshotDefinitionsDuringRun() {
    folder.Script("bin/RRUN",
                  "echo \"args: $*\" >> RRUN.LOG\n"
                  "cat RWARF.ARF >> RRUN.LOG\n"
                  "mkdir -p SNAP && cp RWSETUP.* SNAP/");
  }

  // Prints a serial report with that baud rate; a box must show notice, nothing may run and the
  // old batch file must stay as it was.
  void ExpectSerialRefused(const char* baud, const char* notice_text) {
    folder.Write("RWSER.BAT", "old\r\n");
    Add({.name = "Serial",
         .output = "SER",
         .serport = "COM1",
         .baud = baud,
         .databits = "8",
         .parity = "N",
         .stopbits = "1"});
    bool notice = false;
    Keys({key::Alt('P'), key::Enter});
    At([&] { notice = ScreenShows(notice_text); });
    Keys({key::Enter, key::Esc});
    ReportTable();
    EXPECT_TRUE(notice) << notice_text;
    EXPECT_FALSE(folder.Exists("RRUN.LOG"));
    EXPECT_EQ(folder.Read("RWSER.BAT"), "old\r\n");
  }

  Definition Ranged(const char* type) {
    return {.name = "Offering", .file = "OFFER.RPT", .range = "Y", .date_format = type};
  }
};

TEST_F(PrintPathTest, AltPWithoutRangePrintsToThePrinterPortAndKeepsTheHighlight) {
  Add({.name = "Attendance"});
  Add({.name = "Deposit", .parport = "LPT2"});
  Add({.name = "Pledges"});
  bool dialog = false;
  std::string after;
  Keys({key::Down, key::Alt('P')});
  At([&] { dialog = ScreenShows(" Print Direction ") && ScreenShows("Print to Device:"); });
  Keys({key::Enter});
  bool picture_back = false;
  At([&] {
    after = Highlighted();
    picture_back = Text(5, 36, 11) == "Report Menu" && screen::Current().CharAt(2, 1) == 0xB1 &&
                   Text(24, 32, 11) == "Deckrun 1.0" && Text(7, 21, 10) == "Attendance";
  });
  Keys({key::Esc});
  ReportTable();
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(picture_back);
  EXPECT_EQ(RuntimeLog(),
            "args: A=RWARF.ARF\n"
            "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT2\r\n");
  EXPECT_EQ(framework::Trimmed(after), "Deposit");
  EXPECT_FALSE(folder.Exists("RWSER.BAT"));
}

TEST_F(PrintPathTest, ThePrintWordOnTheMenuBarOpensTheDialogOnce) {
  Add({.name = "Deposit"});
  terminal.PushClick(1, 24);
  terminal.PushText("S");
  Keys({key::Enter, key::Esc});
  ReportTable();
  EXPECT_EQ(RuntimeLog(), "args: A=RWARF.ARF\nR=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
}

TEST_F(PrintPathTest, TheDestinationIsBlankAtEveryOpening) {
  Add({.name = "Deposit"});
  std::string second_opening = "?";
  Keys({key::Alt('P')});
  terminal.PushText("REPORT.TXT");
  Keys({key::Enter, key::Alt('P')});
  At([&] { second_opening = PRINT_DESTINATION; });
  Keys({key::Esc, key::Esc});
  ReportTable();
  EXPECT_EQ(second_opening, std::string(12, ' '));
  // The first print went to the file, the cancelled second one printed nothing.
  EXPECT_EQ(RuntimeLog(),
            "args: A=RWARF.ARF\nR=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=F-REPORT.TXT\r\n");
}

TEST_F(PrintPathTest, AnEmptyTablePrintsNothing) {
  Keys({key::Alt('P'), key::Esc});
  ReportTable();
  EXPECT_FALSE(folder.Exists("RRUN.LOG"));
  EXPECT_FALSE(folder.Exists("RWARF.ARF"));
}

TEST_F(PrintPathTest, EmptyDatesAreRefusedUntilBothAreFilled) {
  SnapshotDefinitionsDuringRun();
  Add(Ranged("D6"));
  std::string shown_start = "?", shown_end = "?";
  bool required_box = false;
  Keys({key::Alt('P'), key::Enter});
  At([&] {
    shown_start = screen::OpenForm::Top()->ScreenText(2);
    shown_end = screen::OpenForm::Top()->ScreenText(3);
  });
  Keys({key::Enter});  // an empty start date is refused
  At([&] { required_box = ScreenShows("This field is Required."); });
  Keys({key::Enter});
  NoteField();
  terminal.PushText("030594");
  Keys({key::Enter, key::CtrlEnter});  // the end date is still empty: Ok is refused
  Keys({key::Enter});
  NoteField();
  terminal.PushText("032094");
  Keys({key::Enter, key::Esc});
  ReportTable();
  EXPECT_EQ(shown_start, "  /  /  ");
  EXPECT_EQ(shown_end, "  /  /  ");
  EXPECT_TRUE(required_box);
  EXPECT_EQ(visited, (std::vector<int>{2, 3}));
  EXPECT_EQ(RuntimeLog(),
            "args: A=RWARF.ARF\n"
            "R=OFFER.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n"
            "V=\"Start Date\" \" 5/03/1994\"\r\nV=\"End Date\" \"20/03/1994\"\r\n");
  // The range was in the definitions file before the runtime started.
  RwSetupFile snapshot("SNAP/RWSETUP.DAT");
  ASSERT_TRUE(snapshot.Open(store::Access::kShared).ok());
  ASSERT_TRUE(snapshot.Get(1).ok());
  EXPECT_EQ(static_cast<int32_t>(snapshot.START_DATE), dates::DayNumber(3, 5, 1994));
  EXPECT_EQ(static_cast<int32_t>(snapshot.END_DATE), dates::DayNumber(3, 20, 1994));
}

TEST_F(PrintPathTest, TypedDatesAreReadAsAPersonMeansThem) {
  struct Case {
    std::string typed;
    int32_t day;
  };
  // The test clock stands at 22 December 2026.
  const std::vector<Case> cases = {
      {"1225", dates::DayNumber(12, 25, 2026)},  // month and day: the nearest such day
      {"0105", dates::DayNumber(1, 5, 2027)},    // nearest across the turn of the year
      {"010505", dates::DayNumber(1, 5, 2005)},  // two-digit years within the window
      {"070447", dates::DayNumber(7, 4, 1947)}, {"123146", dates::DayNumber(12, 31, 2046)},
  };
  for (const Case& c : cases) {
    folder.Write("RRUN.LOG", "");
    RemoveDefinitionsFile();
    ASSERT_TRUE(RWSETUP.Create().ok());
    ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
    Add(Ranged("D2"));
    Keys({key::Alt('P'), key::Enter});
    terminal.PushText(c.typed);
    Keys({key::Enter});
    terminal.PushText(c.typed);
    Keys({key::Enter, key::Esc});
    ReportTable();
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0][11], std::to_string(c.day)) << c.typed;
    EXPECT_EQ(Stored()[0][12], std::to_string(c.day)) << c.typed;
    std::string text = dates::FormatDate(c.day, 2);
    EXPECT_NE(RuntimeLog().find("V=\"Start Date\" \"" + text + "\""), std::string::npos)
        << c.typed << "\n"
        << RuntimeLog();
  }
}

TEST_F(PrintPathTest, TheStoredRangeIsOfferedAgainAndKeypadKeysMoveIt) {
  Definition d = Ranged("D1");
  d.start = dates::DayNumber(1, 1, 1993);
  d.end = dates::DayNumber(1, 31, 1993);
  Add(d);
  std::string shown_start;
  Keys({key::Alt('P'), key::Enter});
  At([&] { shown_start = screen::OpenForm::Top()->ScreenText(2); });
  // Keypad + twice, and the plain + once (a keyboard without a keypad); then - for the end.
  Keys({key::KeypadPlus, key::KeypadPlus, '+', key::Enter, key::KeypadMinus, '-', key::Enter});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(shown_start, " 1/01/93");
  EXPECT_NE(RuntimeLog().find("V=\"Start Date\" \" 1/04/93\"\r\nV=\"End Date\" \" 1/29/93\""),
            std::string::npos)
      << RuntimeLog();
}

TEST_F(PrintPathTest, TheWholeRangeOfDatesSurvivesTwoEnters) {
  Definition d = Ranged("D1");
  d.start = dates::kFirstValidDay;  // 1 January 1801
  d.end = dates::kLastValidDay;     // 31 December 2099
  Add(d);
  Keys({key::Alt('P'), key::Enter, key::Enter, key::Enter, key::Esc});
  ReportTable();
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][11], std::to_string(dates::kFirstValidDay));
  EXPECT_EQ(Stored()[0][12], std::to_string(dates::kLastValidDay));
  EXPECT_NE(RuntimeLog().find("V=\"Start Date\" \" 1/01/01\"\r\nV=\"End Date\" \"12/31/99\""),
            std::string::npos)
      << RuntimeLog();
}

TEST_F(PrintPathTest, TheDateRuleCountsOnAndARefusedDateSaysWhyAndStays) {
  Add(Ranged("D1"));
  size_t beeps = 0;
  std::string message, shown;
  int field = 0;
  Keys({key::Alt('P'), key::Enter});
  terminal.PushText("120026");  // day 0: no date
  Keys({key::Enter});
  At([&] {
    beeps = terminal.beeps().size();
    message = screen::OpenForm::Top()->ScreenText(6);
    shown = screen::OpenForm::Top()->ScreenText(2);
    field = screen::OpenForm::Top()->CurrentField();
  });
  terminal.PushText("022930");  // 1 March 2030: 2030 has no 29 February
  Keys({key::Enter});
  terminal.PushText("133126");  // 31 January 2027
  Keys({key::Enter});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(beeps, 1u);
  EXPECT_EQ(message, "    Type the date as mmddyy   ");
  EXPECT_EQ(shown, "  /  /  ") << "the refused digits are gone";
  EXPECT_EQ(field, 2) << "the cursor stays on the start date";
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0][11], std::to_string(dates::DayNumber(3, 1, 2030)));
  EXPECT_EQ(Stored()[0][12], std::to_string(dates::DayNumber(1, 31, 2027)));
}

// Once a digit is typed, - and / separate month, day and year as in the tape form; only before
// anything is typed does - move the stored date a day back. With and without a stored range.
TEST_F(PrintPathTest, AMinusAfterADigitSeparatesTheParts) {
  struct Case {
    std::string start, end;
    int32_t stored_start, stored_end;
  };
  const std::vector<Case> cases = {
      {"06-15-26", "06-30-26", dates::DayNumber(6, 15, 2026), dates::DayNumber(6, 30, 2026)},
      {"6-5-26", "6/30/26", dates::DayNumber(6, 5, 2026), dates::DayNumber(6, 30, 2026)},
      {"1-02", "12-03", dates::DayNumber(1, 2, 2027), dates::DayNumber(12, 3, 2026)},
  };
  for (int32_t stored : {0, dates::DayNumber(1, 1, 1993)}) {
    for (const Case& c : cases) {
      RemoveDefinitionsFile();
      ASSERT_TRUE(RWSETUP.Create().ok());
      ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
      Definition d = Ranged("D1");
      d.start = stored;
      d.end = stored;
      Add(d);
      Keys({key::Alt('P'), key::Enter});
      terminal.PushText(c.start);
      Keys({key::Enter});
      terminal.PushText(c.end);
      Keys({key::Enter, key::Esc});
      ReportTable();
      ASSERT_EQ(Stored().size(), 1u);
      EXPECT_EQ(Stored()[0][11], std::to_string(c.stored_start)) << c.start << " over " << stored;
      EXPECT_EQ(Stored()[0][12], std::to_string(c.stored_end)) << c.end << " over " << stored;
    }
  }
}

// Every date the dialog refuses says why on its message line, and the cursor stays there.
TEST_F(PrintPathTest, EveryRefusedDateSaysWhy) {
  struct Case {
    std::string typed, reason;
  };
  const std::vector<Case> cases = {
      {"26", "Type the date as mmddyy"},
      {"6", "Type the date as mmddyy"},
      {"120026", "Type the date as mmddyy"},
  };
  for (int32_t stored : {0, dates::DayNumber(1, 1, 1993)}) {
    for (int ending : {int{key::Enter}, int{key::CtrlEnter}, int{key::Down}})
      for (const Case& c : cases) {
        RemoveDefinitionsFile();
        ASSERT_TRUE(RWSETUP.Create().ok());
        ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
        Definition d = Ranged("D1");
        d.start = stored;
        d.end = stored;
        Add(d);
        std::string message;
        int field = 0;
        size_t beeps = terminal.beeps().size();
        Keys({key::Alt('P'), key::Enter});
        terminal.PushText(c.typed);
        Keys({ending});
        At([&] {
          beeps = terminal.beeps().size() - beeps;
          message = screen::OpenForm::Top()->ScreenText(6);
          field = screen::OpenForm::Top()->CurrentField();
        });
        // The end date the same way, after a start date that is taken.
        std::string end_message;
        int end_field = 0;
        terminal.PushText("010593");
        Keys({key::Enter});
        terminal.PushText(c.typed);
        Keys({ending});
        At([&] {
          end_message = screen::OpenForm::Top()->ScreenText(6);
          end_field = screen::OpenForm::Top()->CurrentField();
        });
        Keys({key::Esc, key::Esc});
        ReportTable();
        EXPECT_EQ(message, framework::CenteredText(c.reason, 30))
            << c.typed << " over " << stored << " ended by " << ending;
        EXPECT_EQ(field, 2) << c.typed;
        EXPECT_EQ(beeps, 1u) << c.typed;
        EXPECT_EQ(end_message, framework::CenteredText(c.reason, 30))
            << c.typed << " at the end, ended by " << ending;
        EXPECT_EQ(end_field, 3) << c.typed;
        ASSERT_EQ(Stored().size(), 1u);
        EXPECT_EQ(Stored()[0][11], std::to_string(stored)) << "nothing stored for " << c.typed;
      }
  }
}

TEST_F(PrintPathTest, CancellingTheDateRangeStoresNothingAndPrintsNothing) {
  Definition d = Ranged("D1");
  d.start = dates::DayNumber(1, 1, 1993);
  d.end = dates::DayNumber(1, 31, 1993);
  Add(d);
  Keys({key::Alt('P'), key::Enter});
  terminal.PushText("060106");
  Keys({key::Enter});
  terminal.PushText("063006");
  Keys({key::Esc});
  // The table's buffer holds the stored range again: a second print starts from it.
  Keys({key::Alt('P'), key::Enter, key::Enter, key::Enter});
  Keys({key::Esc});
  ReportTable();
  EXPECT_EQ(Stored()[0][11], std::to_string(dates::DayNumber(1, 1, 1993)));
  EXPECT_EQ(Stored()[0][12], std::to_string(dates::DayNumber(1, 31, 1993)));
  // Only the second print ran, with the stored range.
  EXPECT_EQ(RuntimeLog(),
            "args: A=RWARF.ARF\nR=OFFER.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n"
            "V=\"Start Date\" \" 1/01/93\"\r\nV=\"End Date\" \" 1/31/93\"\r\n");
}

TEST_F(PrintPathTest, ASerialReportRunsTheBatchFileThroughTheInterpreter) {
  UseStandInInterpreter();
  Add({.name = "Serial",
       .output = "SER",
       .serport = "COM1",
       .baud = "9600",
       .databits = "8",
       .parity = "N",
       .stopbits = "1"});
  Keys({key::Alt('P'), key::Enter, key::Esc});
  ReportTable();
  EXPECT_EQ(RuntimeLog(),
            "interpreter: /C RWSER.BAT\n"
            "ECHO OFF\r\nCLSBLUE\r\nMODE COM1:9600,N,8,1\r\nMODE LPT1:=COM1\r\n"
            "RRUN A=RWARF.ARF\r\nMODE LPT1:\r\n"
            "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
}

TEST_F(PrintPathTest, AnUnsafeSerialValueShowsWhyAndRunsNothing) {
  ExpectSerialRefused("9&ex", "Baud Rate is not one of its");
}

// Without COMSPEC nothing could run the DOS batch file: a box says so and nothing is written or
// run.
TEST_F(PrintPathTest, ASerialReportWithoutAnInterpreterShowsWhyAndRunsNothing) {
  ExpectSerialRefused("9600", "needs a DOS command");
}

// A blank COMSPEC is no COMSPEC, for printer ports as for serial reports: the runtime starts
// itself, and a serial report says it needs an interpreter.
TEST_F(PrintPathTest, ABlankComspecCountsAsUnsetEverywhere) {
  environment.Set("COMSPEC", "   ");
  Add({.name = "Deposit"});
  Keys({key::Alt('P'), key::Enter, key::Esc});
  ReportTable();
  EXPECT_EQ(RuntimeLog().rfind("args: A=RWARF.ARF\n", 0), 0u) << RuntimeLog();
  std::filesystem::remove(folder.File("RRUN.LOG"));
  RemoveDefinitionsFile();
  ASSERT_TRUE(RWSETUP.Create().ok());
  ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
  ExpectSerialRefused("9600", "needs a DOS command");
}

// Another station changes the definition while the range is being typed: the message says so,
// the range the user typed stays in the fields, and the second Ok stores it with the other
// station's definition and prints it.
TEST_F(PrintPathTest, ARangeChangedByAnotherStationKeepsTheTypedRangeUntilTheSecondOk) {
  struct Case {
    const char* name;
    std::string typed_start, typed_end;  // "" takes the range shown
    std::string shown_start, shown_end;  // in the fields after the message
    std::string printed;
  };
  const Case cases[] = {
      {"range shown taken", "", "", " 1/01/93", " 1/31/93",
       "V=\"Start Date\" \" 1/01/93\"\r\nV=\"End Date\" \" 1/31/93\"\r\n"},
      {"range typed", "030193", "033193", " 3/01/93", " 3/31/93",
       "V=\"Start Date\" \" 3/01/93\"\r\nV=\"End Date\" \" 3/31/93\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDefinitionsFile();
    ASSERT_TRUE(RWSETUP.Create().ok());
    ASSERT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
    std::filesystem::remove(folder.File("RRUN.LOG"));
    Definition d = Ranged("D1");
    d.start = dates::DayNumber(1, 1, 1993);
    d.end = dates::DayNumber(1, 31, 1993);
    Add(d);
    std::string message, shown_message, start_field, end_field;
    Keys({key::Alt('P'), key::Enter});
    At([&] {
      RwSetupFile other;
      ASSERT_TRUE(other.Open(store::Access::kShared).ok());
      ASSERT_TRUE(other.Get(1).ok());
      other.REPDEF = "OTHER.RPT";
      other.START_DATE = dates::DayNumber(2, 1, 1993);
      other.END_DATE = dates::DayNumber(2, 28, 1993);
      ASSERT_TRUE(other.Put().ok());
    });
    terminal.PushText(c.typed_start);
    Keys({key::Enter});
    terminal.PushText(c.typed_end);
    Keys({key::Enter});
    At([&] {
      message = framework::MESSAGE_LINE;
      screen::OpenForm* form = screen::OpenForm::Top();
      shown_message = form->ScreenText(6);  // the dialog's message line
      start_field = form->ScreenText(date_field::kStart);
      end_field = form->ScreenText(date_field::kEnd);
    });
    Keys({key::Enter, key::Enter, key::Esc});
    ReportTable();
    EXPECT_NE(message.find("Changed By Another Station"), std::string::npos) << message;
    EXPECT_EQ(shown_message, "  Changed By Another Station  ") << "centred on the message line";
    EXPECT_EQ(start_field, c.shown_start);
    EXPECT_EQ(end_field, c.shown_end);
    EXPECT_EQ(RuntimeLog(),
              "args: A=RWARF.ARF\nR=OTHER.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n" + c.printed);
  }
}

TEST_F(PrintPathTest, F1InTheFormAndTheDialogsShowsTheReportMenuHelp) {
  std::filesystem::copy_file(DECKRUN_HELP_SOURCE, folder.File("DECKRUNG.HLP"));
  Add(Ranged("D1"));
  std::vector<bool> shown;
  auto note_help = [&] { At([&] { shown.push_back(ScreenShows("Deckrun: the report menu")); }); };
  Keys({key::Enter, key::F(1)});  // the definition form
  note_help();
  Keys({key::Esc, key::Esc, key::Alt('P'), key::F(1)});  // the Print Direction dialog
  note_help();
  Keys({key::Esc, key::Enter, key::F(1)});  // the Date Range dialog
  note_help();
  Keys({key::Esc, key::Esc, key::Esc, key::Esc});
  ReportTable();
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(folder.Exists("RRUN.LOG"));
}

TEST_F(PrintPathTest, AfterTheRunTheMouseIsSetUpAsAtStartWithTheMarkerFilesAsTheyAreNow) {
  struct Case {
    const char* name;
    const char* marker_at_start;  // or nullptr
    const char* during_run;       // what the runtime does to the marker files
    bool cursor_kit, cursor_arrow;
    bool floating;
  };
  const std::vector<Case> cases = {
      {"nothing changes", nullptr, "true", true, true, true},
      {"NOAKA made", nullptr, "touch NOAKA", false, true, false},
      {"NOAKAM made", nullptr, "touch NOAKAM", true, false, true},
      {"NOAKA removed", "NOAKA", "rm NOAKA", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* marker : {"NOAKA", "NOAKAM", "RRUN.LOG"}) std::filesystem::remove(marker);
    if (c.marker_at_start) folder.Write(c.marker_at_start, "");
    framework::SetUpMouse();  // as the program start left it
    ASSERT_EQ(kits::FloatingPointerOn(), c.marker_at_start == nullptr);
    folder.Script("bin/RRUN", std::string("echo ran > RRUN.LOG\n") + c.during_run);
    Add({.name = c.name});
    Keys({key::Alt('P'), key::Enter, key::Esc});
    ReportTable();
    EXPECT_TRUE(folder.Exists("RRUN.LOG"));
    EXPECT_EQ(framework::CURSOR_KIT, c.cursor_kit);
    EXPECT_EQ(framework::CURSOR_ARROW, c.cursor_arrow);
    EXPECT_EQ(kits::FloatingPointerOn(), c.floating);
    if (c.floating) {
      EXPECT_EQ(framework::MOUSE_KIT_EXCHANGE.requests.floating_arrow, c.cursor_arrow);
      EXPECT_EQ(framework::RADIO_ON_MARK, framework::kFloatingRadioOn);
      EXPECT_EQ(framework::CHECK_OFF_MARK, framework::kFloatingCheckOff);
    } else {
      EXPECT_EQ(framework::RADIO_ON_MARK, "(\x07)");
      EXPECT_EQ(framework::CHECK_OFF_MARK, "[ ]");
    }
    ASSERT_TRUE(RWSETUP.SetKeyStart(RwSetupFile::BY_DESC).ok());
    ASSERT_TRUE(RWSETUP.Next().ok());
    ASSERT_TRUE(RWSETUP.Delete().ok());
    kits::SwitchFloatingPointerOff();
  }
}

TEST_F(PrintPathTest, AfterF1EachScreenGoesOnAtTheFieldItWasOn) {
  std::filesystem::copy_file(DECKRUN_HELP_SOURCE, folder.File("DECKRUNG.HLP"));
  Definition d = Ranged("D1");
  d.start = dates::DayNumber(1, 1, 1993);
  d.end = dates::DayNumber(1, 31, 1993);
  Add(d);
  struct Case {
    const char* screen;
    std::vector<int> to_field;  // from the table to the field F1 is pressed on
    int field;
    std::vector<int> out;  // from there back to the table
  };
  const std::vector<Case> cases = {
      // A filled definition file is passed over: the report name goes on to the port name.
      {"definition form", {key::Enter, key::Enter}, definition_field::kPortName, {key::Esc}},
      {"print direction", {key::Alt('P')}, print_field::kDestination, {key::Esc}},
      {"date range", {key::Alt('P'), key::Enter, key::Enter}, date_field::kEnd, {key::Esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    visited.clear();
    bool help = false;
    Keys(c.to_field);
    NoteField();
    Keys({key::F(1)});
    At([&] { help = ScreenShows("Deckrun: the report menu"); });
    Keys({key::Esc});  // closes the help window
    NoteField();
    Keys(c.out);
    Keys({key::Esc});
    ReportTable();
    EXPECT_TRUE(terminal.ScriptEmpty());
    EXPECT_TRUE(help);
    EXPECT_EQ(visited, (std::vector<int>{c.field, c.field}));
  }
  EXPECT_FALSE(folder.Exists("RRUN.LOG"));
}

TEST_F(PrintPathTest, WhileAnotherStationPrintsTheSendingWindowStaysUpAndTheRunWaits) {
  Add({.name = "Deposit"});
  OtherStationLock other(folder.File("RWARF.ARF"));
  ASSERT_TRUE(other.locked());
  bool sending = false, blinking = false, ran_early = true, told_why = false;
  Keys({key::Alt('P'), key::Enter});
  At([&] {
    sending = ScreenShows("Sending ") && ScreenShows("Please Wait");
    told_why = ScreenShows("Another station is printing a report.") &&
               ScreenShows("This one is sent when it is done.") &&
               ScreenShows("Press Esc to stop waiting.");
    for (int row = 1; row <= screen::kRows; ++row) {
      std::size_t at = screen::Current().RowText(row).find("Please Wait");
      if (at != std::string::npos) {
        blinking = screen::Current().AttrAt(row, static_cast<int>(at) + 1) == 0x9E;
      }
    }
    ran_early = folder.Exists("RRUN.LOG");
    other.Release();
  });
  terminal.PushWait(50);  // no key while the station waits, so it goes on once the lock is free
  Keys({key::Esc});
  ReportTable();
  EXPECT_TRUE(sending);
  EXPECT_TRUE(blinking);
  EXPECT_TRUE(told_why);
  EXPECT_FALSE(ran_early);
  EXPECT_EQ(RuntimeLog(), "args: A=RWARF.ARF\nR=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
  EXPECT_FALSE(ScreenShows("Sending "));
  EXPECT_FALSE(ScreenShows("Please Wait"));
  EXPECT_FALSE(ScreenShows("Another station"));
  EXPECT_FALSE(environment.SleptMs().empty());
}

TEST_F(PrintPathTest, EscStopsWaitingForAnotherStationAndPrintsNothing) {
  Add({.name = "Deposit"});
  folder.Write("RWARF.ARF", "the other station's\r\n");
  OtherStationLock other(folder.File("RWARF.ARF"));
  bool notice = false;
  Keys({key::Alt('P'), key::Enter, key::Esc});
  At([&] { notice = ScreenShows("Another station is still printing"); });
  Keys({key::Enter, key::Esc});
  ReportTable();
  EXPECT_TRUE(notice);
  EXPECT_FALSE(folder.Exists("RRUN.LOG"));
  EXPECT_EQ(folder.Read("RWARF.ARF"), "the other station's\r\n");
}

// The runtime missing from the search path, or failing: a box names the command and the reason
// over the Sending window, and the table goes on as before.
TEST_F(PrintPathTest, ARuntimeThatIsMissingOrFailsIsReported) {
  Add({.name = "Deposit"});
  struct Case {
    const char* runtime;  // nullptr: no RRUN anywhere
    const char* title;
    const char* first_line;
    const char* reason;
  };
  const Case cases[] = {
      {nullptr, "Command Not Run", "\"RRUN A=RWARF.ARF\" could not be run:", "RRUN was not found."},
      {"exit 3", "Command Failed", "\"RRUN A=RWARF.ARF\" failed:", "It ended with exit status 3."},
      // A runtime that ran and ended with 127 or 126 failed by its own status: it did run.
      {"exit 127", "Command Failed",
       "\"RRUN A=RWARF.ARF\" failed:", "It ended with exit status 127."},
      {"exit 126", "Command Failed",
       "\"RRUN A=RWARF.ARF\" failed:", "It ended with exit status 126."},
      {"not executable", "Command Not Run",
       "\"RRUN A=RWARF.ARF\" could not be run:", "RRUN is not executable."},
  };
  environment.Set("PATH", folder.File("bin") + ":/usr/bin:/bin");
  for (const Case& c : cases) {
    std::filesystem::remove(folder.File("bin/RRUN"));
    if (c.runtime) {
      folder.Script("bin/RRUN", std::string(c.runtime) == "not executable" ? "exit 0" : c.runtime);
      if (std::string(c.runtime) == "not executable") {
        std::filesystem::permissions(
            folder.File("bin/RRUN"),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      }
    }
    bool box = false, sending_beneath = false, table_after = false;
    Keys({key::Alt('P'), key::Enter});
    At([&] {
      box = ScreenShows(c.title) && ScreenShows(c.first_line) && ScreenShows(c.reason);
      sending_beneath = ScreenShows("Sending ");
    });
    Keys({key::Enter});
    At([&] { table_after = ScreenShows("Report Menu") && !ScreenShows(c.title); });
    Keys({key::Esc});
    ReportTable();
    EXPECT_TRUE(box) << c.reason;
    EXPECT_TRUE(sending_beneath) << c.reason;
    EXPECT_TRUE(table_after) << c.reason;
  }
}

// Another station deletes the highlighted report and adds another, which takes the freed slot:
// Print must not run a report the table never showed. The table shows the file as it is, and
// the next Print runs the report then highlighted.
TEST_F(PrintPathTest, AReportWhoseSlotAnotherStationReusedIsNotPrinted) {
  Add({.name = "Attendance", .file = "ATTEND.RPT"});
  Add({.name = "Deposit"});
  bool dialog = true, old_row_gone = false;
  std::string highlighted;
  At([&] {
    RwSetupFile other;
    ASSERT_TRUE(other.Open(store::Access::kShared).ok());
    ASSERT_TRUE(other.Get(1).ok());
    ASSERT_TRUE(other.Delete().ok());
    other.ClearRecord();
    other.REPDESC = "Zakat";
    other.REPDEF = "ZAKAT.RPT";
    other.PARPORT = "LPT1";
    other.OUTPUTPORT = "PAR";
    other.ASKS_DATE_RANGE = "N";
    ASSERT_TRUE(other.Add().ok());
    ASSERT_EQ(other.CurrentPosition(), 1) << "the new report takes the freed slot";
  });
  Keys({key::Alt('P')});
  At([&] {
    dialog = ScreenShows(" Print Direction ");
    old_row_gone = !ScreenShows("Attendance");
    highlighted = framework::Trimmed(Highlighted());
  });
  // Print again: the report the table now shows is run.
  Keys({key::Alt('P'), key::Enter, key::Esc});
  ReportTable();
  EXPECT_FALSE(dialog) << "the report on the row is gone: nothing to print";
  EXPECT_TRUE(old_row_gone) << "the table shows the file as it is";
  const std::string file = highlighted == "Zakat" ? "ZAKAT.RPT" : "DEPOSIT.RPT";
  EXPECT_EQ(RuntimeLog(), "args: A=RWARF.ARF\nR=" + file + "\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
}

// A definition saved with Ok right after its name has no port type: it prints like "PAR", with
// no batch file and no interpreter needed.
TEST_F(PrintPathTest, ADefinitionWithoutAPortTypePrintsWithoutAnInterpreter) {
  Add({.name = "Quick", .output = ""});
  Keys({key::Alt('P'), key::Enter, key::Esc});
  ReportTable();
  EXPECT_EQ(RuntimeLog(), "args: A=RWARF.ARF\nR=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
  EXPECT_FALSE(folder.Exists("RWSER.BAT"));
}

}  // namespace
}  // namespace deckrun
