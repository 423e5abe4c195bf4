// What users meet of the terminal itself: a window too small, a resize, the terminal given back
// on every way out (normal end, Esc in the stop window, termination signals, a closed window),
// and frames that stay readable in a locale without UTF-8.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kTooSmall = "This window is too small for the program.";

class E2eTerminalBehaviour : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"}});
  }
};

TEST_F(E2eTerminalBehaviour, TooSmallAWindowShowsAMessageAndTheScreenComesBackWhenEnlarged) {
  SeedOneTape();
  StartOptions small;
  small.columns = 70;
  small.rows = 20;
  WriteFile(WorkFile("CHECKAKA"), "");
  auto session = Start("sermora", small);
  ASSERT_TRUE(session->WaitFor(kTooSmall)) << session->Describe();
  EXPECT_TRUE(session->WaitFor("now it has 70 columns and 20 rows.")) << session->Describe();
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitFor("Jones  4/05/93, 7:00pm")) << session->Describe();
  EXPECT_EQ(session->Screen().find(kTooSmall), std::string::npos) << session->Describe();
  // Keys typed while it was small are not lost in a broken state: the program still works.
  session->Key("IC");
  EXPECT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
}

TEST_F(E2eTerminalBehaviour, ShrinkingAndGrowingRedrawsTheWholeScreen) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Resize(60, 20);
  ASSERT_TRUE(session->WaitFor(kTooSmall)) << session->Describe();
  // A larger window shows the 80x25 screen whole (centred), with nothing left of the message.
  session->Resize(100, 30);
  ASSERT_TRUE(session->WaitForGone(kTooSmall)) << session->Describe();
  int row = 0, column = 0;
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return session->Locate("aBout", row, column); }))
      << session->Describe();
  int menu_row = row;
  // The bottom row comes last.
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->Locate("Pop up calendar", row, column);
  })) << session->Describe();
  EXPECT_EQ(row - menu_row, 23) << "the screen is not drawn whole. " << session->Describe();
  EXPECT_TRUE(session->Locate("Jones  4/05/93, 7:00pm", row, column)) << session->Describe();
  // The program still takes keys and draws in the right place.
  session->Key("M-b");
  ASSERT_TRUE(session->WaitFor("Version 1.0")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Version 1.0")) << session->Describe();
  session->Resize(80, 25);
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] {
    return session->Locate("aBout", row, column) && row == 1 && column == 63;
  })) << session->Describe();
}

struct WayOut {
  const char* name;
  int signal_number;  // 0: the user leaves with the Quit word
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class E2eTerminalRestoredAfter : public E2eTerminalBehaviour,
                                 public ::testing::WithParamInterface<WayOut> {};

TEST_P(E2eTerminalRestoredAfter, EndingTheProgram) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  // A form is open with the record in hand when the end comes.
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Label will be Changed")) << session->Describe();
  if (GetParam().signal_number == 0) {
    session->Key("Escape");
    ASSERT_TRUE(session->WaitForGone("Label will be Changed")) << session->Describe();
    session->Click(1, 71);  // "Quit"
  } else {
    ASSERT_TRUE(session->Signal(GetParam().signal_number)) << "no program to signal";
  }
  ExpectTerminalRestored(*session);
  if (GetParam().signal_number == 0) {
    EXPECT_EQ(session->ExitStatus(), 0);
  }
  // Nothing was damaged on the way out: the files open and hold the tape.
  EXPECT_EQ(ExportRows("TAPES.DAT").size(), 1u);
  auto again = StartSermora();
  EXPECT_TRUE(again->WaitFor("Easter Sunrise")) << again->Describe();
  EXPECT_EQ(again->Screen().find("REBUILDING"), std::string::npos) << again->Describe();
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eTerminalRestoredAfter,
                         ::testing::Values(WayOut{"QuitWord", 0}, WayOut{"Sigterm", SIGTERM},
                                           WayOut{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           return info.param.name;
                         });

TEST_F(E2eTerminalBehaviour, EscapeInTheStopWindowEndsCleanlyAndLeavesAForeignFileAlone) {
  WriteFile(WorkFile("CHECKAKA"), "");
  const std::string foreign = "This is a letter to the deacons, not a tape catalog.\n";
  WriteFile(WorkFile("TAPES.DAT"), foreign);
  auto session = Start("sermora", {});
  ASSERT_TRUE(session->WaitFor("Program Stop")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("INVALID DATA FILE in Tapes")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Press Esc to quit program, Enter to continue"))
      << session->Describe();
  session->Key("Escape");
  ExpectTerminalRestored(*session);
  // A program stopped by an error does not report success to whoever started it.
  EXPECT_NE(session->ExitStatus().value_or(0), 0);
  EXPECT_EQ(ReadFile(WorkFile("TAPES.DAT")), foreign);
}

TEST_F(E2eTerminalBehaviour, AMissingKeyFileIsRebuiltAtStart) {
  SeedOneTape();
  std::filesystem::remove(WorkFile("TAPES.DATEK1.KEY"));
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  EXPECT_TRUE(Exists("TAPES.DATEK1.KEY"));
  EXPECT_EQ(ExportRows("TAPES.DAT", "DATEK1").size(), 1u);
}

TEST_F(E2eTerminalBehaviour, ClosedTerminalWindowEndsTheProgram) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor("Label will be Changed")) << session->Describe();
  pid_t program = session->ProgramPid();
  ASSERT_GT(program, 0);
  session->HangUp();
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return !std::filesystem::exists("/proc/" + std::to_string(program)) ||
           ReadFile("/proc/" + std::to_string(program) + "/stat").find(") Z") != std::string::npos;
  })) << "the program is still running after its terminal went away";
  // It let go of its files: another station opens them at once.
  auto again = StartSermora();
  EXPECT_TRUE(again->WaitFor("Easter Sunrise")) << again->Describe();
}

TEST_F(E2eTerminalBehaviour, FramesAreLineDrawingCharactersInALocaleWithoutUtf8) {
  SeedOneTape();
  StartOptions options;
  options.environment["LANG"] = "C";
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  // Nothing but ASCII reaches a terminal that was not promised UTF-8...
  std::string screen = session->Screen();
  for (unsigned char c : screen) {
    ASSERT_LT(c, 0x80) << "a byte the locale does not allow: " << screen;
  }
  // ...and the frame of the column headings is drawn in the terminal's line-drawing set
  // (tmux marks that set with SO/SI around the cells: "l" corner, "q" lines, "k" corner).
  std::string escaped = session->ScreenWithEscapes();
  EXPECT_NE(escaped.find("\x0elqqqqqqqqqqqqqqqqqqk"), std::string::npos) << escaped;
  EXPECT_NE(escaped.find("\x0emqqqqqqqqqqqqqqqqqqj"), std::string::npos) << escaped;
}

struct ColourCase {
  const char* name;
  const char* term;
  CellStyle menu;      // "Add" on the menu bar: black on light grey
  CellStyle f9;        // "F9" at the bottom: bright white on blue
  CellStyle reminder;  // "Pop up calendar": light grey on black
};

void PrintTo(const ColourCase& colours, std::ostream* out) { *out << colours.name; }

class E2eColours : public E2eTerminalBehaviour, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(E2eColours, TheScreenKeepsItsColoursAsFarAsTheTerminalHasThem) {
  const ColourCase& colours = GetParam();
  StartOptions options;
  options.environment["TERM"] = colours.term;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Pop up calendar")) << session->Describe();
  EXPECT_EQ(session->StyleAt(1, 2), colours.menu) << session->ScreenWithEscapes();
  EXPECT_EQ(session->StyleAt(24, 2), colours.f9) << session->ScreenWithEscapes();
  EXPECT_EQ(session->StyleAt(24, 5), colours.reminder) << session->ScreenWithEscapes();
}

// Colours: 0 black, 4 blue, 7 light grey, 15 bright white; -1 the terminal's default.
INSTANTIATE_TEST_SUITE_P(E2e, E2eColours,
                         ::testing::Values(
                             // Sixteen colours and more: each DOS colour as it is.
                             ColourCase{"SixteenColours",
                                        "xterm-256color",
                                        {0, 7, false, false},
                                        {15, 4, false, false},
                                        {7, 0, false, false}},
                             // Eight colours: the bright ones in bold.
                             ColourCase{"EightColours",
                                        "xterm",
                                        {0, 7, false, false},
                                        {7, 4, true, false},
                                        {7, 0, false, false}},
                             // No colours: light backgrounds in reverse, bright text in bold.
                             ColourCase{"NoColours",
                                        "vt220",
                                        {-1, -1, false, true},
                                        {-1, -1, true, true},
                                        {-1, -1, false, false}}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace e2e
