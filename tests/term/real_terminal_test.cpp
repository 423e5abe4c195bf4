// The real-terminal backend in a real terminal: the demo program runs in tmux, which plays the
// terminal emulator; the tests read what it shows and which modes it left switched on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tmux_terminal.h"

namespace term_test {
namespace {

using test_support::ReadWholeFile;
using test_support::TerminalLaunch;
using test_support::TmuxTerminal;

// A folder of the test's own, named after the tests that leave things in it.
class ScratchFolder : public test_support::ScratchFolder {
 public:
  ScratchFolder() : test_support::ScratchFolder("term-test") {}
};

const std::string kDemo = TERM_DEMO_PROGRAM;

// The modes a full-screen program switches on: any-motion mouse, SGR mouse reports, application
// keypad, application cursor keys, alternate screen; and whether the cursor shows.
const char* kModes =
    "#{mouse_any_flag}#{mouse_sgr_flag}#{keypad_flag}#{keypad_cursor_flag}#{alternate_on}"
    "#{cursor_flag}";
constexpr const char* kModesWhileRunning = "111111";
constexpr const char* kModesOfAShell = "000001";
// A command the program runs gets a shell's modes on the program's screen as it stood.
constexpr const char* kModesHandedOver = "000011";

// The bottom row of the demo's screen (its keys), drawn last: once it shows, every row above it
// can be read.
constexpr const char* kDemoLastRow = "^K crash";

// A shell line (the demo and what the test does around it) in a terminal of columns x rows,
// with this process's environment and the terminal type a terminal window sets.
TerminalLaunch Shell(const std::string& line, int columns = 80, int rows = 25,
                     bool extended_keys = false) {
  TerminalLaunch launch;
  launch.command = {"/bin/sh", "-c", line};
  launch.environment = test_support::InheritedEnvironment();
  launch.environment["TERM"] = "xterm-256color";
  launch.columns = columns;
  launch.rows = rows;
  launch.extended_keys = extended_keys;
  return launch;
}

// The demo noting its process id and how it ended in the folder.
TerminalLaunch Demo(const ScratchFolder& folder) {
  return Shell("exec " + kDemo + " --pid-file " + folder.File("pid") + " --log " +
               folder.File("log"));
}

int DemoPid(const ScratchFolder& folder) {
  int pid = 0;
  TmuxTerminal::WaitUntil([&] { return !ReadWholeFile(folder.File("pid")).empty(); });
  std::ifstream(folder.File("pid")) >> pid;
  return pid;
}

// Gone, or only a zombie waiting for its parent.
bool ProcessEnded(int pid) {
  if (kill(pid, 0) != 0) return true;
  std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  size_t name_end = status.rfind(')');
  return name_end != std::string::npos && status.compare(name_end + 1, 2, " Z") == 0;
}

// tmux is one of the build's packages: a machine without it must not pass with no terminal
// coverage.
#define REQUIRE_TMUX(session) ASSERT_TRUE((session).started()) << (session).start_error()

TEST(RealTerminal, DrawsFramesGlyphsAndTheSixteenColours) {
  TmuxTerminal session(Shell("TERM=xterm-256color exec " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  EXPECT_TRUE(session.WaitFor("16 colours, UTF-8, mouse"));
  ASSERT_TRUE(session.WaitFor(kDemoLastRow)) << session.Screen();
  EXPECT_EQ(session.Row(2).substr(0, 9), "╔══") << "a double frame";
  EXPECT_NE(session.Row(7).find("░▒▓█▄▌▐▀■•►◄"), std::string::npos) << session.Row(7);
  EXPECT_NE(session.Row(8).find("┌─┬─┐├┼┤└┴┘│"), std::string::npos) << session.Row(8);
  EXPECT_NE(session.Row(9).find("ÇüéâäàÄÖÜ£ßπ"), std::string::npos) << session.Row(9);
  EXPECT_NE(session.Row(17).find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄"), std::string::npos) << session.Row(17);

  // DOS colour n appears as the terminal colour with red and blue swapped; bright as 90-97.
  std::string colours = session.RowWithEscapes(3);
  for (const char* expected : {"\x1b[34m<1>", "\x1b[31m<4>", "\x1b[33m<6>", "\x1b[37m<7>",
                               "\x1b[90m<8>", "\x1b[94m<9>", "\x1b[93m<E>", "\x1b[97m<F>"}) {
    EXPECT_NE(colours.find(expected), std::string::npos) << expected + 1 << " in " << colours;
  }
  std::string backgrounds = session.RowWithEscapes(4);
  EXPECT_NE(backgrounds.find("\x1b[44m bg1"), std::string::npos) << backgrounds;
  EXPECT_NE(backgrounds.find("\x1b[41m bg4"), std::string::npos) << backgrounds;
  EXPECT_NE(session.RowWithEscapes(5).find("\x1b[5m"), std::string::npos) << "blinking text";
  EXPECT_EQ(session.PaneFormat(kModes), kModesWhileRunning);
}

TEST(RealTerminal, ACellDrawnAsAGlyphOfItsOwnShowsItAtOnce) {
  TmuxTerminal session(Shell("TERM=xterm-256color exec " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor(kDemoLastRow)) << session.Screen();
  EXPECT_EQ(session.Row(17).substr(0, 9), "   ☺☻");
  session.Key("C-y");  // the demo draws the cell holding code 1 as an arrow
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return session.Row(17).substr(0, 9) == "   ↖☻"; }))
      << session.Row(17);
  EXPECT_NE(session.Row(7).find("░▒▓"), std::string::npos) << "other codes unchanged";
}

TEST(RealTerminal, EightColourTerminalShowsBrightAsBold) {
  TmuxTerminal session(Shell("TERM=screen exec " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("8 colours")) << session.Screen();
  std::string colours = session.RowWithEscapes(3);
  EXPECT_EQ(colours.find("\x1b[9"), std::string::npos) << "no bright colour numbers: " << colours;
  size_t dark = colours.find("<7>");
  size_t bright = colours.find("<E>");
  ASSERT_NE(bright, std::string::npos);
  EXPECT_EQ(colours.substr(0, dark).find("\x1b[1m"), std::string::npos) << "dark ones plain";
  EXPECT_NE(colours.substr(dark, bright - dark).find("\x1b[1m"), std::string::npos)
      << "bright ones bold: " << colours;
  EXPECT_NE(colours.substr(0, bright).rfind("33m"), std::string::npos) << "yellow is bold brown";
}

TEST(RealTerminal, LocaleWithoutUtf8DrawsLineCharacters) {
  TmuxTerminal session(Shell("LANG=C LC_ALL=C TERM=xterm-256color exec " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("no UTF-8")) << session.Screen();
  ASSERT_TRUE(session.WaitFor(kDemoLastRow)) << session.Screen();
  // The frame comes from the terminal's line-drawing set (shifted out to it; tmux keeps the
  // set's letters: l corner, q line, k corner), which has single lines only.
  std::string frame = session.RowWithEscapes(2);
  EXPECT_NE(frame.find("\x0elqqqq"), std::string::npos) << frame;
  EXPECT_NE(frame.find("qqk"), std::string::npos) << frame;
  EXPECT_NE(session.Row(9).find("CueaaaAOU"), std::string::npos) << session.Row(9);
}

// A UTF-8 locale named but not generated on this machine: the program still speaks UTF-8 (the
// C.UTF-8 locale stands in), so frames are drawn and typed accents are not lost.
TEST(RealTerminal, LocaleThatIsNotGeneratedFallsBackToUtf8) {
  TmuxTerminal session(
      Shell("env -u LC_ALL -u LC_CTYPE LANG=xx_XX.UTF-8 TERM=xterm-256color " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("16 colours, UTF-8")) << session.Screen();
  EXPECT_EQ(session.Row(2).substr(0, 9), "╔══");
  session.Type("é");
  EXPECT_TRUE(session.WaitFor("Last key: character 130")) << session.Screen();
}

// A key pressed by its tmux name and how the demo shows it arriving.
struct KeyCase {
  const char* tmux_key;
  const char* shown;
};

// Keys pressed on the terminal, scripted through the shared tui-run tool.
TEST(RealTerminal, KeysArriveAsTheirKeyCodes) {
  ASSERT_EQ(std::system("command -v tmux > /dev/null 2>&1"), 0)
      << "no tmux; it is needed to test the real terminal";
  ASSERT_EQ(access(TUI_RUN_PROGRAM, X_OK), 0) << "no tui-run at " << TUI_RUN_PROGRAM;
  const KeyCase cases[] = {
      {"F1", "F1 (2049)"},         {"F12", "F12 (2060)"},
      {"S-F1", "Shift-F1 (3585)"}, {"C-F2", "Ctrl-F2 (2562)"},
      {"M-F4", "Alt-F4 (3076)"},   {"S-F10", "Shift-F10 (3594)"},
      {"Home", "Home (261)"},      {"C-Home", "Ctrl-Home (283)"},
      {"End", "End (268)"},        {"C-End", "Ctrl-End (287)"},
      {"PPage", "PgUp (263)"},     {"C-PPage", "Ctrl-PgUp (284)"},
      {"NPage", "PgDn (270)"},     {"C-NPage", "Ctrl-PgDn (288)"},
      {"Left", "Left (265)"},      {"C-Left", "Ctrl-Left (285)"},
      {"Right", "Right (266)"},    {"C-Right", "Ctrl-Right (286)"},
      {"Up", "Up (262)"},          {"Down", "Down (269)"},
      {"IC", "Ins (271)"},         {"DC", "Del (272)"},
      {"Tab", "Tab (259)"},        {"BTab", "Shift-Tab (276)"},
      {"Enter", "Enter (257)"},    {"BSpace", "Backspace (258)"},
      {"KP+", "keypad + (267)"},   {"KP-", "keypad - (264)"},
      {"KP*", "keypad * (260)"},   {"KPEnter", "Enter (257)"},
      {"Escape", "Esc (256)"},     {"M-p", "Alt-P (1104)"},
      {"M-t", "Alt-T (1108)"},     {"C-a", "Ctrl-A (577)"},
      {"C-t", "Ctrl-T (596)"},     {"C-c", "Ctrl-C (579)"},
      {"Space", "' ' (32)"},
  };
  ScratchFolder folder;
  std::ofstream script(folder.File("script"));
  script << "expect Terminal check\n";
  int presses = 0;
  for (const KeyCase& c : cases) {
    // The event count tells one press from the next when two keys show the same.
    script << "keys " << c.tmux_key << "\nexpect Last key: " << c.shown << "\n"
           << "expect Events: " << ++presses << " \n";
  }
  script << "type é\nexpect character 130\nkeys C-q\n";
  script.close();
  std::string command = std::string(TUI_RUN_PROGRAM) + " -s " + folder.File("script") + " -- " +
                        kDemo + " > " + folder.File("out") + " 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadWholeFile(folder.File("out"));
}

// tmux passes modified keys on when the program asks for them (extended-keys on): Ctrl-Enter
// arrives as Ctrl-Enter, not as Enter, Shift-Enter as Shift-Enter, Alt as Alt; plain keys stay
// as they were.
TEST(RealTerminal, CtrlEnterAndAltArriveWithTmuxExtendedKeys) {
  TmuxTerminal session(Shell("TERM=xterm-256color exec " + kDemo, 80, 25, true));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  const KeyCase cases[] = {
      {"C-Enter", "Last key: Ctrl-Enter (280)"},  {"Enter", "Last key: Enter (257)"},
      {"S-Enter", "Last key: Shift-Enter (274)"}, {"M-t", "Last key: Alt-T (1108)"},
      {"M-P", "Last key: Alt-P (1104)"},          {"C-a", "Last key: Ctrl-A (577)"},
      {"C-j", "Last key: Ctrl-Enter (280)"},      {"Escape", "Last key: Esc (256)"},
  };
  for (const KeyCase& c : cases) {
    session.Key("F12");  // something else in between, so each key is seen arriving
    ASSERT_TRUE(session.WaitFor("Last key: F12")) << session.Screen();
    session.Key(c.tmux_key);
    EXPECT_TRUE(session.WaitFor(c.shown)) << c.tmux_key << ": " << session.Screen();
  }
}

// Whatever way the program leaves the terminal (its end, a termination signal, a crash, or a
// command it runs), the request for modified keys is withdrawn: the shell or the command gets
// no report for Ctrl-Enter (tmux sends nothing for it then), so a line typed with it is just
// the text.
TEST(RealTerminal, ModifiedKeysAreSwitchedOffOnEveryWayOut) {
  struct Case {
    const char* name;
    const char* keys;  // what ends the program or starts the command
    bool kill;         // end it with SIGTERM instead
  };
  const Case cases[] = {
      {"normal end", "C-q", false},
      {"termination signal", nullptr, true},
      {"crash", "C-k", false},
      {"running a command", "C-r", false},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    TmuxTerminal session(Shell("DEMO_CHILD_NOTES=" + folder.File("child") +
                                   " TERM=xterm-256color " + kDemo + " --pid-file " +
                                   folder.File("pid") +
                                   "; echo ended; read -r line; "
                                   "echo \"got $line (${#line} characters)\"",
                               80, 25, true));
    REQUIRE_TMUX(session);
    ASSERT_TRUE(session.WaitFor("Terminal check")) << c.name << ": " << session.Screen();
    if (c.kill) {
      ASSERT_EQ(kill(DemoPid(folder), SIGTERM), 0) << c.name;
    } else {
      session.Key(c.keys);
    }
    ASSERT_TRUE(session.WaitFor(std::string(c.keys && c.keys[2] == 'r' ? "CHILD-RAN" : "ended")))
        << c.name << ": " << session.Screen();
    session.Type("x");
    session.Key("C-Enter");
    session.Key("Enter");
    // The command notes its line in a file too: the program's screen comes back over its output.
    auto seen = [&] { return session.Screen() + ReadWholeFile(folder.File("child")); };
    EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
      return seen().find("got x (1 characters)") != std::string::npos;
    })) << c.name
        << ": Ctrl-Enter still reported as a modified key: " << seen();
  }
}

TEST(RealTerminal, MouseReportsLandOnScreenCellsOfACentredScreen) {
  // 100x31: the 80x25 screen starts at terminal column 11, row 4.
  TmuxTerminal session(Shell("TERM=xterm-256color exec " + kDemo, 100, 31));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  EXPECT_EQ(session.Row(4).substr(0, 26), std::string(10, ' ') + "  Terminal check");
  session.Bytes("\x1b[<0;20;8M");
  EXPECT_TRUE(session.WaitFor("Mouse: press button 0 at row 5, column 10")) << session.Screen();
  session.Bytes("\x1b[<32;22;9M");
  EXPECT_TRUE(session.WaitFor("Mouse: move button 0 at row 6, column 12")) << session.Screen();
  session.Bytes("\x1b[<0;99;30m");  // released outside the screen: at its edge
  EXPECT_TRUE(session.WaitFor("Mouse: release button 0 at row 25, column 80")) << session.Screen();
  session.Bytes("\x1b[<2;2;2M");  // a press outside the screen means nothing
  session.Bytes("\x1b[<64;30;10M");
  EXPECT_TRUE(session.WaitFor("Mouse: wheel up button 0 at row 7, column 20")) << session.Screen();
}

TEST(RealTerminal, TooSmallTerminalShowsAMessageAndRecovers) {
  TmuxTerminal session(Shell("TERM=xterm-256color exec " + kDemo));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  session.Resize(60, 20);
  EXPECT_TRUE(session.WaitFor("now it has 60 columns and 20 rows")) << session.Screen();
  EXPECT_EQ(session.Screen().find("Terminal check"), std::string::npos);
  session.Resize(90, 27);
  EXPECT_TRUE(session.WaitFor("Resizes: 2")) << session.Screen();
  EXPECT_EQ(session.Row(2).substr(0, 21), std::string(5, ' ') + "  Terminal check");
  EXPECT_NE(session.Row(4).find("Colours on black"), std::string::npos) << "redrawn in full";
  EXPECT_TRUE(session.WaitFor("Full redraw done")) << session.Screen();
}

// The demo ended with the exit status and left the terminal as it found it: a shell's modes and
// the settings it had before.
void ExpectEndedGivingTheTerminalBack(const TmuxTerminal& session, int exit_status) {
  ASSERT_TRUE(session.WaitForProgramEnd()) << session.Describe();
  EXPECT_EQ(session.ExitStatus(), exit_status) << session.Describe();
  EXPECT_EQ(session.PaneFormat(kModes), kModesOfAShell);
  EXPECT_FALSE(session.TerminalSettingsBefore().empty());
  EXPECT_EQ(session.TerminalSettingsAfter(), session.TerminalSettingsBefore());
}

TEST(RealTerminal, TerminationSignalEndsCleanlyAndGivesTheTerminalBack) {
  ScratchFolder folder;
  TmuxTerminal session(Demo(folder));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  EXPECT_EQ(session.PaneFormat(kModes), kModesWhileRunning);
  ASSERT_EQ(kill(DemoPid(folder), SIGTERM), 0);
  ExpectEndedGivingTheTerminalBack(session, 0);
  EXPECT_NE(session.Screen().find("Demo ended: hang-up"), std::string::npos);
}

TEST(RealTerminal, CrashGivesTheTerminalBack) {
  ScratchFolder folder;
  TmuxTerminal session(Demo(folder));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  session.Key("C-k");
  ExpectEndedGivingTheTerminalBack(session, 128 + SIGSEGV);
}

TEST(RealTerminal, HangUpEndsTheProgramInsteadOfSpinning) {
  ScratchFolder folder;
  TmuxTerminal session(Demo(folder));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  int pid = DemoPid(folder);
  session.HangUp();  // the terminal goes away
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] { return ProcessEnded(pid); })) << "still running";
  EXPECT_EQ(ReadWholeFile(folder.File("log")), "ended: hang-up\n");
}

TEST(RealTerminal, RunningACommandHandsTheTerminalOverAndTakesItBack) {
  ScratchFolder folder;
  TmuxTerminal session(Demo(folder));
  REQUIRE_TMUX(session);
  ASSERT_TRUE(session.WaitFor("Terminal check")) << session.Screen();
  session.Key("C-r");
  ASSERT_TRUE(session.WaitFor("CHILD-RAN")) << session.Screen();
  EXPECT_EQ(session.PaneFormat(kModes), kModesHandedOver) << "the command gets a plain terminal";
  EXPECT_NE(session.Screen().find("Terminal check"), std::string::npos)
      << "the program's screen stays while the command runs: " << session.Screen();
  session.Type("hello");
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("Commands run: 1")) << session.Screen();
  EXPECT_NE(session.Screen().find("Terminal check"), std::string::npos);
  EXPECT_TRUE(session.WaitFor("Full redraw done")) << session.Screen();
  EXPECT_EQ(session.PaneFormat(kModes), kModesWhileRunning);
  session.Key("F3");
  EXPECT_TRUE(session.WaitFor("Last key: F3")) << "keys still decoded after the command";
}

}  // namespace
}  // namespace term_test

namespace term_test {
namespace {

// Without a usable terminal the backend refuses with a message for the user, and the terminal
// (if any) is left alone.
TEST(RealTerminalRefusal, RedirectedInputAndOutputGiveAClearMessage) {
  ScratchFolder folder;
  int status = std::system(
      ("TERM=xterm " + kDemo + " < /dev/null > " + folder.File("out") + " 2>&1").c_str());
  EXPECT_NE(status, 0);
  EXPECT_EQ(ReadWholeFile(folder.File("out")),
            "This program needs a terminal: run it in a terminal window, not with its input or "
            "output redirected.\n");
}

// TERM unset, unknown or naming a terminal that cannot show a full screen: refused with what
// to do, and the terminal is left alone.
TEST(RealTerminalRefusal, UnusableTerminalTypesAreRefusedWithWhatToDo) {
  struct Case {
    const char* environment;
    std::string message;
  };
  const Case cases[] = {
      {"TERM=no-such-terminal",
       "The terminal type \"no-such-terminal\" is not known on this computer. Install the "
       "package ncurses-term, which describes many more terminals, or start the program with "
       "TERM=xterm-256color.\n"},
      {"TERM=dumb",
       "The terminal type \"dumb\" cannot show a full screen (it cannot move the cursor). "
       "Start the program in a terminal window, or with TERM=xterm-256color.\n"},
      {"TERM=",
       "The terminal type is not set (the TERM environment variable is empty). Start the "
       "program in a terminal window, or with TERM=xterm-256color.\n"},
      {"-u TERM",
       "The terminal type is not set (the TERM environment variable is empty). Start the "
       "program in a terminal window, or with TERM=xterm-256color.\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    TmuxTerminal session(
        Shell("env " + std::string(c.environment) + " " + kDemo + " 2> " + folder.File("err")));
    REQUIRE_TMUX(session);
    ASSERT_TRUE(session.WaitForProgramEnd()) << c.environment << ": " << session.Screen();
    EXPECT_EQ(session.ExitStatus(), 1) << c.environment;
    EXPECT_EQ(ReadWholeFile(folder.File("err")), c.message) << c.environment;
    EXPECT_EQ(session.PaneFormat(kModes), kModesOfAShell) << c.environment;
  }
}

}  // namespace
}  // namespace term_test
