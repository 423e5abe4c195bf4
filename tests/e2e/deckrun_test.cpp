// Deckrun in a real terminal: report definitions added, copied, changed and deleted, and reports
// sent to a stand-in report runtime "RRUN" that records how it was called and what it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kReportHeader =
    "REPDEF,REPDESC,GIVERNAME,PARPORT,OUTPUTPORT,SERPORT,BAUDRATE,DATABITS,PARITY,STOPBITS,"
    "DRANGEYORN,START_DATE,END_DATE,DATETYPE\n";

class E2eDeckrun : public EndToEnd {
 protected:
  void SetUp() override {
    if (!ProgramBuilt("deckrung")) GTEST_SKIP() << "deckrung is not built";
  }

  // Lets Deckrun create its empty file, then adds definitions (CSV rows after the header).
  void SeedReports(const std::vector<std::string>& rows) {
    auto session = StartDeckrun();
    ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
    session->Key("Escape");
    ASSERT_TRUE(session->WaitForProgramEnd()) << session->Describe();
    std::string csv = kReportHeader;
    for (const std::string& row : rows) csv += row + "\n";
    Import("RWSETUP.DAT", csv);
  }

  // A stand-in that notes its arguments, its folder and copies of the two line files.
  void AddRecordingStandIn(const std::string& name) {
    std::string notes = scratch() + "/" + name + "-call";
    AddStandIn(name, "notes='" + notes +
                         "'\nmkdir -p \"$notes\"\n"
                         "printf '%s\\n' \"$@\" > \"$notes/arguments\"\n"
                         "pwd > \"$notes/folder\"\n"
                         "[ -f RWARF.ARF ] && cp RWARF.ARF \"$notes/\"\n"
                         "[ -f RWSER.BAT ] && cp RWSER.BAT \"$notes/\"\n"
                         "echo done > \"$notes/done\"\n");
  }
  std::string CallNote(const std::string& name, const std::string& file) const {
    return ReadFile(scratch() + "/" + name + "-call/" + file);
  }
  bool WaitForCall(const std::string& name) const {
    return TmuxTerminal::WaitUntil([&] { return !CallNote(name, "done").empty(); });
  }
};

TEST_F(E2eDeckrun, AddCopyChangeAndDeleteDefinitions) {
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Report will be Added")) << session->Describe();
  session->Type("Monthly Giving");
  session->Key("Enter");
  session->Type("GIVING.RPT");
  session->Key("Enter");
  session->Type("L");  // LPT1
  session->Key("Enter");
  session->Type("P");  // PAR: the serial fields are passed over
  session->Key("Enter");
  session->Type("N");  // no date range: the form is complete
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Report will be Added")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  EXPECT_EQ(ExportRows("RWSETUP.DAT"),
            std::vector<std::string>{"GIVING.RPT,Monthly Giving,,LPT1,PAR,,,,,,N,0,0,"});

  // Keypad * starts a new definition from the highlighted one.
  session->Key("KP*");
  ASSERT_TRUE(session->WaitFor("Report will be Added")) << session->Describe();
  session->Type("Weekly Giving");
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Report will be Added")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Weekly Giving")) << session->Describe();
  EXPECT_EQ(ExportRows("RWSETUP.DAT", "BY_DESC"),
            (std::vector<std::string>{"GIVING.RPT,Monthly Giving,,LPT1,PAR,,,,,,N,0,0,",
                                      "GIVING.RPT,Weekly Giving,,LPT1,PAR,,,,,,N,0,0,"}));

  // Change the highlighted (copied) one: the definition file field is passed over.
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Report will be Changed")) << session->Describe();
  session->Type("Weekly Offering");
  session->Key("Enter");
  session->Key("End");  // LPT3
  session->Key(kCtrlEnter);
  ASSERT_TRUE(session->WaitForGone("Report will be Changed")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Weekly Offering")) << session->Describe();
  EXPECT_EQ(ExportRows("RWSETUP.DAT", "BY_DESC"),
            (std::vector<std::string>{"GIVING.RPT,Monthly Giving,,LPT1,PAR,,,,,,N,0,0,",
                                      "GIVING.RPT,Weekly Offering,,LPT3,PAR,,,,,,N,0,0,"}));

  // Delete asks first.
  session->Key("DC");
  ASSERT_TRUE(session->WaitFor("Press Enter to Delete Report")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitForGone("Weekly Offering")) << session->Describe();
  EXPECT_EQ(ExportRows("RWSETUP.DAT"),
            std::vector<std::string>{"GIVING.RPT,Monthly Giving,,LPT1,PAR,,,,,,N,0,0,"});
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

struct Direction {
  const char* name;
  const char* typed;  // what goes into "Print to Device:"
  const char* output_line;
  bool by_menu_word;  // a click on "Print" instead of Alt-P
};

void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class E2eDeckrunPrint : public E2eDeckrun, public ::testing::WithParamInterface<Direction> {};

TEST_P(E2eDeckrunPrint, WritesTheParameterFileAndRunsTheRuntime) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  AddRecordingStandIn("RRUN");
  WriteFile(WorkFile("RWSER.BAT"), "left from before\r\n");
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  if (GetParam().by_menu_word) {
    session->Click(1, 24);  // "Print"
  } else {
    session->Key("M-p");
  }
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Type(GetParam().typed);
  session->Key("Enter");
  ASSERT_TRUE(WaitForCall("RRUN")) << session->Describe();
  EXPECT_EQ(CallNote("RRUN", "arguments"), "A=RWARF.ARF\n");
  EXPECT_EQ(CallNote("RRUN", "folder"), work() + "\n");
  EXPECT_EQ(CallNote("RRUN", "RWARF.ARF"),
            "R=GIVING.RPT\r\nD=DBS00001.DEF\r\n" + std::string(GetParam().output_line) + "\r\n");
  // A parallel-port report leaves an earlier batch file alone.
  EXPECT_EQ(ReadFile(WorkFile("RWSER.BAT")), "left from before\r\n");
  // Back on the report table, same report highlighted, files open again.
  ASSERT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eDeckrunPrint,
                         ::testing::Values(Direction{"Printer", "", "O=P-LPT2", false},
                                           Direction{"Screen", "S", "O=S", false},
                                           Direction{"File", "REPORT.TXT", "O=F-REPORT.TXT", true}),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                           return info.param.name;
                         });

TEST_F(E2eDeckrun, DateRangeIsStoredAndHandedToTheRuntime) {
  SeedReports({"DEPOSIT.RPT,Deposits,,LPT1,PAR,,,,,,Y,0,0,D1"});
  AddRecordingStandIn("RRUN");
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Deposits")) << session->Describe();
  session->Key("M-p");
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Date Range")) << session->Describe();
  session->Type("010193");
  session->Key("Enter");
  session->Type("013193");
  session->Key("Enter");
  ASSERT_TRUE(WaitForCall("RRUN")) << session->Describe();
  EXPECT_EQ(CallNote("RRUN", "RWARF.ARF"),
            "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n"
            "V=\"Start Date\" \" 1/01/93\"\r\nV=\"End Date\" \" 1/31/93\"\r\n");
  EXPECT_EQ(ExportRows("RWSETUP.DAT"),
            std::vector<std::string>{"DEPOSIT.RPT,Deposits,,LPT1,PAR,,,,,,Y," +
                                     std::to_string(DayNumber(1993, 1, 1)) + "," +
                                     std::to_string(DayNumber(1993, 1, 31)) + ",D1"});
}

TEST_F(E2eDeckrun, CancelledDateRangeRunsNothingAndStoresNothing) {
  SeedReports({"DEPOSIT.RPT,Deposits,,LPT1,PAR,,,,,,Y,0,0,D1"});
  AddRecordingStandIn("RRUN");
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Deposits")) << session->Describe();
  session->Key("M-p");
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Date Range")) << session->Describe();
  session->Type("010193");
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Date Range")) << session->Describe();
  ASSERT_TRUE(session->WaitForGone("Print Direction")) << session->Describe();
  EXPECT_FALSE(Exists("RWARF.ARF"));
  EXPECT_TRUE(CallNote("RRUN", "done").empty());
  EXPECT_EQ(ExportRows("RWSETUP.DAT"),
            std::vector<std::string>{"DEPOSIT.RPT,Deposits,,LPT1,PAR,,,,,,Y,0,0,D1"});
}

TEST_F(E2eDeckrun, SerialReportRunsItsBatchFileThroughTheCommandInterpreter) {
  SeedReports({"LABELS.RPT,Mailing Labels,,LPT1,SER,COM1,9600,8,N,1,N,0,0,"});
  AddRecordingStandIn("interpreter");
  StartOptions options;
  options.environment["COMSPEC"] = "interpreter";
  auto session = StartDeckrun(options);
  ASSERT_TRUE(session->WaitFor("Mailing Labels")) << session->Describe();
  session->Key("M-p");
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(WaitForCall("interpreter")) << session->Describe();
  EXPECT_EQ(CallNote("interpreter", "arguments"), "/C\nRWSER.BAT\n");
  EXPECT_EQ(CallNote("interpreter", "RWSER.BAT"),
            "ECHO OFF\r\nCLSBLUE\r\nMODE COM1:9600,N,8,1\r\nMODE LPT1:=COM1\r\n"
            "RRUN A=RWARF.ARF\r\nMODE LPT1:\r\n");
  EXPECT_EQ(CallNote("interpreter", "RWARF.ARF"), "R=LABELS.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
  ASSERT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
}

TEST_F(E2eDeckrun, F1ShowsTheReportMenuTopicOnTheTableAndInTheForm) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  const std::string title = "Deckrun: the report menu";
  session->Key("F1");
  ASSERT_TRUE(session->WaitFor(title)) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone(title)) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Report will be Changed")) << session->Describe();
  session->Key("F1");
  ASSERT_TRUE(session->WaitFor(title)) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone(title)) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Report will be Changed")) << session->Describe();
}

TEST_F(E2eDeckrun, TwoStationsSendingAtOnceTakeTurnsWithTheFixedFiles) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  // The runtime keeps the first station's run going until the test lets it finish.
  std::string calls = scratch() + "/rrun-calls";
  std::string release = scratch() + "/release";
  AddStandIn("RRUN", "cat RWARF.ARF >> '" + calls + "'\necho ---- >> '" + calls +
                         "'\nn=0\nwhile [ ! -f '" + release +
                         "' ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n");
  auto first = StartDeckrun();
  auto second = StartDeckrun();
  ASSERT_TRUE(first->WaitFor("Monthly Giving")) << first->Describe();
  ASSERT_TRUE(second->WaitFor("Monthly Giving")) << second->Describe();

  first->Key("M-p");
  ASSERT_TRUE(first->WaitFor("Print Direction")) << first->Describe();
  first->Type("S");
  first->Key("Enter");
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return !ReadFile(calls).empty(); }));

  second->Key("M-p");
  ASSERT_TRUE(second->WaitFor("Print Direction")) << second->Describe();
  second->Type("REPORT.TXT");
  second->Key("Enter");
  // The second station has found the first one's run going and waits its turn, leaving the
  // parameter file alone.
  ASSERT_TRUE(second->WaitFor("Another station is printing a report.")) << second->Describe();
  EXPECT_TRUE(second->WaitFor("Please Wait")) << second->Describe();
  EXPECT_EQ(ReadFile(WorkFile("RWARF.ARF")), "R=GIVING.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");

  WriteFile(release, "");
  const std::string both =
      "R=GIVING.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n----\n"
      "R=GIVING.RPT\r\nD=DBS00001.DEF\r\nO=F-REPORT.TXT\r\n----\n";
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadFile(calls) == both; })) << ReadFile(calls);
  EXPECT_TRUE(first->WaitForGone("Please Wait")) << first->Describe();
  EXPECT_TRUE(second->WaitForGone("Please Wait")) << second->Describe();
}

// The report table over 30 definitions: rows 7 to 19, the scroll bar in column 64.
class E2eDeckrunScrollBar : public E2eDeckrun {
 protected:
  void SetUp() override {
    E2eDeckrun::SetUp();
    if (IsSkipped()) return;
    std::vector<std::string> rows;
    for (int n = 1; n <= 30; ++n) {
      std::string number = (n < 10 ? "0" : "") + std::to_string(n);
      rows.push_back("R" + number + ".RPT,Report " + number + ",,LPT1,PAR,,,,,,N,0,0,");
    }
    SeedReports(rows);
    session_ = StartDeckrun();
    ASSERT_TRUE(session_->WaitFor("Report 01")) << session_->Describe();
    ASSERT_TRUE(session_->Locate("\u2588", thumb_row_, thumb_column_, 4)) << session_->Describe();
  }

  // The highlighted report: its row is drawn in the bar's colours.
  std::string Highlighted() const {
    for (int row = 7; row <= 19; ++row) {
      if (session_->StyleAt(row, 21).background != session_->StyleAt(row, 17).background) {
        return session_->TextAt(row, 21, 9);
      }
    }
    return "";
  }

  // The row the scroll bar's thumb is drawn on, 0 when it is not to be seen.
  int ThumbRow() const {
    int row = 0, column = 0;
    for (int from = 4; session_->Locate("\u2588", row, column, from); from = row + 1) {
      if (column == thumb_column_) return row;
    }
    return 0;
  }

  void ClickDownArrow() const {
    int row = 0, column = 0;
    ASSERT_TRUE(session_->Locate("\u25bc", row, column, 4)) << session_->Describe();
    session_->Click(row, column);
  }

  // Drags the thumb six rows down: the middle of the list shows and the thumb stays there.
  void ExpectDragToTheMiddle() const {
    session_->Drag(thumb_row_, thumb_row_ + 6, thumb_column_);
    ASSERT_TRUE(session_->WaitForGone("Report 01")) << session_->Describe();
    session_->MoveMouse(25, 1);  // the pointer off the bar, to see the thumb
    std::string first = session_->TextAt(7, 21, 9);
    ASSERT_EQ(first.rfind("Report ", 0), 0u) << session_->Describe();
    EXPECT_GE(std::atoi(first.substr(7).c_str()), 10) << session_->Describe();
    // The thumb shows again once the pointer has left it.
    int row = 0;
    ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return (row = ThumbRow()) != 0; }))
        << session_->Describe();
    EXPECT_GT(row, thumb_row_) << session_->Describe();
  }

  std::unique_ptr<TmuxTerminal> session_;
  int thumb_row_ = 0, thumb_column_ = 0;
};

TEST_F(E2eDeckrunScrollBar, DraggingTheThumbShowsTheMiddleOfTheList) { ExpectDragToTheMiddle(); }

TEST_F(E2eDeckrunScrollBar, TheDownArrowMovesOneReportOn) {
  ASSERT_EQ(Highlighted(), "Report 01") << session_->ScreenWithEscapes();
  ClickDownArrow();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return Highlighted() == "Report 02"; }))
      << session_->ScreenWithEscapes();
}

// One step of 30 moves the thumb a row: the drag then starts where the thumb stood before.
TEST_F(E2eDeckrunScrollBar, TheThumbStillDragsAfterAnArrowClick) {
  ClickDownArrow();
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return Highlighted() == "Report 02"; }));
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return ThumbRow() == thumb_row_ + 1; }))
      << session_->Describe();
  ExpectDragToTheMiddle();
}

// While the runtime runs, the volunteer still sees Deckrun's "Sending " window and the " Loading "
// box (nothing says Deckrun quit), and the runtime has the terminal in a shell's modes. The
// stand-in waits until the test lets it finish, so nothing here depends on how long it runs.
TEST_F(E2eDeckrun, WhileTheRuntimeRunsTheSendingWindowStaysOnScreen) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  const std::string notes = scratch() + "/runtime";
  const std::string release = scratch() + "/release";
  AddStandIn("RRUN", "stty -g > '" + notes + "-modes'\necho running > '" + notes +
                         "'\nn=0\nwhile [ ! -f '" + release +
                         "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n");
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  session->Key("M-p");
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return !ReadFile(notes).empty(); }))
      << session->Describe();
  // The runtime is still running (it waits for the release): the screen cannot change by itself.
  for (const char* shown : {"Sending", "Please Wait", "Loading", "Print Direction"}) {
    EXPECT_TRUE(session->WaitFor(shown)) << shown << " " << session->Describe();
  }
  // On the program's screen, with a shell's modes: mouse off, keypad local, cursor shown.
  const std::string modes =
      "#{alternate_on}#{mouse_any_flag}#{mouse_button_flag}#{keypad_flag}"
      "#{cursor_flag}";
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session->PaneFormat(modes) == "10001"; }))
      << session->PaneFormat(modes);
  EXPECT_EQ(ReadFile(notes + "-modes").substr(0, session->TerminalSettingsBefore().size()),
            session->TerminalSettingsBefore())
      << "the runtime gets the terminal's settings as the shell had them";

  WriteFile(release, "");
  ASSERT_TRUE(session->WaitForGone("Please Wait")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->PaneFormat("#{mouse_any_flag}") == "1";
  })) << "the program's modes are back";
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

TEST_F(E2eDeckrun, ARuntimeThatIsMissingOrFailsIsReportedAndDeckrunGoesOn) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  struct Case {
    const char* runtime;  // nullptr: no RRUN on the search path
    const char* reason;
  };
  for (const Case& c :
       {Case{nullptr, "RRUN was not found."}, Case{"exit 3", "It ended with exit status 3."}}) {
    if (c.runtime) AddStandIn("RRUN", c.runtime);
    session->Key("M-p");
    ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
    session->Key("Enter");
    ASSERT_TRUE(session->WaitFor(c.reason)) << session->Describe();
    EXPECT_TRUE(session->WaitFor("\"RRUN A=RWARF.ARF\"")) << session->Describe();
    session->Key("Enter");
    ASSERT_TRUE(session->WaitForGone(c.reason)) << session->Describe();
    EXPECT_TRUE(session->WaitFor("Report Menu")) << session->Describe();
  }
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

// The terminal window closed while a report runs: the runtime (and the shell under Deckrun) are
// told and end, and so does Deckrun, instead of all running on until the runtime is done. This
// runtime does not let a hang-up end it, so only Deckrun passing it on (and then ending the
// runtime's group) can stop it; the kernel's own hang-up would not.
TEST_F(E2eDeckrun, AHangUpWhileTheRuntimeRunsEndsTheRuntimeAndDeckrun) {
  SeedReports({"GIVING.RPT,Monthly Giving,,LPT2,PAR,,,,,,N,0,0,"});
  const std::string runtime_pid = scratch() + "/runtime-pid";
  AddStandIn("RRUN", "trap '' HUP\necho $$ > '" + runtime_pid +
                         "'\nn=0\nwhile [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n");
  auto session = StartDeckrun();
  ASSERT_TRUE(session->WaitFor("Monthly Giving")) << session->Describe();
  session->Key("M-p");
  ASSERT_TRUE(session->WaitFor("Print Direction")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return !ReadFile(runtime_pid).empty(); }));
  const pid_t deckrung = session->ProgramPid();
  const pid_t runtime = static_cast<pid_t>(std::atoi(ReadFile(runtime_pid).c_str()));
  ASSERT_GT(deckrung, 0);
  ASSERT_GT(runtime, 0);
  auto gone = [](pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    return !std::filesystem::exists(stat) || ReadFile(stat).find(") Z") != std::string::npos;
  };
  session->HangUp();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return gone(runtime); }))
      << "the runtime runs on after the terminal went away";
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return gone(deckrung); }))
      << "Deckrun runs on after the terminal went away";
}

}  // namespace
}  // namespace e2e
