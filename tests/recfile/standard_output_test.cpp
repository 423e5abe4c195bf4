// The program as a shell runs it, its standard output on a full disk (/dev/full): a command
// whose output never arrived must not end with status 0, and says why; the man page's restore
// example then stops before it moves the data file away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/recfile/tool_fixture.h"
#include "tests/support/shell_command.h"

namespace {

using namespace recfile_test;
using test_support::ShellQuoted;

class FullOutputTest : public TapeFileTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TapeFileTest::SetUp();
    if (HasFatalFailure()) return;
    MakeCategoryFile("CATEGORY\nYouth\n");
    if (HasFatalFailure()) return;
    Write("in.csv", "DATE,TITLE,CATEGORY\n1993-01-05,Night,Youth\n1993-01-06,Day,Youth\n");
    ASSERT_EQ(Recfile({"import", data_, File("in.csv")}).status, 0);
  }
  std::string ExportCsv() const { return Recfile({"export", data_}).out; }
  // The exit status of a shell command line run in the scratch folder, its errors in err.
  int Shell(const std::string& line, std::string& err) {
    const std::string err_file = File("stderr.txt");
    const std::string command =
        "cd " + ShellQuoted(folder_) + " && { " + line + "; } 2> " + ShellQuoted(err_file);
    const int status = std::system(command.c_str());
    err = Read("stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The program's command line for the shell.
  static std::string Program(const std::vector<std::string>& args) {
    std::string line = ShellQuoted(RECFILE_PROGRAM);
    for (const std::string& arg : args) line += " " + ShellQuoted(arg);
    return line;
  }
};

TEST_F(FullOutputTest, EveryCommandThatPrintsFailsWithTheReasonWhenNothingCouldBeWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"decl", data_},   {"info", data_}, {"verify", data_},
      {"export", data_}, {"--help"},      {"--version"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    std::string err;
    // The same command into a file works, and writes something.
    ASSERT_EQ(Shell(Program(args) + " > out.txt", err), 0) << err;
    EXPECT_FALSE(Read("out.txt").empty());
    EXPECT_EQ(Shell(Program(args) + " > /dev/full", err), 1);
    EXPECT_NE(err.find("writing the standard output failed: No space left on device"),
              std::string::npos)
        << err;
  }
}

// The restore example of recfile(1), run as printed, with the declaration's file on a full
// disk: it stops at the failed `recfile decl`, and the data file stays where it was.
TEST_F(FullOutputTest, TheManPagesRestoreStopsAtTheFirstFailure) {
  const std::string page = ReadAll(RECFILE_MAN_PAGE);
  const size_t example = page.find("Restore the tapes");
  ASSERT_NE(example, std::string::npos);
  const size_t start = page.find(".RS\n", example) + 4;
  const size_t end = page.find(".RE\n", start);
  ASSERT_LT(start, end);
  std::string script = page.substr(start, end - start);
  // The page's escapes for a minus sign.
  for (size_t at; (at = script.find("\\-")) != std::string::npos;) script.replace(at, 2, "-");
  Write("restore.sh", script);
  Write("tapes.csv", ExportCsv());
  const std::string before = Read("TAPES.DAT");
  std::filesystem::remove(File("tapes.decl"));  // the fixture's own
  std::filesystem::create_symlink("/dev/full", File("tapes.decl"));

  std::string err;
  const std::string path = std::filesystem::path(RECFILE_PROGRAM).parent_path().string();
  EXPECT_NE(Shell("PATH=" + ShellQuoted(path) + ":\"$PATH\" sh restore.sh", err), 0);
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(Read("TAPES.DAT"), before) << "the data file was moved or changed";
  EXPECT_FALSE(std::filesystem::exists(File("TAPES.DAT.old")));

  // With room on the disk the same example restores the tapes.
  std::filesystem::remove(File("tapes.decl"));
  ASSERT_EQ(Shell("PATH=" + ShellQuoted(path) + ":\"$PATH\" sh restore.sh", err), 0) << err;
  EXPECT_EQ(ExportCsv(), Read("tapes.csv"));
}

}  // namespace
