// The built programs started from a shell with arguments: they take none but --help and
// --version, which print and end; anything else is refused with the usage. Either way the
// program starts no screen and leaves the folder it was started in as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/support/shell_command.h"
#include "tests/support/tmux_terminal.h"

namespace e2e {
namespace {

using test_support::ShellQuoted;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class ProgramArguments : public ::testing::Test {
 protected:
  // The program (by its file name in the build's program folder) run in an empty folder of its
  // own; output goes to the named place, "" for a file read back.
  Outcome Start(const std::string& program, const std::string& arguments,
                const std::string& output = "") {
    const std::string line = "cd " + ShellQuoted(folder_) + " && " +
                             ShellQuoted(std::string(E2E_BIN_DIR) + "/" + program) + " " +
                             arguments + " < /dev/null > " +
                             (output.empty() ? ShellQuoted(out_) : output) + " 2> " +
                             ShellQuoted(err_);
    const int status = std::system(line.c_str());
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test_support::ReadWholeFile(out_);
    run.err = test_support::ReadWholeFile(err_);
    std::filesystem::remove(out_);
    std::filesystem::remove(err_);
    return run;
  }
  // What the program left in its folder.
  std::vector<std::string> FolderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  test_support::ScratchFolder scratch_{"e2e-arguments"};
  const std::string folder_ = scratch_.path() + "/office";
  const std::string out_ = scratch_.path() + "/out.txt";
  const std::string err_ = scratch_.path() + "/err.txt";

  void SetUp() override { std::filesystem::create_directory(folder_); }
};

TEST_F(ProgramArguments, HelpAndVersionPrintAndAnythingElseIsRefusedWithTheUsage) {
  struct Program {
    std::string file, name;
  };
  for (const Program& program : {Program{"sermora", "sermora"}, Program{"deckrung", "deckrung"},
                                 Program{"DECKRUN", "deckrung"}}) {
    SCOPED_TRACE(program.file);
    if (!std::filesystem::exists(std::string(E2E_BIN_DIR) + "/" + program.file)) {
      ADD_FAILURE() << program.file << " is not built";
      continue;
    }
    const std::string usage = "usage: " + program.name + " [--help | --version]";
    for (const char* help : {"--help", "-h"}) {
      Outcome run = Start(program.file, help);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.out.starts_with(usage)) << run.out;
      EXPECT_EQ(run.err, "");
    }
    Outcome version = Start(program.file, "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, program.name + " 1.0\n");

    for (const char* wrong : {"--frob", "TAPES.DAT", "--help extra", "''"}) {
      SCOPED_TRACE(wrong);
      Outcome run = Start(program.file, wrong);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("takes no argument"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(usage), std::string::npos) << run.err;
    }
    // The usage that never reached its file is no success.
    if (std::filesystem::exists("/dev/full")) {
      Outcome full = Start(program.file, "--help", "/dev/full");
      EXPECT_EQ(full.status, 1);
      EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    }
    EXPECT_EQ(FolderContents(), std::vector<std::string>{}) << "the program made files";
  }
}

// In a real terminal, where the program would otherwise start its screen and make its files.
TEST_F(ProgramArguments, InATerminalAnArgumentEndsTheProgramBeforeItMakesAnyFile) {
  for (const std::string program : {"sermora", "deckrung"}) {
    SCOPED_TRACE(program);
    for (const std::string argument : {"--help", "--version", "--frob"}) {
      SCOPED_TRACE(argument);
      test_support::TerminalLaunch launch;
      launch.command = {std::string(E2E_BIN_DIR) + "/" + program, argument};
      launch.working_folder = folder_;
      launch.environment = {{"HOME", scratch_.path()},
                            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                            {"TERM", "xterm-256color"},
                            {"LANG", "C.UTF-8"}};
      test_support::TmuxTerminal session(launch);
      ASSERT_TRUE(session.started()) << session.start_error();
      ASSERT_TRUE(session.WaitForProgramEnd()) << session.Describe();
      EXPECT_EQ(session.ExitStatus(), argument == "--frob" ? 2 : 0) << session.Describe();
      EXPECT_TRUE(session.WaitFor(argument == "--version" ? program + " 1.0" : "usage: " + program))
          << session.Describe();
      EXPECT_EQ(FolderContents(), std::vector<std::string>{}) << "the program made files";
    }
  }
}

}  // namespace
}  // namespace e2e
