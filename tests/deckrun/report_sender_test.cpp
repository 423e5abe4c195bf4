// Sending a report: which files are written, in what order, what is left alone, and that nothing
// runs when a file cannot be written, a value is refused or another station is still printing.
#include "deckrun/report_sender.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deckrun/line_file.h"
#include "deckrun_folder.h"
#include "other_station_lock.h"
#include "platform/dates/dates.h"
#include "report_settings_samples.h"

namespace deckrun {
namespace {

using Kind = SendOutcome::Kind;

using testing::OtherStationLock;
using testing::ParallelSettings;
using testing::SerialSettings;

const std::string kBlankDestination(12, ' ');

// What the run step saw: the command and both files as they stood while it ran.
struct SeenRun {
  std::vector<std::string> commands;
  std::string parameters, batch;
};

SendSteps Recording(const testing::DeckrunFolder& folder, SeenRun& seen) {
  SendSteps steps;
  steps.folder = folder.path();
  steps.run = [&folder, &seen](std::string_view command) {
    seen.commands.emplace_back(command);
    seen.parameters = folder.Read("RWARF.ARF");
    seen.batch = folder.Read("RWSER.BAT");
  };
  return steps;
}

TEST(ReportSender, ParallelWritesOnlyTheParameterFileAndLeavesAnOldBatchFile) {
  testing::DeckrunFolder folder;
  folder.Write("RWSER.BAT", "old batch\r\n");
  SeenRun seen;
  SendOutcome outcome = SendReport(ParallelSettings(), kBlankDestination, Recording(folder, seen));
  EXPECT_EQ(outcome.kind, Kind::kSent);
  EXPECT_EQ(seen.commands, std::vector<std::string>{"RRUN A=RWARF.ARF"});
  EXPECT_EQ(seen.parameters, "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=P-LPT1\r\n");
  EXPECT_EQ(folder.Read("RWSER.BAT"), "old batch\r\n");
  EXPECT_EQ(folder.Read("RWARF.ARF"), seen.parameters);
}

TEST(ReportSender, SerialWritesTheBatchFileAndRunsIt) {
  testing::DeckrunFolder folder;
  SeenRun seen;
  SendOutcome outcome = SendReport(SerialSettings(), "S           ", Recording(folder, seen));
  EXPECT_EQ(outcome.kind, Kind::kSent);
  EXPECT_EQ(seen.commands, std::vector<std::string>{"RWSER.BAT"});
  EXPECT_EQ(seen.batch,
            "ECHO OFF\r\nCLSBLUE\r\nMODE COM1:9600,N,8,1\r\nMODE LPT1:=COM1\r\n"
            "RRUN A=RWARF.ARF\r\nMODE LPT1:\r\n");
  EXPECT_EQ(seen.parameters, "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
}

TEST(ReportSender, TheBatchFileComesFirst) {
  // When the batch file cannot be written, the parameter file is not touched and nothing runs.
  testing::DeckrunFolder folder;
  folder.Write("RWARF.ARF", "previous\r\n");
  std::filesystem::create_directory(folder.File("RWSER.BAT"));
  SeenRun seen;
  SendOutcome outcome = SendReport(SerialSettings(), kBlankDestination, Recording(folder, seen));
  EXPECT_EQ(outcome.kind, Kind::kNotWritten);
  EXPECT_NE(outcome.message.find("RWSER.BAT"), std::string::npos) << outcome.message;
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_EQ(folder.Read("RWARF.ARF"), "previous\r\n");
}

TEST(ReportSender, ALongerOldParameterFileLeavesNoTrailingLines) {
  testing::DeckrunFolder folder;
  folder.Write("RWARF.ARF", std::string(5000, 'x') + "\r\nV=\"End Date\" \" 1/31/93\"\r\n");
  SeenRun seen;
  ASSERT_EQ(SendReport(ParallelSettings(), "S", Recording(folder, seen)).kind, Kind::kSent);
  EXPECT_EQ(folder.Read("RWARF.ARF"), "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
}

TEST(ReportSender, RefusedValuesWriteNothingAndRunNothing) {
  testing::DeckrunFolder folder;
  folder.Write("RWSER.BAT", "old batch\r\n");
  ReportSettings s = SerialSettings();
  s.baudrate = "9&rm";
  SeenRun seen;
  SendOutcome outcome = SendReport(s, kBlankDestination, Recording(folder, seen));
  EXPECT_EQ(outcome.kind, Kind::kRefused);
  EXPECT_NE(outcome.message.find("Baud Rate"), std::string::npos) << outcome.message;
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_EQ(folder.Read("RWSER.BAT"), "old batch\r\n");
  EXPECT_FALSE(folder.Exists("RWARF.ARF"));
}

TEST(ReportSender, AFolderThatCannotTakeTheFilesRunsNothing) {
  testing::DeckrunFolder folder;
  SeenRun seen;
  SendSteps steps = Recording(folder, seen);
  steps.folder = folder.File("missing");
  SendOutcome outcome = SendReport(ParallelSettings(), kBlankDestination, steps);
  EXPECT_EQ(outcome.kind, Kind::kNotWritten);
  EXPECT_NE(outcome.message.find("RWARF.ARF"), std::string::npos);
  EXPECT_NE(outcome.message.find("No such file or directory"), std::string::npos)
      << outcome.message;
  EXPECT_TRUE(seen.commands.empty());
}

// Files may not grow beyond a few bytes while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

TEST(ReportSender, AFileWrittenOnlyInPartRunsNothingAndSaysWhy) {
  for (bool serial : {false, true}) {
    testing::DeckrunFolder folder;
    SeenRun seen;
    SendOutcome outcome;
    {
      FileSizeLimit limit(20);
      outcome = SendReport(serial ? SerialSettings() : ParallelSettings(), kBlankDestination,
                           Recording(folder, seen));
    }
    EXPECT_EQ(outcome.kind, Kind::kNotWritten);
    EXPECT_NE(outcome.message.find(serial ? "RWSER.BAT" : "RWARF.ARF"), std::string::npos)
        << outcome.message;
    EXPECT_NE(outcome.message.find("File too large"), std::string::npos) << outcome.message;
    EXPECT_TRUE(seen.commands.empty());
  }
}

TEST(ReportSender, WaitsWhileAnotherStationSendsAndGoesOnWhenItEnds) {
  testing::DeckrunFolder folder;
  folder.Write("RWARF.ARF", "the other station's lines\r\n");
  OtherStationLock other(folder.File("RWARF.ARF"));
  ASSERT_TRUE(other.locked());
  SeenRun seen;
  SendSteps steps = Recording(folder, seen);
  int waits = 0;
  steps.keep_waiting = [&] {
    ++waits;
    // While this station waits, the other's file is as it left it.
    EXPECT_EQ(folder.Read("RWARF.ARF"), "the other station's lines\r\n");
    if (waits == 3) other.Release();
    return true;
  };
  EXPECT_EQ(SendReport(ParallelSettings(), "S", steps).kind, Kind::kSent);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(seen.parameters, "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
}

TEST(ReportSender, GivingUpTheWaitWritesNothingAndRunsNothing) {
  testing::DeckrunFolder folder;
  folder.Write("RWARF.ARF", "the other station's lines\r\n");
  OtherStationLock other(folder.File("RWARF.ARF"));
  SeenRun seen;
  SendSteps steps = Recording(folder, seen);
  steps.keep_waiting = [] { return false; };
  SendOutcome outcome = SendReport(SerialSettings(), "S", steps);
  EXPECT_EQ(outcome.kind, Kind::kCancelled);
  EXPECT_FALSE(outcome.message.empty());
  EXPECT_TRUE(seen.commands.empty());
  EXPECT_EQ(folder.Read("RWARF.ARF"), "the other station's lines\r\n");
  EXPECT_FALSE(folder.Exists("RWSER.BAT"));
}

TEST(ReportSender, TwoProcessesPrintOneAfterTheOther) {
  testing::DeckrunFolder folder;
  int started[2], go[2], seen_pipe[2];
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(seen_pipe), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first station: while its run goes on, the parameter file must stay its own.
    SendSteps steps;
    steps.folder = folder.path();
    steps.run = [&](std::string_view) {
      char byte = 'r';
      (void)!write(started[1], &byte, 1);
      (void)!read(go[0], &byte, 1);
      usleep(100 * 1000);
      std::string during = folder.Read("RWARF.ARF");
      (void)!write(seen_pipe[1], during.data(), during.size());
    };
    ReportSettings first = ParallelSettings();
    first.repdef = "FIRST.RPT   ";
    SendReport(first, "S", steps);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(started[0], &byte, 1), 1);
  SendSteps steps;
  steps.folder = folder.path();
  int waits = 0;
  steps.keep_waiting = [&] {
    if (waits++ == 0) (void)!write(go[1], &byte, 1);
    usleep(5 * 1000);
    return true;
  };
  std::string at_our_run;
  steps.run = [&](std::string_view) { at_our_run = folder.Read("RWARF.ARF"); };
  ReportSettings second = ParallelSettings();
  second.repdef = "SECOND.RPT  ";
  EXPECT_EQ(SendReport(second, "S", steps).kind, Kind::kSent);
  int status = 0;
  waitpid(child, &status, 0);
  close(seen_pipe[1]);
  std::string during_first;
  char buffer[256];
  for (ssize_t got; (got = read(seen_pipe[0], buffer, sizeof buffer)) > 0;) {
    during_first.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_GT(waits, 0);
  EXPECT_EQ(during_first, "R=FIRST.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
  EXPECT_EQ(at_our_run, "R=SECOND.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
  for (int fd : {started[0], started[1], go[0], go[1], seen_pipe[0]}) close(fd);
}

TEST(ReportSender, FilesAreSharedWithTheGroupButNotTheWorld) {
  testing::DeckrunFolder folder;
  mode_t previous = umask(0002);
  SeenRun seen;
  SendReport(SerialSettings(), kBlankDestination, Recording(folder, seen));
  umask(previous);
  for (const char* name : {"RWARF.ARF", "RWSER.BAT"}) {
    auto perms = std::filesystem::status(folder.File(name)).permissions();
    using std::filesystem::perms;
    EXPECT_NE(perms & perms::group_write, perms::none) << name;
    EXPECT_EQ(perms & perms::others_write, perms::none) << name;
  }
}

}  // namespace
}  // namespace deckrun
