// The built program in a real terminal emulation (a private tmux server), as a volunteer uses
// it: started alone and through the DECKRUN launcher Sermora runs, a report defined and printed
// with a stand-in runtime on the search path that records what it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/tmux_terminal.h"

namespace deckrun {
namespace {

namespace fs = std::filesystem;
using test_support::TmuxTerminal;

class DeckrunEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = folder.File("bin");
    data = folder.File("data");
    fs::create_directories(bin);
    fs::create_directories(data);
    for (const char* name : {"deckrung", "DECKRUNG.HLP", "DECKRUN"}) {
      if (!fs::exists(fs::path(DECKRUN_BIN_DIR) / name)) GTEST_SKIP() << name << " not built";
      fs::copy_file(fs::path(DECKRUN_BIN_DIR) / name, fs::path(bin) / name);
    }
    // The stand-in runtime notes how it was called, clears the screen and keeps it until the
    // test lets it finish, so the table seen after the run is one Deckrun drew again.
    release = folder.File("release");
    const std::string wait_for_release =
        "n=0\nwhile [ ! -f '" + release + "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n";
    std::ofstream(bin + "/RRUN") << "#!/bin/sh\n"
                                    "echo \"args: $*\" >> RRUN.LOG\n"
                                    "cat RWARF.ARF >> RRUN.LOG\n"
                                    "printf '\\033[H\\033[2Jthe report runs\\n'\n"
                                 << wait_for_release << "echo done > RRUN.DONE\n";
    fs::permissions(bin + "/RRUN", fs::perms::owner_all);
  }

  // The command in an 80 by 25 terminal, working in the data folder with an environment of
  // its own: the programs' folder first on the search path.
  test_support::TerminalLaunch Launch(const std::vector<std::string>& command) const {
    test_support::TerminalLaunch launch;
    launch.command = command;
    launch.working_folder = data;
    launch.environment = {{"HOME", data},
                          {"TERM", "xterm-256color"},
                          {"LANG", "C.UTF-8"},
                          {"PATH", bin + ":/usr/bin:/bin"}};
    return launch;
  }
  std::string Log() const { return test_support::ReadWholeFile(data + "/RRUN.LOG"); }
  // Waits for the program to end and tells whether it ended well.
  static void ExpectCleanEnd(const TmuxTerminal& terminal) {
    ASSERT_TRUE(terminal.WaitForProgramEnd()) << terminal.Describe();
    EXPECT_EQ(terminal.ExitStatus(), 0) << terminal.Describe();
  }

  test_support::WorkingFolder folder;
  std::string bin, data, release;
};

TEST_F(DeckrunEndToEnd, DefineAndPrintAReportThenQuit) {
  TmuxTerminal terminal(Launch({bin + "/deckrung"}));
  ASSERT_TRUE(terminal.started()) << terminal.start_error();
  ASSERT_TRUE(terminal.WaitFor("Press INS to add")) << terminal.Describe();
  terminal.Key("IC");
  ASSERT_TRUE(terminal.WaitFor("Report will be Added")) << terminal.Describe();
  terminal.Type("Monthly Giving");
  terminal.Key("Enter");
  terminal.Type("GIVING.RPT");
  terminal.Key("Enter");
  terminal.Keys({"L", "Right", "Enter"});  // LPT2
  terminal.Keys({"P", "Enter"});           // PAR: straight on to the date range
  terminal.Keys({"N", "Enter"});           // no range: the form is complete
  ASSERT_TRUE(terminal.WaitFor("Monthly Giving")) << terminal.Describe();
  ASSERT_TRUE(terminal.WaitFor("Report Menu")) << terminal.Describe();
  terminal.Key("M-p");
  ASSERT_TRUE(terminal.WaitFor("Print to Device:")) << terminal.Describe();
  terminal.Key("Enter");
  ASSERT_TRUE(terminal.WaitFor("the report runs")) << terminal.Describe();
  ASSERT_TRUE(terminal.WaitForGone("Report Menu")) << terminal.Describe();
  std::ofstream(release).close();
  ASSERT_TRUE(TmuxTerminal::WaitUntil([&] { return fs::exists(data + "/RRUN.DONE"); }))
      << terminal.Describe();
  // After the run the table is drawn again with the report on it.
  ASSERT_TRUE(terminal.WaitFor("Report Menu")) << terminal.Describe();
  EXPECT_TRUE(terminal.WaitFor("Monthly Giving")) << terminal.Describe();
  EXPECT_EQ(Log(), "args: A=RWARF.ARF\nR=GIVING.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT2\r\n");
  terminal.Key("Escape");
  ExpectCleanEnd(terminal);
}

TEST_F(DeckrunEndToEnd, StartedThroughTheLauncherAsSermoraStartsIt) {
  // Sermora hands "DECKRUN" to the command interpreter with the programs' folder on the path.
  TmuxTerminal terminal(Launch({"/bin/sh", "-c", "DECKRUN"}));
  ASSERT_TRUE(terminal.started()) << terminal.start_error();
  ASSERT_TRUE(terminal.WaitFor("Deckrun 1.0")) << terminal.Describe();
  ASSERT_TRUE(terminal.WaitFor("Press INS to add")) << terminal.Describe();
  terminal.Key("Escape");
  ExpectCleanEnd(terminal);
  EXPECT_TRUE(fs::exists(data + "/RWSETUP.DAT"));
}

}  // namespace
}  // namespace deckrun
