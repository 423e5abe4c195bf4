// Sending a report: which files are written, in what order, what is left alone, and that nothing
// runs when a file cannot be written, a value is refused or another station is still printing.
#include "deckrun/report_sender.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "deckrun/line_file.h"
#include "deckrun/run_lock.h"
#include "other_station_lock.h"
#include "platform/dates/dates.h"
#include "report_settings_samples.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_folder.h"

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

SendSteps Recording(const test_support::WorkingFolder& folder, SeenRun& seen) {
  SendSteps steps;
  steps.folder = folder.path();
  steps.run = [&folder, &seen](std::string_view command, int) {
    seen.commands.emplace_back(command);
    seen.parameters = folder.Read("RWARF.ARF");
    seen.batch = folder.Read("RWSER.BAT");
  };
  return steps;
}

TEST(ReportSender, ParallelWritesOnlyTheParameterFileAndLeavesAnOldBatchFile) {
  test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
  folder.Write("RWARF.ARF", std::string(5000, 'x') + "\r\nV=\"End Date\" \" 1/31/93\"\r\n");
  SeenRun seen;
  ASSERT_EQ(SendReport(ParallelSettings(), "S", Recording(folder, seen)).kind, Kind::kSent);
  EXPECT_EQ(folder.Read("RWARF.ARF"), "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
}

TEST(ReportSender, RefusedValuesWriteNothingAndRunNothing) {
  test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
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

using test_support::FileSizeLimit;

TEST(ReportSender, AFileWrittenOnlyInPartRunsNothingAndSaysWhy) {
  for (bool serial : {false, true}) {
    test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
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
  test_support::WorkingFolder folder{"deckrun"};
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

// Long enough that it only runs out when the other station is truly stuck, never for a slow
// machine.
constexpr int kGenerousMs = 60000;

// The first station looks at its parameter file only once the second has been refused the lock
// a few times: whatever the second would write before or while it waits is there to see.
TEST(ReportSender, TwoProcessesPrintOneAfterTheOther) {
  test_support::WorkingFolder folder{"deckrun"};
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
    steps.run = [&](std::string_view, int) {
      char byte = 'r';
      (void)!write(started[1], &byte, 1);
      struct pollfd told {
        go[0], POLLIN, 0
      };
      if (poll(&told, 1, kGenerousMs) != 1) _exit(3);  // the second station never waited
      std::string during = folder.Read("RWARF.ARF");
      (void)!write(seen_pipe[1], during.data(), during.size());
    };
    ReportSettings first = ParallelSettings();
    first.repdef = "FIRST.RPT   ";
    _exit(SendReport(first, "S", steps).kind == Kind::kSent ? 0 : 2);
  }
  char byte = 0;
  ASSERT_EQ(read(started[0], &byte, 1), 1);
  SendSteps steps;
  steps.folder = folder.path();
  int waits = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  steps.keep_waiting = [&] {
    if (++waits == 3) (void)!write(go[1], &byte, 1);
    usleep(5 * 1000);  // the pause between tries
    return std::chrono::steady_clock::now() < give_up;
  };
  std::string at_our_run;
  steps.run = [&](std::string_view, int) { at_our_run = folder.Read("RWARF.ARF"); };
  ReportSettings second = ParallelSettings();
  second.repdef = "SECOND.RPT  ";
  EXPECT_EQ(SendReport(second, "S", steps).kind, Kind::kSent);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first station: " << status;
  close(seen_pipe[1]);
  std::string during_first;
  char buffer[256];
  for (ssize_t got; (got = read(seen_pipe[0], buffer, sizeof buffer)) > 0;) {
    during_first.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_GE(waits, 3);
  EXPECT_EQ(during_first, "R=FIRST.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
  EXPECT_EQ(at_our_run, "R=SECOND.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
  for (int fd : {started[0], started[1], go[0], go[1], seen_pipe[0]}) close(fd);
}

TEST(ReportSender, FilesAreSharedWithTheGroupButNotTheWorld) {
  test_support::WorkingFolder folder{"deckrun"};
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

// Whoever prints, and with whatever umask, the two files take the owner and modes of the
// definitions file beside them, so that every station of the folder can replace them later.
TEST(ReportSender, FilesTakeTheOwnerAndModesOfTheDefinitionsFile) {
  test_support::WorkingFolder folder{"deckrun"};
  folder.Write("RWSETUP.DAT", "");
  ASSERT_EQ(::chmod(folder.File("RWSETUP.DAT").c_str(), 0660), 0);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(folder.File("RWSETUP.DAT").c_str(), 65534, 65534), 0);
  struct stat like {};
  ASSERT_EQ(::stat(folder.File("RWSETUP.DAT").c_str(), &like), 0);
  mode_t previous = umask(077);
  SeenRun seen;
  SendReport(SerialSettings(), kBlankDestination, Recording(folder, seen));
  umask(previous);
  ASSERT_EQ(seen.commands.size(), 1u);
  for (const char* name : {"RWARF.ARF", "RWSER.BAT", "RWRUN.LCK"}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.File(name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0660u) << name;
    EXPECT_EQ(info.st_gid, like.st_gid) << name;
    if (root) EXPECT_EQ(info.st_uid, like.st_uid) << name;
  }
}

// The names of the files in the folder, to see that nothing was left behind.
std::vector<std::string> FilesIn(const test_support::WorkingFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    // The run lock's file is made once and stays, as the folder's own.
    if (entry.path().filename() == kRunLockFileName) continue;
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReportSender, AReportWithoutAnOutputPortTypeRunsTheRuntimeAndWritesNoBatchFile) {
  test_support::WorkingFolder folder{"deckrun"};
  ReportSettings s = SerialSettings();
  s.outputport = "   ";  // saved with Ok right after its name
  SeenRun seen;
  EXPECT_EQ(SendReport(s, kBlankDestination, Recording(folder, seen)).kind, Kind::kSent);
  EXPECT_EQ(seen.commands, std::vector<std::string>{"RRUN A=RWARF.ARF"});
  EXPECT_FALSE(folder.Exists("RWSER.BAT"));
}

// In a shared folder anyone who may write there could put a link in place of either file.
TEST(ReportSender, NeitherFileIsWrittenThroughASymbolicLink) {
  for (const char* linked : {"RWARF.ARF", "RWSER.BAT"}) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(linked) + (dangling ? " dangling" : ""));
      test_support::WorkingFolder folder{"deckrun"};
      folder.Write("yours.txt", "a file of yours\n");
      std::filesystem::create_symlink(folder.File(dangling ? "nothing-yet" : "yours.txt"),
                                      folder.File(linked));
      SeenRun seen;
      SendOutcome outcome =
          SendReport(SerialSettings(), kBlankDestination, Recording(folder, seen));
      EXPECT_EQ(outcome.kind, Kind::kNotWritten);
      EXPECT_EQ(outcome.message.rfind(std::string(linked) + " is a symbolic link", 0), 0u)
          << outcome.message;
      EXPECT_TRUE(seen.commands.empty());
      EXPECT_EQ(folder.Read("yours.txt"), "a file of yours\n");
      EXPECT_FALSE(folder.Exists("nothing-yet"));
      EXPECT_TRUE(std::filesystem::is_symlink(folder.File(linked)));
      // The other file is as it was: not there.
      std::vector<std::string> expected = {linked, "yours.txt"};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(FilesIn(folder), expected);
    }
  }
}

// Runs send as a station user who is not the files' owner (root may write anything, so a test
// run as root tries it as "nobody" in a child process). Returns the message of the outcome.
std::string SendAsOrdinaryUser(const std::function<std::string()>& send) {
  if (geteuid() != 0) return send();
  int result[2];
  if (pipe(result) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    std::string message = "could not become nobody";
    if (setgid(65534) == 0 && setuid(65534) == 0) message = send();
    (void)!write(result[1], message.data(), message.size());
    _exit(0);
  }
  close(result[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<std::size_t>(got));
  }
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return message;
}

TEST(ReportSender, AFileThatExistsButMayNotBeWrittenIsNamedAsSuch) {
  for (const char* name : {"RWARF.ARF", "RWSER.BAT"}) {
    SCOPED_TRACE(name);
    test_support::WorkingFolder folder{"deckrun"};
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    folder.Write(name, "kept\r\n");
    std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    std::string message = SendAsOrdinaryUser([&folder] {
      SendSteps steps;
      steps.folder = folder.path();
      steps.run = [](std::string_view, int) { _exit(3); };  // must not run
      return SendReport(SerialSettings(), kBlankDestination, steps).message;
    });
    EXPECT_EQ(message, std::string(name) +
                           " is there but may not be written: Permission denied. The report "
                           "was not printed.");
    EXPECT_EQ(folder.Read(name), "kept\r\n");
  }
}

TEST(ReportSender, ABatchFileThatCannotBeWrittenLeavesBothFilesAsTheyWere) {
  for (bool parameters_before : {false, true}) {
    SCOPED_TRACE(parameters_before ? "parameter file there before" : "no parameter file");
    test_support::WorkingFolder folder{"deckrun"};
    folder.Write("RWSER.BAT", "old batch\r\n");
    if (parameters_before) folder.Write("RWARF.ARF", "previous\r\n");
    const std::vector<std::string> before = FilesIn(folder);
    SeenRun seen;
    SendOutcome outcome;
    {
      FileSizeLimit limit(20);  // the new batch file does not fit, as on a full disk
      outcome = SendReport(SerialSettings(), kBlankDestination, Recording(folder, seen));
    }
    EXPECT_EQ(outcome.kind, Kind::kNotWritten);
    EXPECT_EQ(outcome.message.rfind("RWSER.BAT could not be written in full: File too large", 0),
              0u)
        << outcome.message;
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_EQ(folder.Read("RWSER.BAT"), "old batch\r\n");
    EXPECT_EQ(folder.Read("RWARF.ARF"), parameters_before ? "previous\r\n" : "");
    EXPECT_EQ(FilesIn(folder), before) << "nothing new is left behind";
  }
}

// The station before this one took away a parameter file it had made: the lock this station got
// on it counts for nothing, and the send goes on with a file the name stands for.
TEST(ReportSender, ALockOnAFileTakenAwayMeanwhileIsTakenAgainOnTheNewOne) {
  test_support::WorkingFolder folder{"deckrun"};
  auto other = std::make_unique<OtherStationLock>(folder.File("RWARF.ARF"));
  ASSERT_TRUE(other->locked());
  SeenRun seen;
  SendSteps steps = Recording(folder, seen);
  steps.keep_waiting = [&] {
    std::filesystem::remove(folder.File("RWARF.ARF"));
    other.reset();
    return true;
  };
  EXPECT_EQ(SendReport(ParallelSettings(), "S", steps).kind, Kind::kSent);
  EXPECT_EQ(seen.parameters, "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n");
  EXPECT_EQ(folder.Read("RWARF.ARF"), seen.parameters);
}

// Whatever someone who may write in the shared folder puts under either name, the send refuses
// it by name or replaces the name with a file of its own: nothing outside the folder changes.
TEST(ReportSender, AnythingPlantedUnderEitherNameIsRefusedOrReplacedAndNothingOutsideChanges) {
  struct Planted {
    const char* what;
    bool needs_root;
    // Puts the thing under path; outside is a file in another folder.
    std::function<void(const std::string& path, const std::string& outside)> plant;
    const char* refusal;  // how the message goes on after the name; nullptr: the send goes on
  };
  const Planted cases[] = {
      {"a symbolic link to a file outside", false,
       [](const std::string& path, const std::string& outside) {
         std::filesystem::create_symlink(outside, path);
       },
       " is a symbolic link"},
      {"a hard link to a file outside", false,
       [](const std::string& path, const std::string& outside) {
         std::filesystem::create_hard_link(outside, path);
       },
       nullptr},
      {"a named pipe", false,
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
       },
       " is a named pipe, not a file"},
      {"a folder", false,
       [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); },
       " is a folder, not a file"},
      {"a device", true,
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
       },
       " is a device, not a file"},
      {"another user's file, linked from outside", true,
       [](const std::string& path, const std::string& outside) {
         ASSERT_EQ(chown(outside.c_str(), 65534, 65534), 0);
         std::filesystem::create_hard_link(outside, path);
       },
       nullptr},
  };
  const std::string expected_parameters = "R=DEPOSIT.RPT\r\nD=DBS00001.DEF\r\nO=S\r\n";
  for (const char* name : {"RWARF.ARF", "RWSER.BAT"}) {
    for (const Planted& c : cases) {
      SCOPED_TRACE(std::string(name) + " is " + c.what);
      if (c.needs_root && geteuid() != 0) continue;
      test_support::WorkingFolder folder{"deckrun"};
      test_support::ScratchFolder elsewhere{"deckrun-outside"};
      elsewhere.Write("yours.txt", "a file of yours\n");
      const std::string outside = elsewhere.File("yours.txt");
      c.plant(folder.File(name), outside);
      struct stat planted {};
      ASSERT_EQ(lstat(folder.File(name).c_str(), &planted), 0);
      const std::vector<std::string> before = FilesIn(folder);
      SeenRun seen;
      SendOutcome outcome = SendReport(SerialSettings(), "S", Recording(folder, seen));
      EXPECT_EQ(elsewhere.Read("yours.txt"), "a file of yours\n");
      struct stat now {};
      ASSERT_EQ(lstat(outside.c_str(), &now), 0);
      EXPECT_EQ(now.st_nlink, 1u) << "the name in the folder is no longer a link to it";
      if (c.refusal != nullptr) {
        EXPECT_EQ(outcome.kind, Kind::kNotWritten);
        EXPECT_EQ(outcome.message.rfind(std::string(name) + c.refusal, 0), 0u) << outcome.message;
        EXPECT_NE(outcome.message.find("The report was not printed."), std::string::npos);
        EXPECT_TRUE(seen.commands.empty());
        ASSERT_EQ(lstat(folder.File(name).c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, planted.st_ino) << "what was planted is left as it was";
        EXPECT_EQ(now.st_mode & S_IFMT, planted.st_mode & S_IFMT);
        EXPECT_EQ(FilesIn(folder), before) << "nothing new is left behind";
      } else {
        EXPECT_EQ(outcome.kind, Kind::kSent) << outcome.message;
        EXPECT_EQ(seen.parameters, expected_parameters);
        EXPECT_FALSE(seen.batch.empty());
        EXPECT_EQ(folder.Read("RWARF.ARF"), expected_parameters);
        EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"RWARF.ARF", "RWSER.BAT"}));
      }
    }
  }
}

}  // namespace
}  // namespace deckrun
