// The pop-up windows of the platform on a scripted terminal: the stop window, the help window that
// F1 opens, and the printer-error window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/control/help_context.h"
#include "platform/control/help_request.h"
#include "platform/control/program_control.h"
#include "platform/control/stop_window.h"
#include "platform/dos/environment.h"
#include "platform/dos/printer.h"
#include "platform/dos/printer_error_window.h"
#include "platform/help/help_view.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "scripted_terminal.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_text.h"

namespace {

using control_test::ScriptedTerminal;

using test_support::ScreenShows;

// Runs the pop-up windows against a scripted terminal and checks what they show, which keys they
// obey and what they leave behind. Each test queues its keys and screen checks first and then
// makes the call that opens the window, because that call runs through the script before it
// returns. The fixture draws a known form, cursor and current key and saves the screen image; most
// tests end by comparing against these. Later tests put failing or stalled printers behind the
// same windows, and the last one runs with no terminal at all.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    input::Reset();
    screen::AttachBackend(&terminal_);
    screen::Current().Clear(0x07);
    for (int row = 1; row <= screen::kRows; ++row) {
      screen::Current().Write(row, 1, "form underneath, row " + std::to_string(row), 0x1E);
    }
    screen::Current().SetCursor(7, 12);
    screen::Current().ShowCursor(true);
    // F1 stands for the key the program was handling, so a window that leaves its own Enter or Esc
    // behind as the current key is noticed.
    input::SetKeyCode(key::F(1));
    // The image has to be saved after the form is drawn, since it is what the restored screen is
    // compared with.
    before_ = screen::Current().Save();
  }
  void TearDown() override {
    // terminal_ is a member of the fixture and goes away with it, so the screen must let go of the
    // pointer first.
    screen::AttachBackend(nullptr);
    input::Reset();
    dos::SetPrinterErrorHandler(dos::AskPrinterError);
  }
  // The screen, cursor and current key are as they were before the window.
  void ExpectUnderneathBack() {
    EXPECT_TRUE(screen::Current().Save() == before_) << "the screen beneath is restored";
    EXPECT_EQ(screen::Current().CursorRow(), 7);
    EXPECT_EQ(screen::Current().CursorColumn(), 12);
    EXPECT_TRUE(screen::Current().CursorVisible());
    EXPECT_EQ(input::CurrentKeyCode(), key::F(1));
  }
  ScriptedTerminal terminal_;
  screen::Image before_;
};

TEST_F(Windows, StopWindowEnterContinues) {
  bool checked = false;
  // The check runs when the script reaches it, while the window is up. If it never ran, its
  // expectations would be skipped in silence, which is why the flag is tested afterwards.
  terminal_.PushCheck([&checked] {
    checked = true;
    EXPECT_TRUE(ScreenShows(" Program Stop "));
    EXPECT_TRUE(ScreenShows("'TAPEF1/Minimum Memory = 1048576'"));
    EXPECT_TRUE(ScreenShows("Press Esc to quit program, Enter to continue"));
    EXPECT_FALSE(screen::Current().CursorVisible());
  });
  terminal_.PushKey('x');  // ignored
  terminal_.PushKey(key::F(1));
  terminal_.PushKey(key::Enter);
  control::Stop("TAPEF1/Minimum Memory = 1048576");
  EXPECT_TRUE(checked);
  // An empty script shows that neither 'x' nor F1 closed the window: had one done so, the keys
  // after it would still be queued.
  EXPECT_TRUE(terminal_.ScriptDone());
  ExpectUnderneathBack();
}

TEST_F(Windows, StopWindowEscEndsTheProgramAndClosesOnTheWayOut) {
  terminal_.PushKey(key::Esc);
  bool after_stop = false;
  // On Esc, Stop does not return to the lambda, so after_stop stays false and RunMainProcedure
  // hands back the stop exit code.
  int code = control::RunMainProcedure([&after_stop] {
    control::Stop("REPORTF/Minimum Memory = 1048576");
    after_stop = true;
  });
  EXPECT_EQ(code, control::kStopExitCode);
  EXPECT_FALSE(after_stop);
  ExpectUnderneathBack();
}

TEST(StopMessage, QuotedAndWrapped) {
  EXPECT_EQ(control::StopMessageLines("A/Minimum Memory = 5"),
            std::vector<std::string>{"'A/Minimum Memory = 5'"});
  // With the blank and both quotes the message is 50 + 1 + 50 + 2 = 103 characters. It breaks at
  // the blank, which is dropped, and the quotes stand only at the very start and end, leaving two
  // lines of 51.
  std::string long_message(50, 'a');
  long_message += " " + std::string(50, 'b');
  std::vector<std::string> lines = control::StopMessageLines(long_message);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "'" + std::string(50, 'a'));
  EXPECT_EQ(lines[1], std::string(50, 'b') + "'");
}

class HelpWindow : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    // The stream is flushed and closed when SetUp returns, so the text is complete on disk before
    // a test opens the help window.
    std::ofstream file(folder_.File("SERMORA.HLP"));
    file << "@topic MTCAL Calendar\n";
    for (int i = 1; i <= 40; ++i) file << "calendar line " << i << "\n";
    control::SetHelpFile("SERMORA.HLP");
  }
  test_support::WorkingFolder folder_{"help-window"};
};

TEST_F(HelpWindow, ShowsTheCurrentTopicAndScrolls) {
  control::SetHelpTopic("MTCAL");
  terminal_.PushCheck([] {
    EXPECT_TRUE(ScreenShows(" Calendar "));
    EXPECT_TRUE(ScreenShows("calendar line 1 "));
    EXPECT_FALSE(ScreenShows("calendar line 40"));
    // The paging words depend on the position: PgDn alone at the top of the 40 lines, PgUp alone
    // at the end.
    EXPECT_TRUE(ScreenShows(" PgDn "));
    EXPECT_FALSE(ScreenShows(" PgUp "));
  });
  terminal_.PushKey(key::End);
  terminal_.PushCheck([] {
    EXPECT_TRUE(ScreenShows("calendar line 40"));
    EXPECT_FALSE(ScreenShows("calendar line 1 "));
    EXPECT_TRUE(ScreenShows(" PgUp "));
    EXPECT_FALSE(ScreenShows(" PgDn "));
  });
  terminal_.PushKey(key::Esc);
  control::ShowHelp();
  EXPECT_TRUE(terminal_.ScriptDone());
  ExpectUnderneathBack();
}

TEST_F(HelpWindow, AnUnknownTopicSaysSo) {
  // The help file written in SetUp holds only MTCAL, so this topic cannot be found and the window
  // names it instead.
  control::SetHelpTopic("009");
  terminal_.PushCheck(
      [] { EXPECT_TRUE(ScreenShows("There is no help for this screen (topic 009).")); });
  terminal_.PushKey(key::Enter);
  control::ShowHelp();
  EXPECT_TRUE(terminal_.ScriptDone());
  ExpectUnderneathBack();
}

TEST_F(Windows, PrinterErrorWindowRetriesUntilIgnored) {
  dos::TestEnvironment environment;
  environment.Set("PRN", "/nonexistent-folder/printer");
  // The folder does not exist, so opening the printer fails again on each retry.
  int windows_seen = 0;
  // Round 0 answers 'r', which tries again and brings up a second window; round 1 answers 'I',
  // which ends the job undelivered. The mixed case also shows that both forms of a letter count.
  for (int round = 0; round < 2; ++round) {
    terminal_.PushCheck([&windows_seen] {
      ++windows_seen;
      EXPECT_TRUE(ScreenShows(" Printer Error "));
      EXPECT_TRUE(ScreenShows("Cannot open printer /nonexistent-folder/printer"));
      EXPECT_TRUE(ScreenShows("A Abort    R Retry    I Ignore    F Fail"));
    });
    terminal_.PushKey('x');  // ignored
    terminal_.PushKey(round == 0 ? 'r' : 'I');
  }
  dos::PrintJob job(environment);
  job.Write("label");
  dos::PrintOutcome outcome = job.Release();
  EXPECT_FALSE(outcome.delivered);
  EXPECT_EQ(windows_seen, 2);
  EXPECT_TRUE(terminal_.ScriptDone());
  ExpectUnderneathBack();
}

TEST_F(Windows, PrinterErrorKeys) {
  struct Case {
    int key;
    dos::PrinterErrorChoice choice;
  };
  const Case cases[] = {
      {'R', dos::PrinterErrorChoice::Retry},  {key::Enter, dos::PrinterErrorChoice::Retry},
      {'i', dos::PrinterErrorChoice::Ignore}, {'F', dos::PrinterErrorChoice::Fail},
      {'a', dos::PrinterErrorChoice::Abort},  {key::Esc, dos::PrinterErrorChoice::Abort},
  };
  for (const Case& c : cases) {
    // One key is queued for each call, so a key that did not answer the window would leave the
    // call without further input.
    terminal_.PushKey(c.key);
    EXPECT_EQ(dos::AskPrinterError("Printer is off line"), c.choice) << c.key;
  }
  ExpectUnderneathBack();
}

// A folder of its own with a stalled printer command: it notes its process id and then neither
// reads nor ends.
class StalledPrinter {
 public:
  // The leading bar makes PRN a command instead of a file. The shell writes its own process id,
  // and exec then puts sleep in the same process, so the noted id stays that of the running
  // command.
  StalledPrinter() { environment.Set("PRN", "|echo $$ > " + PidFile() + "; exec sleep 600"); }
  std::string PidFile() const { return folder_.File("pid"); }
  // True while the command it started is still there.
  bool CommandRunning() const {
    pid_t pid = 0;
    std::ifstream(PidFile()) >> pid;
    // Signal 0 sends nothing and only asks whether the process exists. A missing or empty file
    // leaves pid at 0, which must not reach kill, where 0 means the caller's whole process group.
    // An ended child that has not been waited for still counts as existing.
    return pid > 0 && kill(pid, 0) == 0;
  }
  dos::TestEnvironment environment;

 private:
  test_support::ScratchFolder folder_{"stalled"};
};

TEST_F(Windows, APrinterThatKeepsTheProgramWaitingSaysSoAndEscGivesUp) {
  struct Case {
    const char* what;
    size_t bytes;
  };
  // The two sizes stall at different points. 241 bytes go into the pipe at once, so the wait is
  // for the command to end; 1 << 20 = 1048576 bytes exceed the usual 65536 of a Linux pipe, so the
  // writing itself stalls.
  const Case cases[] = {
      {"the job fits the pipe and the command never ends", 241},
      {"the command never takes the job", size_t{1} << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new printer for each case gives a new folder, so the process id of the previous case
    // cannot be read by mistake.
    StalledPrinter printer;
    bool shown = false;
    terminal_.PushCheck([&shown] {
      shown = true;
      EXPECT_TRUE(ScreenShows(" Printer "));
      EXPECT_TRUE(ScreenShows("Waiting for the printer..."));
      EXPECT_TRUE(ScreenShows("Printer command echo"));
      EXPECT_TRUE(ScreenShows("Press Esc to give up"));
    });
    terminal_.PushKey('x');  // only Esc gives up
    terminal_.PushKey(key::Enter);
    terminal_.PushKey(key::Esc);
    dos::PrintOutcome outcome =
        dos::DeliverPrintJob(std::string(c.bytes, 'x'), printer.environment);
    EXPECT_FALSE(outcome.delivered);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_NE(outcome.message.find("Gave up waiting for Printer command"), std::string::npos)
        << outcome.message;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(terminal_.ScriptDone());
    EXPECT_FALSE(printer.CommandRunning()) << "the command is stopped";
    ExpectUnderneathBack();
  }
}

TEST_F(Windows, ATerminalThatGoesWhileThePrinterStallsStopsTheCommand) {
  StalledPrinter printer;
  terminal_.PushKey('x');  // then the script ends: the terminal hangs up
  // EndOfInput passes out of DeliverPrintJob to the caller, and the command must already be gone
  // by then.
  EXPECT_THROW(dos::DeliverPrintJob("label", printer.environment), input::EndOfInput);
  EXPECT_FALSE(printer.CommandRunning());
}

TEST_F(Windows, AbortInThePrinterErrorWindowStopsTheWholePrint) {
  dos::TestEnvironment environment;
  environment.Set("PRN", "/nonexistent-folder/printer");
  for (int key : {static_cast<int>('A'), key::Esc}) {
    int windows_seen = 0;
    terminal_.PushCheck([&windows_seen] { ++windows_seen; });
    terminal_.PushKey(key);
    dos::PrintRun print(environment);
    // The first Send opens the window and the abort sets Stopped, so the loop ends after copy 1.
    // Only one key is queued per run, so a second question would find no answer.
    for (int copy = 1; copy <= 99 && !print.Stopped(); ++copy) print.Send("label");
    EXPECT_EQ(print.Finish(), 0);
    EXPECT_TRUE(print.Stopped());
    EXPECT_EQ(windows_seen, 1) << "asked once, not 99 times";
    EXPECT_TRUE(terminal_.ScriptDone());
  }
  ExpectUnderneathBack();
}

// With no screen attached nobody could answer, so the question must come back as Fail without
// waiting for a key.
TEST(PrinterErrorWithoutTerminal, FailsAtOnce) {
  input::Reset();
  screen::AttachBackend(nullptr);
  EXPECT_EQ(dos::AskPrinterError("Printer is off line"), dos::PrinterErrorChoice::Fail);
}

}  // namespace
