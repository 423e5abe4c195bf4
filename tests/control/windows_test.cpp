// The pop-up windows of the platform on a scripted terminal: the stop window, the help window that
// F1 opens, and the printer-error window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

namespace {

using control_test::ScriptedTerminal;

bool ScreenShows(std::string_view text) {
  for (int row = 1; row <= screen::kRows; ++row) {
    if (screen::Current().RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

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
    input::SetKeyCode(key::F(1));
    before_ = screen::Current().Save();
  }
  void TearDown() override {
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
    EXPECT_EQ(input::KEYCODE(), key::F(1));
  }
  ScriptedTerminal terminal_;
  screen::Image before_;
};

TEST_F(Windows, StopWindowEnterContinues) {
  bool checked = false;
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
  EXPECT_TRUE(terminal_.ScriptDone());
  ExpectUnderneathBack();
}

TEST_F(Windows, StopWindowEscEndsTheProgramAndClosesOnTheWayOut) {
  terminal_.PushKey(key::Esc);
  bool after_stop = false;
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
    std::string pattern = (std::filesystem::temp_directory_path() / "help-window-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    std::ofstream file(folder_ + "/SERMORA.HLP");
    file << "@topic MTCAL Calendar\n";
    for (int i = 1; i <= 40; ++i) file << "calendar line " << i << "\n";
    original_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    control::SetHelpFile("SERMORA.HLP");
  }
  void TearDown() override {
    std::filesystem::current_path(original_);
    std::filesystem::remove_all(folder_);
    Windows::TearDown();
  }
  std::string folder_;
  std::filesystem::path original_;
};

TEST_F(HelpWindow, ShowsTheCurrentTopicAndScrolls) {
  control::SetHelpTopic("MTCAL");
  terminal_.PushCheck([] {
    EXPECT_TRUE(ScreenShows(" Calendar "));
    EXPECT_TRUE(ScreenShows("calendar line 1 "));
    EXPECT_FALSE(ScreenShows("calendar line 40"));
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
  int windows_seen = 0;
  for (int round = 0; round < 2; ++round) {
    terminal_.PushCheck([&windows_seen] {
      ++windows_seen;
      EXPECT_TRUE(ScreenShows(" Printer Error "));
      EXPECT_TRUE(ScreenShows("Cannot open printer /nonexistent-folder/printer"));
      EXPECT_TRUE(ScreenShows("R Retry    I Ignore    F Fail"));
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
      {'R', dos::PrinterErrorChoice::Retry},     {key::Enter, dos::PrinterErrorChoice::Retry},
      {'i', dos::PrinterErrorChoice::Ignore},    {'F', dos::PrinterErrorChoice::Fail},
      {key::Esc, dos::PrinterErrorChoice::Fail},
  };
  for (const Case& c : cases) {
    terminal_.PushKey(c.key);
    EXPECT_EQ(dos::AskPrinterError("Printer is off line"), c.choice) << c.key;
  }
  ExpectUnderneathBack();
}

TEST(PrinterErrorWithoutTerminal, FailsAtOnce) {
  input::Reset();
  screen::AttachBackend(nullptr);
  EXPECT_EQ(dos::AskPrinterError("Printer is off line"), dos::PrinterErrorChoice::Fail);
}

}  // namespace
