// The tui-run tool as the team uses it: a script of steps against a program in a terminal, the
// snapshots it prints, and what it says and answers when a step fails or is wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/shell_command.h"

namespace term_test {
namespace {

using test_support::ShellQuoted;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string errors;
};

// Runs tui-run in the folder with the options and the command (words given to it as they are),
// the script on its standard input.
ToolRun TuiRun(const test_support::ScratchFolder& folder, const std::vector<std::string>& words,
               const std::string& script) {
  folder.Write("script", script);
  std::string line = "cd " + ShellQuoted(folder.path()) + " && " + ShellQuoted(TUI_RUN_PROGRAM);
  for (const std::string& word : words) line += " " + ShellQuoted(word);
  line += " < " + ShellQuoted(folder.File("script")) + " > " + ShellQuoted(folder.File("out")) +
          " 2> " + ShellQuoted(folder.File("errors"));
  ToolRun run;
  int status = std::system(line.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = folder.Read("out");
  run.errors = folder.Read("errors");
  return run;
}

// A line-at-a-time program: greets, echoes one line, tells its terminal's size and folder.
const char* const kEcho =
    "echo hello; read -r line; echo \"got $line\"; stty size; pwd; echo DONE; sleep 60";

TEST(TuiRun, PrintsLabelledSnapshotsOfATerminalOfTheGivenSizeAndFolder) {
  test_support::ScratchFolder folder("tui-run");
  ToolRun run =
      TuiRun(folder, {"-C", folder.path(), "-x", "60", "-y", "7", "--", "sh", "-c", kEcho},
             "# a comment line, then a blank one\n"
             "\n"
             "expect hello\n"
             "snap before typing\n"
             "type two  words # typed up to the comment\n"
             "keys Enter\n"
             "expect DONE\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out,
            "----- before typing -----\nhello\n\n\n\n\n\n\n"
            "----- final -----\nhello\ntwo  words\ngot two  words\n7 60\n" +
                folder.path() + "\nDONE\n\n");
  EXPECT_EQ(run.errors, "");
}

TEST(TuiRun, QuitEndsTheScriptWithTheFinalSnapshot) {
  test_support::ScratchFolder folder("tui-run");
  ToolRun run = TuiRun(folder, {"-x", "20", "-y", "3", "sh", "-c", kEcho},
                       "expect hello\nquit\nsnap never\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out, "----- final -----\nhello\n\n\n");
}

TEST(TuiRun, ColourEscapesAreShownWithTheOption) {
  test_support::ScratchFolder folder("tui-run");
  ToolRun run = TuiRun(folder,
                       {"-e", "-x", "20", "-y", "4", "--", "sh", "-c",
                        "printf '\\033[31mred\\033[0m\\n'; echo DONE; sleep 60"},
                       "expect DONE\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.out.find("\x1b[31mred"), std::string::npos) << run.out;
}

// Clicks reach the program as mouse reports at the cells named (the demo shows the last one and
// counts the events: two for a click, four for a double click).
TEST(TuiRun, ClicksArriveAtTheirCells) {
  test_support::ScratchFolder folder("tui-run");
  ToolRun run = TuiRun(folder, {TERM_DEMO_PROGRAM},
                       "expect Terminal check\n"
                       "click 5 10\n"
                       "expect Mouse: release button 0 at row 5, column 10\n"
                       "click 6 12 right\n"
                       "expect Mouse: release button 2 at row 6, column 12\n"
                       "expect Events: 4 \n"
                       "click 7 14 double\n"
                       "expect Mouse: release button 0 at row 7, column 14\n"
                       "expect Events: 8 \n"
                       "keys C-q\n");
  EXPECT_EQ(run.status, 0) << run.errors << run.out;
}

// gone waits for a text to leave the screen and ended for the program to end, so a script never
// has to guess how long the program takes.
TEST(TuiRun, GoneAndEndedWaitForTheScreenToChangeAndTheProgramToEnd) {
  test_support::ScratchFolder folder("tui-run");
  ToolRun run = TuiRun(folder,
                       {"-x", "20", "-y", "3", "--", "sh", "-c",
                        "echo asking; read -r line; printf '\\033[2Jgot it\\n'"},
                       "expect asking\n"
                       "keys Enter\n"
                       "gone asking\n"
                       "ended\n"
                       "snap ended\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out.rfind("----- ended -----\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("got it"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("asking"), std::string::npos) << run.out;
  EXPECT_EQ(run.errors, "");
}

// A step that fails or cannot be run ends the script with what went wrong, and no final
// snapshot.
TEST(TuiRun, FailedOrWrongStepsStopWithTheirExitStatus) {
  struct Case {
    const char* script;
    int status;
    std::string errors;
    const char* out_begins;
  };
  const Case cases[] = {
      {"expect nowhere 0.5\nsnap never\n", 3, "expect failed: nowhere\n",
       "----- at failed expect -----\n"},
      {"expect hello\ngone hello 0.5\nsnap never\n", 3, "gone failed: hello\n",
       "----- at failed gone -----\n"},
      {"expect hello\nended 0.5\nsnap never\n", 3, "ended failed: the program still runs\n",
       "----- at failed ended -----\n"},
      {"ended soon\n", 2, "tui-run: ended takes a number of seconds or nothing: ended soon\n", ""},
      {"expect hello\njump 3\nsnap never\n", 2, "tui-run: unknown step: jump\n", ""},
      {"wait soon\n", 2, "tui-run: wait needs a number of seconds: wait soon\n", ""},
      {"click 5\n", 2, "tui-run: click needs ROW COL [right|double]: click 5\n", ""},
  };
  for (const Case& c : cases) {
    test_support::ScratchFolder folder("tui-run");
    ToolRun run = TuiRun(folder, {"--", "sh", "-c", kEcho}, c.script);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_EQ(run.errors, c.errors) << c.script;
    EXPECT_EQ(run.out.rfind(c.out_begins, 0), 0u) << c.script << run.out;
    EXPECT_EQ(run.out.find("-----", std::string(c.out_begins).size()), std::string::npos)
        << c.script << run.out;
  }
}

TEST(TuiRun, WrongUseShowsTheUsage) {
  const std::vector<std::string> cases[] = {{}, {"-x", "30"}, {"-q", "sh"}, {"-x", "wide", "sh"}};
  for (const std::vector<std::string>& words : cases) {
    test_support::ScratchFolder folder("tui-run");
    ToolRun run = TuiRun(folder, words, "");
    EXPECT_EQ(run.status, 2) << testing::PrintToString(words);
    EXPECT_NE(run.out.find("tui-run [-C DIR] [-x COLS] [-y ROWS] [-s SCRIPT] [-e] -- COMMAND"),
              std::string::npos)
        << run.out;
  }
}

// A script or folder that is not there is named, and nothing is run.
TEST(TuiRun, AMissingScriptOrFolderIsNamed) {
  test_support::ScratchFolder folder("tui-run");
  const std::string missing = folder.File("not-there");
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {{"-s", missing, "sh"}, 2, "tui-run: cannot read the script " + missing + "\n"},
      {{"-C", missing, "sh", "-c", "touch ran"},
       1,
       "tui-run: there is no folder " + missing + " to start the program in\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = TuiRun(folder, c.words, "");
    EXPECT_EQ(run.status, c.status) << c.errors;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(folder.Exists("ran"));
}

}  // namespace
}  // namespace term_test
