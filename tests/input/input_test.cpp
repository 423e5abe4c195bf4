/*
 * Checks how keys and mouse events reach a program, using a scripted terminal and a test clock
 * instead of real ones. AskKey takes stuffed keys first and then the terminal's, while mouse
 * events go to a queue of their own that a pump may turn into keys. Waiting moves the test clock,
 * so the tests can demand exact times and counts of reads. The input state is shared by the whole
 * process, so the fixture resets it before and after each test.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/clock.h"
#include "platform/term/headless/headless_backend.h"

namespace input {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() : terminal(&clock) {
    platform::SetClock(&clock);
    AttachBackend(&terminal);
    SetBeforeWait(nullptr);
    Reset();
  }
  ~InputTest() override {
    // Runs before the members are destroyed, so the backend and clock are detached while they
    // still exist.
    Reset();
    AttachBackend(nullptr);
    platform::SetClock(nullptr);
  }
  // Declared before the terminal, which is built with its address and is destroyed first.
  platform::TestClock clock;
  term::HeadlessBackend terminal;
};

TEST_F(InputTest, StuffedKeysComeBeforeTerminalKeysInOrder) {
  terminal.PushKey('t');
  ASSERT_TRUE(StuffKey(key::PseudoHotWord));
  ASSERT_TRUE(StuffKey(key::Enter));
  std::vector<int> got;
  for (int i = 0; i < 3; ++i) got.push_back(AskKey());
  EXPECT_EQ(got, (std::vector<int>{key::PseudoHotWord, key::Enter, 't'}));
  // The current key code is that of the last key handed out.
  EXPECT_EQ(CurrentKeyCode(), 't');
}

TEST_F(InputTest, TheKeyboardBufferRefusesWhatItCannotHold) {
  // Zero and negative codes are refused even with the buffer empty.
  EXPECT_FALSE(StuffKey(0));
  EXPECT_FALSE(StuffKey(-3));
  for (int i = 0; i < kKeyBufferSize; ++i) ASSERT_TRUE(StuffKey('a'));
  // A full buffer refuses the new key and does not push out an old one.
  EXPECT_FALSE(StuffKey('b'));
  ClearKeyboard();
  EXPECT_TRUE(StuffKey('c'));
  // Getting 'c' first shows that the waiting a's are gone.
  EXPECT_EQ(AskKey(), 'c');
}

TEST_F(InputTest, AliasesApplyToPressedKeysOnly) {
  SetAlias(key::Tab, key::Down);
  SetAlias(key::ShiftTab, key::Up);
  terminal.PushKey(key::Tab);
  terminal.PushKey(key::ShiftTab);
  StuffKey(key::Tab);
  EXPECT_EQ(AskKey(), key::Tab) << "a stuffed key arrives as it is";
  EXPECT_EQ(AskKey(), key::Down);
  // The key was scripted while its alias stood, yet it arrives unchanged: aliases are looked up
  // when a key is read.
  ClearAlias(key::ShiftTab);
  EXPECT_EQ(AskKey(), key::ShiftTab);
}

TEST_F(InputTest, TheKeyWaitingTestBlocksBrieflyAndDoesNotTakeTheKey) {
  // Three milliseconds longer than one look-ahead, so the first test uses up its full wait and the
  // second only the 3 left. Neither sees the key; the third does.
  const int key_arrives_ms = kLookAheadWaitMs + 3;
  terminal.PushWait(key_arrives_ms);
  terminal.PushKey('k');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(clock.MonotonicMs(), kLookAheadWaitMs);
  EXPECT_EQ(terminal.blocking_reads(), 1);
  EXPECT_FALSE(KeyWaiting()) << "the wait ends in this read";
  EXPECT_EQ(clock.MonotonicMs(), key_arrives_ms);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(AskKey(), 'k');
  EXPECT_EQ(terminal.non_blocking_reads(), 0) << "no polling without a timeout";
}

TEST_F(InputTest, EndOfInputIsReportedInsteadOfWaitingForever) {
  EXPECT_THROW(AskKey(), EndOfInput);
  EXPECT_THROW(KeyWaiting(), EndOfInput);
  terminal.PushKey('a');
  terminal.PushHangUp();
  // Never delivered, because the hang-up ahead of it ends the input.
  terminal.PushKey('b');
  EXPECT_EQ(AskKey(), 'a');
  EXPECT_THROW(AskKey(), EndOfInput);
  AttachBackend(nullptr);
  EXPECT_THROW(AskKey(), EndOfInput);
  StuffKey('s');
  EXPECT_EQ(AskKey(), 's') << "a stuffed key needs no terminal";
}

TEST_F(InputTest, TheIdleProcedureRunsWhileWaitingAndMayLoopUntilAKey) {
  int calls = 0;
  int passes = 0;
  SetIdleProcedure(
      [&] {
        ++calls;
        while (!KeyWaiting()) ++passes;
      },
      0);
  terminal.PushWait(100);
  terminal.PushKey('x');
  EXPECT_EQ(AskKey(), 'x');
  EXPECT_EQ(calls, 1);
  // Each failed look waits kLookAheadWaitMs. The 100 must be a multiple of it, as a shorter last
  // wait would count as one more pass.
  EXPECT_EQ(passes, 100 / kLookAheadWaitMs);
  EXPECT_EQ(clock.MonotonicMs(), 100);
}

TEST_F(InputTest, TheIdleIntervalSpacesTheCalls) {
  std::vector<int64_t> times;
  SetIdleProcedure([&] { times.push_back(clock.MonotonicMs()); }, 2);
  terminal.PushWait(5000);
  terminal.PushKey('x');
  EXPECT_EQ(AskKey(), 'x');
  // The interval is in seconds: 2 puts calls at 0, 2000 and 4000 ms, and the key comes at 5000,
  // before the next is due.
  EXPECT_EQ(times, (std::vector<int64_t>{0, 2000, 4000}));
}

TEST_F(InputTest, TheIdleProcedureIsNotReenteredWhenItWaitsForAKeyItself) {
  int depth = 0, deepest = 0;
  SetIdleProcedure(
      [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // Keeps a failure finite: if the procedure were entered again, the inner call would only
        // record its depth.
        if (depth == 1) {
          EXPECT_EQ(AskKey(), 'i');  // a window shown from the idle procedure
        }
        --depth;
      },
      0);
  terminal.PushKey('i');
  terminal.PushKey('o');
  EXPECT_EQ(AskKey(), 'o');
  EXPECT_EQ(deepest, 1);
}

TEST_F(InputTest, MouseEventsQueueForTheKitAndThePumpTurnsThemIntoKeys) {
  SetMousePump([] {
    while (auto event = TakeMouseEvent()) {
      // Only the release makes a key, so one click gives one Enter and its press is thrown away.
      if (event->action == term::MouseEvent::Action::Release) StuffKey(key::Enter);
    }
  });
  terminal.PushClick(10, 20);
  terminal.PushWait(1);
  EXPECT_EQ(AskKey(), key::Enter);

  // Without a pump the events stay queued, and AskKey passes over them to the key.
  SetMousePump(nullptr);
  terminal.PushClick(3, 4, 2);
  terminal.PushKey('k');
  EXPECT_EQ(AskKey(), 'k');
  ASSERT_TRUE(MouseEventWaiting());
  auto press = TakeMouseEvent();
  EXPECT_EQ(press->action, term::MouseEvent::Action::Press);
  EXPECT_EQ(press->button, 2);
  EXPECT_EQ(press->row, 3);
  EXPECT_EQ(press->column, 4);
  EXPECT_EQ(TakeMouseEvent()->action, term::MouseEvent::Action::Release);
  EXPECT_FALSE(TakeMouseEvent().has_value());
}

TEST_F(InputTest, AFullMouseQueueDropsTheOldestEvents) {
  for (int i = 0; i < kMouseQueueSize + 10; ++i) {
    terminal.PushMouse(term::MouseEvent{term::MouseEvent::Action::Move, 0, 1, i + 1});
  }
  terminal.PushKey('k');
  EXPECT_EQ(AskKey(), 'k');
  // The columns number the events from 1. Ten more than the queue holds were sent, so 1 to 10 are
  // lost and 11 is the oldest left.
  EXPECT_EQ(TakeMouseEvent()->column, 11);
}

TEST_F(InputTest, ThePresentHookRunsBeforeEveryBlockingWait) {
  int presents = 0;
  SetBeforeWait([&] { ++presents; });
  terminal.PushWait(600);
  terminal.PushKey('k');
  AskKey();
  EXPECT_GE(presents, 3);
  // One long wait is made of several blocking reads, and the hook must run once for each.
  EXPECT_EQ(presents, terminal.blocking_reads());
}

}  // namespace
}  // namespace input
