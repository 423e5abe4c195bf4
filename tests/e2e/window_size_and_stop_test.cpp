// The terminal's window changing under the program and the program stopped and continued: no
// key acts while the "too small" notice hides the screen, a window too large for curses is
// bounded, and a stop gives the terminal back until the program is continued. A form open
// through all of it keeps what was typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "e2e_fixture.h"
#include "platform/term/ncurses/terminal_size.h"

namespace e2e {
namespace {

constexpr const char* kTooSmall = "This window is too small for the program.";
constexpr const char* kSeededRow = "Jones  4/05/93, 7:00pm";

class E2eWindowAndStop : public EndToEnd {
 protected:
  void SeedOneTape() {
    CreateSermoraFiles();
    SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "Youth", "1", "2"}});
  }

  // Opens the add form and types a title into it, not yet saved.
  static void TypeATitleIntoANewTape(const TmuxTerminal& session, const std::string& title) {
    session.Key("IC");
    ASSERT_TRUE(session.WaitFor("Label will be Added")) << session.Describe();
    ASSERT_TRUE(session.WaitFor("Enter the label's title")) << session.Describe();
    session.Type(title);
    ASSERT_TRUE(session.WaitFor(title)) << session.Describe();
  }

  // The pane's terminal device, opened as the program's own terminal is (for its settings and
  // its size as the kernel keeps them).
  static int OpenPaneTerminal(const TmuxTerminal& session) {
    const std::string device = session.PaneFormat("#{pane_tty}");
    return open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
};

TEST_F(E2eWindowAndStop, KeysAndClicksDoNothingWhileTheWindowIsTooSmall) {
  SeedOneTape();
  StartOptions small;  // most terminal emulators open at 80x24
  small.rows = 24;
  auto session = Start("sermora", small);
  ASSERT_TRUE(session->WaitFor(kTooSmall)) << session->Describe();
  EXPECT_TRUE(session->WaitFor("drag one of its corners")) << session->Describe();
  // Del and Enter would delete the tape; Ins and typing would open and fill a form; a click on
  // a menu word would act on it.
  session->Key("DC");
  session->Key("Enter");
  session->Key("IC");
  session->Type("Ghost");
  session->Key(kCtrlEnter);
  session->Click(1, 63);
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitFor(kSeededRow)) << session->Describe();
  // The keys typed unseen are gone, not waiting: the main screen shows, with no box over it.
  session->Key("M-b");
  ASSERT_TRUE(session->WaitFor("Version 1.0")) << session->Describe();
  const std::string screen = session->Screen();
  EXPECT_EQ(screen.find("Label will be"), std::string::npos) << session->Describe();
  EXPECT_EQ(screen.find("Ghost"), std::string::npos) << session->Describe();
  EXPECT_EQ(screen.find("delete"), std::string::npos) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT").size(), 1u) << "a key acted unseen";
}

TEST_F(E2eWindowAndStop, AFormOpenWhileTheWindowIsTooSmallKeepsWhatWasTypedAndIsNotSaved) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor(kSeededRow)) << session->Describe();
  TypeATitleIntoANewTape(*session, "Watch Night");
  session->Resize(80, 24);
  ASSERT_TRUE(session->WaitFor(kTooSmall)) << session->Describe();
  session->Key(kCtrlEnter);  // would save the form
  session->Type("XYZ");
  session->Key("Escape");  // would close it
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitForGone(kTooSmall)) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  EXPECT_EQ(session->Screen().find("XYZ"), std::string::npos) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT").size(), 1u) << "the form was saved unseen";
  // The form goes on taking keys where it was left.
  session->Type(" Service");
  EXPECT_TRUE(session->WaitFor("Watch Night Service")) << session->Describe();
}

TEST_F(E2eWindowAndStop, AWindowTooLargeForCursesIsBoundedAndTheFormSurvives) {
  SeedOneTape();
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor(kSeededRow)) << session->Describe();
  TypeATitleIntoANewTape(*session, "Watch Night");
  int form_row = 0, form_column = 0;
  ASSERT_TRUE(session->Locate("Label will be Added", form_row, form_column));

  // The kernel can report sizes no terminal window has; this one overflowed curses.
  const int pane = OpenPaneTerminal(*session);
  ASSERT_GE(pane, 0);
  const std::string before = session->Screen();
  winsize huge{};
  huge.ws_row = 32768;
  huge.ws_col = 32768;
  ASSERT_EQ(ioctl(pane, TIOCSWINSZ, &huge), 0);
  // The program redraws for the new size (into a pane that is still 80x25, so it scrambles).
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session->Screen() != before; }))
      << session->Describe();
  winsize normal{};
  normal.ws_row = 25;
  normal.ws_col = 80;
  ASSERT_EQ(ioctl(pane, TIOCSWINSZ, &normal), 0);
  close(pane);
  ASSERT_TRUE(session->WaitForTextAt(form_row, form_column, "Label will be Added"))
      << session->Describe();
  EXPECT_FALSE(session->ProgramEnded()) << session->Describe();

  // A window larger than the bound: the screen is centred in the part of it that is laid out.
  session->Resize(1100, 320);
  const int origin_row = (term::kMostTerminalRows - 25) / 2,
            origin_column = (term::kMostTerminalColumns - 80) / 2;
  EXPECT_TRUE(session->WaitForTextAt(form_row + origin_row, form_column + origin_column,
                                     "Label will be Added"))
      << session->Describe();
  session->Resize(80, 25);
  ASSERT_TRUE(session->WaitForTextAt(form_row, form_column, "Label will be Added"))
      << session->Describe();
  EXPECT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  session->Type(" Service");
  EXPECT_TRUE(session->WaitFor("Watch Night Service")) << session->Describe();
  EXPECT_FALSE(session->ProgramEnded()) << session->Describe();
}

TEST_F(E2eWindowAndStop, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  SeedOneTape();
  StartOptions job;
  job.foreground_job = true;
  auto session = StartSermora(job);
  ASSERT_TRUE(session->WaitFor(kSeededRow)) << session->Describe();
  TypeATitleIntoANewTape(*session, "Watch Night");
  const int pane = OpenPaneTerminal(*session);
  ASSERT_GE(pane, 0);
  auto line_editing = [&] {
    termios modes{};
    return tcgetattr(pane, &modes) == 0 && (modes.c_lflag & ICANON) != 0 &&
           (modes.c_lflag & ECHO) != 0;
  };
  const char* modes = "#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}#{keypad_flag}";
  EXPECT_EQ(session->PaneFormat(modes), "1111");
  EXPECT_FALSE(line_editing());

  ASSERT_TRUE(session->Signal(SIGTSTP));
  const std::string stat = "/proc/" + std::to_string(session->ProgramPid()) + "/stat";
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ReadFile(stat).find(") T") != std::string::npos; }))
      << "not stopped: " << ReadFile(stat);
  // Stopped, with the shell's modes and screen: a mouse move or a key no longer types sequences
  // the shell would take as text.
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session->PaneFormat(modes) == "0000"; }))
      << session->PaneFormat(modes);
  EXPECT_TRUE(TmuxTerminal::WaitUntil(line_editing)) << "the shell's settings are not back";
  EXPECT_EQ(session->PaneFormat("#{cursor_flag}"), "1");

  ASSERT_TRUE(session->Signal(SIGCONT));
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session->PaneFormat(modes) == "1111"; }))
      << session->PaneFormat(modes);
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return !line_editing(); }));
  close(pane);
  ASSERT_TRUE(session->WaitFor("Label will be Added")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  session->Type(" Service");
  EXPECT_TRUE(session->WaitFor("Watch Night Service")) << session->Describe();
  session->Key("Escape");
  EXPECT_TRUE(session->WaitForGone("Label will be Added")) << session->Describe();
}

}  // namespace
}  // namespace e2e
