// The run lock lasts exactly as long as the runtime: a station killed while its runtime runs,
// or a runtime that takes the parameter file away, lets no second runtime start until the first
// has ended.
#include "deckrun/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deckrun/report_sender.h"
#include "platform/dos/environment.h"
#include "platform/dos/run_command.h"
#include "report_settings_samples.h"
#include "tests/support/scratch_folder.h"

namespace deckrun {
namespace {

// A stand-in runtime that ignores hang-ups, logs its start and its end with the output line of
// the parameter file it sees then, takes the parameter file away when asked once, and keeps
// running while RRUN.HOLD is there.
constexpr const char* kRuntime =
    "#!/bin/sh\n"
    "trap '' HUP\n"
    "echo \"start $(grep O= RWARF.ARF | tr -d '\\r')\" >> RUNS.LOG\n"
    "if [ -e RRUN.DELETE ]; then rm -f RRUN.DELETE RWARF.ARF; fi\n"
    "touch RRUN.STARTED\n"
    "while [ -e RRUN.HOLD ]; do sleep 0.02; done\n"
    "echo \"end $(grep O= RWARF.ARF 2>/dev/null | tr -d '\\r')\" >> RUNS.LOG\n";

constexpr int kMostPolls = 3000;  // 10 ms each: a bound on a hung child, no timing check
constexpr int kMostWaits = 3000;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunLockTest : public ::testing::Test {
 protected:
  RunLockTest() {
    std::ofstream(folder.File("RRUN")) << kRuntime;
    std::filesystem::permissions(folder.File("RRUN"), std::filesystem::perms::owner_all);
    environment.SetProgramFolder(folder.path());
    environment.Set("PATH", "/usr/bin:/bin");
    environment.Unset("COMSPEC");
  }

  // Sends the report as a station does: the runtime is started through the platform, keeping
  // the run lock's descriptor.
  SendOutcome Send(std::string_view destination, std::function<bool()> keep_waiting,
                   std::function<void()> before_run = {}) {
    SendSteps steps;
    steps.folder = folder.path();
    steps.keep_waiting = std::move(keep_waiting);
    steps.run = [&](std::string_view command_line, int run_lock_fd) {
      if (before_run) before_run();
      dos::RunCommand(command_line, nullptr, environment, dos::WithoutInterpreter::kShell,
                      {run_lock_fd});
    };
    return SendReport(testing::ParallelSettings(), destination, steps);
  }

  // The first station, in a process of its own, until its runtime has started.
  pid_t StartFirstStation() {
    const pid_t station = fork();
    if (station == 0) {
      Send("A", [] { return false; });
      _exit(0);
    }
    for (int i = 0; i < kMostPolls && !folder.Exists("RRUN.STARTED"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return station;
  }

  test_support::WorkingFolder folder{"runlock"};
  dos::TestEnvironment environment;
};

TEST_F(RunLockTest, ASecondStationWaitsUntilTheFirstRuntimeHasEnded) {
  struct Case {
    const char* what;
    bool station_killed;
    bool runtime_deletes_parameters;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"station killed", true, false, {"start O=F-A", "end O=F-A", "start O=F-B", "end O=F-B"}},
      {"parameter file deleted", false, true, {"start O=F-A", "end ", "start O=F-B", "end O=F-B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"RUNS.LOG", "RRUN.STARTED", "RWARF.ARF"}) {
      std::filesystem::remove(folder.File(name));
    }
    folder.Write("RRUN.HOLD", "");
    if (c.runtime_deletes_parameters) folder.Write("RRUN.DELETE", "");
    const pid_t station = StartFirstStation();
    ASSERT_GT(station, 0);
    ASSERT_TRUE(folder.Exists("RRUN.STARTED"));
    if (c.station_killed) {
      kill(station, SIGKILL);
      waitpid(station, nullptr, 0);
    }

    // The second station finds the first runtime still running: only while it waits is that
    // runtime let go. Had it not waited, its own run lets it go, after its runtime has started.
    int waits = 0;
    auto let_go = [this] { std::filesystem::remove(folder.File("RRUN.HOLD")); };
    const SendOutcome outcome = Send(
        "B",
        [&] {
          let_go();
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          return ++waits < kMostWaits;
        },
        let_go);
    if (!c.station_killed) waitpid(station, nullptr, 0);
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::kSent) << outcome.message;
    EXPECT_GT(waits, 0);
    EXPECT_EQ(Lines(folder.Read("RUNS.LOG")), c.runs);
  }
}

// Nothing stands in the lock's place: a link or a named pipe there refuses the send.
TEST_F(RunLockTest, ALinkOrPipeInTheLockFilesPlaceIsRefused) {
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "named pipe" : "symbolic link");
    std::filesystem::remove(folder.File(std::string(kRunLockFileName)));
    if (pipe) {
      ASSERT_EQ(mkfifo(folder.File(std::string(kRunLockFileName)).c_str(), 0600), 0);
    } else {
      folder.Write("yours.txt", "yours\n");
      std::filesystem::create_symlink(folder.File("yours.txt"),
                                      folder.File(std::string(kRunLockFileName)));
    }
    bool ran = false;
    SendSteps steps;
    steps.folder = folder.path();
    steps.run = [&ran](std::string_view, int) { ran = true; };
    const SendOutcome outcome = SendReport(testing::ParallelSettings(), "S", steps);
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::kNotWritten);
    EXPECT_EQ(outcome.message.rfind(std::string(kRunLockFileName), 0), 0u) << outcome.message;
    EXPECT_FALSE(ran);
    if (!pipe) {
      EXPECT_EQ(folder.Read("yours.txt"), "yours\n");
    }
  }
}

}  // namespace
}  // namespace deckrun
