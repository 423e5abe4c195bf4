// The stop window raised from the idle procedure while a form waits, on the headless terminal:
// what reaches the terminal, and that the form then gets its own key.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock/clock.h"
#include "platform/control/program_control.h"
#include "platform/control/stop_window.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"

namespace {

// Searches what has reached the terminal, not the program's own screen buffer. Rows count from 1
// and are searched one at a time, so text running over two rows is not found.
bool TerminalShows(const term::HeadlessBackend& terminal, std::string_view text) {
  for (int row = 1; row <= term::kRows; ++row) {
    if (terminal.ShownRow(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class StopFromIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    input::Reset();
    screen::AttachBackend(&terminal_);
    screen::Current().Clear(0x07);
    screen::Current().Write(10, 1, "Tape form waiting", 0x1F);
  }
  void TearDown() override {
    screen::AttachBackend(nullptr);
    input::Reset();
    platform::SetClock(nullptr);
  }
  // An idle procedure that raises the stop window once, as the diagnostic does.
  void StopOnceWhileIdle() {
    input::SetIdleProcedure(
        [this] {
          if (stopped_) return;
          // Set before Stop, which itself waits for a key: a further idle call during that wait
          // returns at once instead of raising a second window.
          stopped_ = true;
          control::Stop("TAPEF1/Minimum Memory = 1048576");
        },
        0);
  }
  // Declared before terminal_, which takes its address and so needs it to be constructed first and
  // destroyed last.
  platform::TestClock clock_;
  term::HeadlessBackend terminal_{&clock_};
  bool stopped_ = false;
};

// The script is used up in order: the first check sees the open window, Enter closes it, and 'a'
// goes to the waiting AskKey. The second check stands between 'a' and 'b', so it sees the form's
// screen restored.
TEST_F(StopFromIdle, EnterContinuesAndTheFormGetsItsKey) {
  StopOnceWhileIdle();
  terminal_.PushWait(1000);
  terminal_.PushCall([this] {
    EXPECT_TRUE(TerminalShows(terminal_, " Program Stop "));
    EXPECT_TRUE(TerminalShows(terminal_, "'TAPEF1/Minimum Memory = 1048576'"));
    EXPECT_TRUE(TerminalShows(terminal_, "Press Esc to quit program, Enter to continue"));
  });
  terminal_.PushKey(key::Enter);
  terminal_.PushKey('a');
  terminal_.PushCall([this] {
    EXPECT_FALSE(TerminalShows(terminal_, "Program Stop"));
    EXPECT_TRUE(TerminalShows(terminal_, "Tape form waiting"));
  });
  terminal_.PushKey('b');
  EXPECT_EQ(input::AskKey(), 'a');
  EXPECT_TRUE(stopped_);
  EXPECT_EQ(input::AskKey(), 'b');
}

TEST_F(StopFromIdle, EscEndsTheProgram) {
  StopOnceWhileIdle();
  terminal_.PushKey(key::Esc);
  terminal_.PushKey('a');
  int form_got = 0;
  // Esc unwinds out of AskKey, so the assignment never happens and form_got keeps its 0, although
  // 'a' is still in the script.
  int code = control::RunMainProcedure([&form_got] { form_got = input::AskKey(); });
  EXPECT_EQ(code, control::kStopExitCode);
  EXPECT_EQ(form_got, 0) << "the form never gets a key after Esc";
  // Sends the screen to the terminal first, because no further wait for a key follows and
  // TerminalShows reads only the terminal's rows.
  screen::Current().Present();
  EXPECT_FALSE(TerminalShows(terminal_, "Program Stop"));
}

}  // namespace
