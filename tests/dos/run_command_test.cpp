// Running a command line: trimming, the interpreter, the search path, the terminal hand-over and
// the exit status.
#include "platform/dos/run_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "tests/support/scratch_folder.h"

namespace {

using test_support::FileExists;
using test_support::ReadWholeFile;
using test_support::ScratchFolder;

// A terminal that records what it is asked to do and whether a marker file existed at the time.
class RecordingTerminal : public term::Backend {
 public:
  // The marker is a path the command under test is expected to create; it is looked up at each
  // hand-over, so it need not exist yet here.
  explicit RecordingTerminal(std::string marker) : marker_(std::move(marker)) {}
  // Adds up cells rather than calls, so a test can compare the total with the size of the screen
  // however the drawing is split into runs.
  void WriteRun(int, int, const term::Cell*, int count) override { cells_written += count; }
  void SetCursor(int row, int column, bool visible, bool) override {
    calls.push_back("cursor " + std::to_string(row) + "," + std::to_string(column) +
                    (visible ? " shown" : " hidden"));
  }
  void Flush() override { calls.push_back("flush"); }
  term::InputEvent ReadEvent(int) override { return {}; }
  void Beep(int, int) override {}
  void Suspend() override {
    // With a command that creates the marker, "before" here and "after" in Resume together prove
    // that the command ran between the two calls.
    calls.push_back(std::string("suspend") + (FileExists(marker_) ? " after" : " before"));
  }
  void Resume() override {
    calls.push_back(std::string("resume") + (FileExists(marker_) ? " after" : " before"));
  }
  bool HasMouse() const override { return false; }
  bool DrawsUtf8() const override { return true; }
  std::vector<std::string> calls;
  int cells_written = 0;

 private:
  std::string marker_;
};

// Each test starts without COMSPEC, so lines go through /bin/sh unless the test names an
// interpreter itself.
class RunCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Unset("COMSPEC");
    environment_.SetProgramFolder(scratch_.Subfolder("programs"));
    // The system folders stay on the path because the command lines use touch, sleep and cut.
    environment_.Set("PATH", scratch_.Subfolder("elsewhere") + ":/usr/bin:/bin");
  }
  ScratchFolder scratch_{"dos-test"};
  dos::TestEnvironment environment_;
};

// Only the tail is cut: spaces, tabs, carriage returns, line feeds and backspaces. Leading and
// inner blanks stay, so "A \t B   " becomes "A \t B", and a line of nothing but blanks becomes
// empty.
TEST(TrimCommandLine, TrailingJunkGoes) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"DECKRUN", "DECKRUN"},
      {"DECKRUN      ", "DECKRUN"},
      {"RRUN A=RWARF.ARF \t\r\n\b \b", "RRUN A=RWARF.ARF"},
      {"  RWSER.BAT", "  RWSER.BAT"},
      {"A \t B   ", "A \t B"},
      {" \t\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::TrimCommandLine(c.line), c.expected) << c.line;
}

TEST_F(RunCommand, InterpreterAndSearchPath) {
  dos::ChildLaunch launch = dos::CommandLaunch("DECKRUN   ", environment_);
  ASSERT_EQ(launch.argv, (std::vector<std::string>{"/bin/sh", "-c", "DECKRUN"}));
  std::string expected_path =
      "PATH=" + scratch_.File("programs") + ":" + scratch_.File("elsewhere") + ":/usr/bin:/bin";
  // Counting the entries catches a second PATH added beside the inherited one, which would leave
  // it to the reader of the environment which of the two counts.
  int path_entries = 0;
  for (const std::string& entry : launch.environment) {
    if (entry.rfind("PATH=", 0) == 0) {
      ++path_entries;
      EXPECT_EQ(entry, expected_path);
    }
  }
  EXPECT_EQ(path_entries, 1);

  std::string interpreter = scratch_.Script("programs/COMMAND.COM", "exit 0");
  environment_.Set("COMSPEC", "COMMAND.COM");  // found along the search path
  launch = dos::CommandLaunch("RWSER.BAT\r\n", environment_);
  EXPECT_EQ(launch.argv, (std::vector<std::string>{interpreter, "/C", "RWSER.BAT"}));

  // An interpreter that cannot be found gives an empty argv, not a fallback to /bin/sh.
  environment_.Set("COMSPEC", scratch_.File("no-such-interpreter"));
  EXPECT_TRUE(dos::CommandLaunch("DECKRUN", environment_).argv.empty());
}

TEST_F(RunCommand, TheProgramsOwnFolderComesFirst) {
  // Both scripts write to the same file, so its content tells which of the two DECKRUNs was run.
  scratch_.Script("programs/DECKRUN", "echo installed > " + scratch_.File("ran"));
  scratch_.Script("elsewhere/DECKRUN", "echo other > " + scratch_.File("ran"));
  dos::CommandOutcome outcome = dos::RunCommand("DECKRUN", nullptr, environment_);
  EXPECT_TRUE(outcome.exit.Succeeded()) << dos::DescribeCommandFailure(outcome);
  EXPECT_EQ(ReadWholeFile(scratch_.File("ran")), "installed\n");
}

TEST_F(RunCommand, ExitStatusAndSignalsOfTheCommand) {
  struct Case {
    const char* line;
    bool exited;
    int code;
  };
  // When exited is false, code holds the signal number instead of an exit status. $$ is the shell
  // itself, so the kill lines end the very process being waited for.
  const Case cases[] = {
      {"exit 0", true, 0},
      {"exit 3", true, 3},
      {"no-such-command-anywhere 2>/dev/null", true, 127},
      {"kill -INT $$", false, SIGINT},  // the command gets default interrupt handling
      {"kill -QUIT $$", false, SIGQUIT},
  };
  for (const Case& c : cases) {
    dos::ChildExit exit = dos::RunCommand(c.line, nullptr, environment_).exit;
    EXPECT_TRUE(exit.started) << c.line;
    EXPECT_EQ(exit.exited, c.exited) << c.line;
    EXPECT_EQ(exit.code, c.code) << c.line;
  }
}

TEST_F(RunCommand, AFakeInterpreterGetsSlashCAndTheTrimmedLine) {
  // The script prints each argument in brackets on a line of its own. A command line split at its
  // space would show as [RRUN] and [A=RWARF.ARF], and blanks left at the end would show inside the
  // bracket.
  scratch_.Script("programs/FAKESHELL",
                  "for a in \"$@\"; do echo \"[$a]\"; done > " + scratch_.File("arguments"));
  environment_.Set("COMSPEC", "FAKESHELL");
  dos::CommandOutcome outcome = dos::RunCommand("RRUN A=RWARF.ARF   \t", nullptr, environment_);
  EXPECT_TRUE(outcome.exit.Succeeded()) << dos::DescribeCommandFailure(outcome);
  EXPECT_EQ(ReadWholeFile(scratch_.File("arguments")), "[/C]\n[RRUN A=RWARF.ARF]\n");
}

TEST_F(RunCommand, AMissingInterpreterIsReportedAndLeavesTheTerminalAlone) {
  environment_.Set("COMSPEC", "NO-SUCH-SHELL");
  RecordingTerminal terminal(scratch_.File("marker"));
  dos::CommandOutcome outcome = dos::RunCommand("DECKRUN", &terminal, environment_);
  EXPECT_FALSE(outcome.exit.started);
  EXPECT_TRUE(dos::CommandDidNotStart(outcome));
  EXPECT_EQ(dos::DescribeCommandFailure(outcome), "NO-SUCH-SHELL was not found.");
  // Not even the cursor is moved: the interpreter has to be looked up before the hand-over begins.
  EXPECT_TRUE(terminal.calls.empty());
}

TEST_F(RunCommand, TheTerminalIsHandedOverForTheCommandAndTakenBack) {
  RecordingTerminal terminal(scratch_.File("marker"));
  dos::RunCommand("touch " + scratch_.File("marker"), &terminal, environment_);
  // The order matters: the cursor is placed and flushed while the screen still belongs to the
  // program, then comes the suspend, and the resume follows only once the command has ended.
  EXPECT_EQ(terminal.calls, (std::vector<std::string>{"cursor 25,1 shown", "flush",
                                                      "suspend before", "resume after"}));
}

TEST_F(RunCommand, InterruptsReachTheCommandNotTheProgram) {
  struct sigaction before {};
  // A null new action only reads the current one, so the handling is recorded without being
  // changed.
  sigaction(SIGINT, nullptr, &before);
  // The command interrupts its parent, as Ctrl-C in the terminal would the whole process group.
  dos::ChildExit exit =
      dos::RunCommand("kill -INT $PPID; kill -QUIT $PPID; exit 5", nullptr, environment_).exit;
  EXPECT_TRUE(exit.exited);
  // Both signals would end a process with default handling. Status 5 shows that the shell got past
  // the two kills to its last step.
  EXPECT_EQ(exit.code, 5);  // and this test process is still here
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the program's own handling is back";
}

}  // namespace

namespace {

TEST_F(RunCommand, OnTheScreensTerminalTheWholeScreenIsDrawnAgain) {
  RecordingTerminal terminal(scratch_.File("marker"));
  screen::AttachBackend(&terminal);
  screen::Current().Write(1, 1, "table", 0x1E);
  screen::Current().Present();
  // The first Present has already drawn cells and made calls; clearing both records leaves only
  // what RunCommand causes.
  terminal.cells_written = 0;
  terminal.calls.clear();
  // RunCommand is called below with the line alone, so it takes the environment set here and the
  // attached screen's terminal. Both are detached again before the test ends, since they point to
  // objects that die with it.
  dos::SetEnvironment(&environment_);
  dos::CommandOutcome outcome = dos::RunCommand("touch " + scratch_.File("marker"));
  dos::SetEnvironment(nullptr);
  screen::AttachBackend(nullptr);
  EXPECT_TRUE(outcome.exit.Succeeded()) << dos::DescribeCommandFailure(outcome);
  // Entries 0 and 1 are the cursor placement and the flush that come before the suspend.
  EXPECT_EQ(terminal.calls.at(2), "suspend before");
  EXPECT_EQ(terminal.calls.at(3), "resume after");
  // Only the word "table" was written to the screen, so a redraw limited to changed cells would
  // count far fewer than rows times columns.
  EXPECT_EQ(terminal.cells_written, screen::kRows * screen::kColumns);
}

}  // namespace

namespace {

// What the user is told of each way a command can go wrong.
TEST_F(RunCommand, EveryFailureIsNamedWithItsReason) {
  scratch_.Script("programs/SELFKILL", "kill -TERM $$");
  scratch_.Script("programs/NOTRUNNABLE", "exit 0");
  // Mode 0644 has no execute bit, so the file is found but cannot be run, which must be told apart
  // from a missing one.
  chmod(scratch_.File("programs/NOTRUNNABLE").c_str(), 0644);
  scratch_.Script("programs/SHELL127", "exit 127");
  const std::string not_runnable = scratch_.File("programs/NOTRUNNABLE");
  struct Case {
    std::string comspec;  // "" runs through /bin/sh
    std::string line;
    bool did_not_start;
    std::string told;
  };
  // A shell reports a program killed by a signal as 128 plus the signal number, so SELFKILL's
  // death by signal 15 can arrive as status 143. The text expected is the same as for a direct
  // kill.
  const Case cases[] = {
      {"", "exit 0", false, ""},
      {"", "RRUN A=RWARF.ARF 2>/dev/null", true, "RRUN was not found."},
      {"", not_runnable + " 2>/dev/null", true, not_runnable + " is not executable."},
      {"", "exit 3", false, "It ended with exit status 3."},
      {"", "kill -KILL $$", false, "It was killed by signal 9 (Killed)."},
      // The shell ran the program and tells its death by its own exit status.
      {"", "SELFKILL", false, "It was killed by signal 15 (Terminated)."},
      {"NO-SUCH-SHELL", "RRUN A=RWARF.ARF", true, "NO-SUCH-SHELL was not found."},
      // Only the plain shell's 127 means "not found"; an interpreter's status is its own.
      {"SHELL127", "RRUN A=RWARF.ARF", false, "It ended with exit status 127."},
  };
  for (const Case& c : cases) {
    if (!c.comspec.empty()) {
      environment_.Set("COMSPEC", c.comspec);
    } else {
      // The environment is shared by all rows, so an interpreter set by an earlier row has to be
      // removed for a row that wants the plain shell.
      environment_.Unset("COMSPEC");
    }
    dos::CommandOutcome outcome = dos::RunCommand(c.line, nullptr, environment_);
    EXPECT_EQ(dos::DescribeCommandFailure(outcome), c.told) << c.line;
    EXPECT_EQ(dos::CommandDidNotStart(outcome), c.did_not_start) << c.line;
    // This stays 0 even for the rows killed by a signal: it names a signal that reached the
    // program during the wait, not the one that ended the command.
    EXPECT_EQ(outcome.ended_for, 0) << c.line;
  }
}

// The line's own exit status is the answer: the test succeeds only if the shell's group number
// equals its process number, which makes it the group's leader.
TEST_F(RunCommand, TheCommandLeadsAProcessGroupOfItsOwn) {
  // Field 5 of /proc/PID/stat is the process group.
  dos::CommandOutcome outcome =
      dos::RunCommand("[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = \"$$\" ]", nullptr, environment_);
  EXPECT_TRUE(outcome.exit.Succeeded()) << dos::DescribeCommandFailure(outcome);
}

// A shell left stopped would never reach "exit 4", so that status shows it was continued.
TEST_F(RunCommand, ACommandStoppedByCtrlZGoesOn) {
  dos::CommandOutcome outcome = dos::RunCommand("kill -TSTP $$; exit 4", nullptr, environment_);
  EXPECT_EQ(dos::DescribeCommandFailure(outcome), "It ended with exit status 4.");
}

// The program's own handling of hang-ups, as the terminal backend installs it.
volatile sig_atomic_t g_signals_seen = 0;
volatile sig_atomic_t g_last_signal = 0;
// Runs as a signal handler, so it does no more than set volatile sig_atomic_t variables, which is
// allowed at any point of interruption.
void NoteSignal(int signal_number) {
  g_signals_seen = g_signals_seen + 1;
  g_last_signal = signal_number;
}

// Installs a recording handler for hang-up and termination around each test. The previous actions
// are saved and put back, because later tests in the same process would otherwise inherit the
// handler.
class RunCommandSignals : public RunCommand {
 protected:
  void SetUp() override {
    RunCommand::SetUp();
    g_signals_seen = 0;
    g_last_signal = 0;
    struct sigaction note {};
    note.sa_handler = NoteSignal;
    sigemptyset(&note.sa_mask);
    sigaction(SIGHUP, &note, &saved_hang_up_);
    sigaction(SIGTERM, &note, &saved_termination_);
  }
  void TearDown() override {
    sigaction(SIGHUP, &saved_hang_up_, nullptr);
    sigaction(SIGTERM, &saved_termination_, nullptr);
  }
  struct sigaction saved_hang_up_ {};
  struct sigaction saved_termination_ {};
};

// The command signals this process, as a closed terminal or a shutdown would; the whole group of
// the command (its shell and the program under it) is told and ends, and so does the wait.
TEST_F(RunCommandSignals, AHangUpOrTerminationIsPassedOnToTheCommandsGroup) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    // Reset for each signal, so the count of one below belongs to this round alone.
    g_signals_seen = 0;
    std::string marker = scratch_.File("survived-" + std::to_string(signal_number));
    // For SIGTERM this reads "kill -15 $PPID; sleep 60; touch .../survived-15". The marker could
    // appear only if the shell outlived the signal and went on after the sleep.
    std::string line =
        "kill -" + std::to_string(signal_number) + " $PPID; sleep 60; touch " + marker;
    dos::CommandOutcome outcome = dos::RunCommand(line, nullptr, environment_);
    EXPECT_EQ(outcome.ended_for, signal_number);
    EXPECT_FALSE(outcome.exit.exited);
    EXPECT_EQ(outcome.exit.code, signal_number);
    EXPECT_FALSE(FileExists(marker));
    // The program's own handler learns of it too, once.
    EXPECT_EQ(g_signals_seen, 1);
    EXPECT_EQ(g_last_signal, signal_number);
  }
}

// An ignored signal stays ignored in programs the shell starts, so neither the shell nor its sleep
// reacts to the hang-up. The end comes by SIGKILL, while ended_for still names the hang-up that
// began it.
TEST_F(RunCommandSignals, ACommandThatIgnoresTheHangUpIsEndedAfterAWhile) {
  dos::CommandOutcome outcome =
      dos::RunCommand("trap '' HUP; kill -HUP $PPID; sleep 60", nullptr, environment_);
  EXPECT_EQ(outcome.ended_for, SIGHUP);
  EXPECT_FALSE(outcome.exit.exited);
  EXPECT_EQ(outcome.exit.code, SIGKILL);
}

// Gone, or only a zombie waiting for whoever reaps it now.
bool ProcessGone(pid_t pid) {
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The name in parentheses may itself hold blanks or brackets, so the last ")" is the sure end of
  // it. The state letter follows: in "1234 (sleep) Z 1" the two characters compared are " Z".
  size_t name_end = stat.rfind(')');
  return stat.empty() ||
         (name_end != std::string::npos && stat.compare(name_end + 1, 2, " Z") == 0);
}

// The shell ends with the hang-up, but the program under it lets hang-ups pass: it does not run
// on without a terminal.
TEST_F(RunCommandSignals, AProgramUnderTheShellThatIgnoresTheHangUpIsEndedToo) {
  const std::string pid_file = scratch_.File("runtime.pid");
  // $$ in a subshell is still the outer shell's number, so a new sh writes its own. The exec keeps
  // that number, and the file therefore names the sleep, which also inherits the ignored hang-up.
  // The loop holds back the kill until the number has been written.
  dos::CommandOutcome outcome =
      dos::RunCommand("(trap '' HUP; echo $$ > /dev/null; exec sh -c 'echo $$ > " + pid_file +
                          "; exec sleep 600') & while [ ! -s " + pid_file +
                          " ]; do sleep 0.01; done; kill -HUP $PPID; wait",
                      nullptr, environment_);
  EXPECT_EQ(outcome.ended_for, SIGHUP);
  pid_t runtime = static_cast<pid_t>(std::atoi(ReadWholeFile(pid_file).c_str()));
  // A missing or empty file gives 0 through atoi, and kill with 0 would hit this test's own
  // process group, so the test stops here.
  ASSERT_GT(runtime, 0);
  // The kill is on its way: look until it is done. Generous: it only runs out when the program
  // was never killed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool gone = ProcessGone(runtime);
  while (!gone && std::chrono::steady_clock::now() < give_up) {
    usleep(10 * 1000);
    gone = ProcessGone(runtime);
  }
  EXPECT_TRUE(gone) << "the program under the shell runs on";
  // Keeps a failed run from leaving the ten-minute sleep behind.
  if (!gone) kill(runtime, SIGKILL);
}

}  // namespace
