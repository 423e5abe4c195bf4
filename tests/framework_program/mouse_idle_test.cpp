#include "framework/mouse_idle.h"

#include "framework/blanker.h"
#include "framework_fixture.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/environment.h"

namespace framework_test {
namespace {

constexpr int64_t kSecond = 1000;

class IdleLoop : public FrameworkTest {
 protected:
  IdleLoop() {
    program.blanker_title = "Sermora!";
    framework::SetProgram(program);
    framework::SetBlankerRandom([](int low, int) { return low; });
    input::SetIdleProcedure(framework::IdleProcedureFor(accept), 0);
    screen::Current().Write(3, 10, "Sunday sermons", 0x1F);
  }
  ~IdleLoop() override {
    framework::SetBlankerRandom(nullptr);
    framework::SetBlankDelaySeconds(0);
    framework::ClearProgram();
  }
  // Starts the idle clock now, as a key arriving would.
  void KeyJustPressed() { framework::LAST_KEY_TIME = dates::TimeOfDay(); }
  void ExpectScreen(bool blank, const char* when) {
    terminal.PushCall([this, blank, when] { EXPECT_EQ(!Shows("Sunday sermons"), blank) << when; });
  }

  framework::ProgramDescription program;
  framework::AcceptState accept;  // what the idle loop is told of the accept step
};

TEST_F(IdleLoop, TheScreenBlanksAfterFiveMinutesAndTheBoxComesThreeSecondsLater) {
  KeyJustPressed();
  terminal.PushWait(299 * kSecond);
  ExpectScreen(false, "at 4:59");
  terminal.PushWait(2 * kSecond);
  ExpectScreen(true, "at 5:01");
  terminal.PushCall([this] { EXPECT_FALSE(Shows("Press any Key")) << "no box yet"; });
  terminal.PushWait(3500);
  terminal.PushCall([this] {
    EXPECT_TRUE(Shows("Press any Key or Mouse Button to Continue"));
    EXPECT_TRUE(Shows("Sermora!"));
  });
  terminal.PushKey('x');  // ends the blanking and is not passed on
  terminal.PushKey('y');
  EXPECT_EQ(input::AskKey(), 'y');
  EXPECT_TRUE(ScreenHolds("Sunday sermons"));
  EXPECT_FALSE(ScreenHolds("Press any Key"));
}

TEST_F(IdleLoop, AShorterBlankDelayBlanksSoonerAndNoneGoesBackToFiveMinutes) {
  struct Case {
    int32_t delay;          // what is set; 0 or less: the five minutes again
    int64_t before, after;  // idle times just short of the delay and just past it
  };
  const Case cases[] = {{12, 11 * kSecond, 13 * kSecond}, {0, 299 * kSecond, 301 * kSecond}};
  for (const Case& c : cases) {
    framework::SetBlankDelaySeconds(c.delay);
    KeyJustPressed();
    terminal.PushWait(c.before);
    ExpectScreen(false, "just short of the delay");
    terminal.PushWait(c.after - c.before);
    ExpectScreen(true, "just past the delay");
    terminal.PushKey('x');  // ends the blanking
    terminal.PushKey('y');
    EXPECT_EQ(input::AskKey(), 'y') << c.delay;
  }
}

TEST_F(IdleLoop, TheBoxMovesEveryThreeSeconds) {
  int placements = 0;
  framework::SetBlankerRandom([&placements](int low, int high) {
    ++placements;
    return placements % 2 == 0 ? high : low;
  });
  KeyJustPressed();
  terminal.PushWait(300 * kSecond + 4500);
  terminal.PushCall([&placements] { EXPECT_EQ(placements, 3); });  // row, column, colour
  terminal.PushWait(3100);
  terminal.PushCall([&placements] { EXPECT_EQ(placements, 6); });
  terminal.PushKey('x');
  terminal.PushKey('y');
  EXPECT_EQ(input::AskKey(), 'y');
}

// Nothing happening means nothing to do but the once-a-second step: the wait blocks on the
// terminal until then (a loop that asked every 20 ms made 50 wake-ups a second), and the blank
// screen waits for its box's next move.
TEST_F(IdleLoop, AnIdleScreenWakesAboutOnceASecondAndTheBlankScreenOnceAMove) {
  KeyJustPressed();
  terminal.ResetCounters();
  int reads_at_four_minutes = 0;
  terminal.PushWait(240 * kSecond);
  terminal.PushCall([&] { reads_at_four_minutes = terminal.blocking_reads(); });
  terminal.PushWait(120 * kSecond);  // blanked from 5:00, the box moving every three seconds
  terminal.PushKey('x');
  terminal.PushKey('y');
  EXPECT_EQ(input::AskKey(), 'y');
  EXPECT_GE(reads_at_four_minutes, 200);
  EXPECT_LE(reads_at_four_minutes, 3 * 240) << "at most a few wake-ups a second";
  int blanked_reads = terminal.blocking_reads() - reads_at_four_minutes;
  EXPECT_LE(blanked_reads, 60 + 3 * 60) << "a minute idle, then a minute blank";
}

// A typed character the code page cannot hold (the terminal reports it as refused) sounds the
// kit's chirp and is not taken; the next key is.
TEST_F(IdleLoop, ARefusedCharacterChirpsAndIsNotTaken) {
  terminal.PushRefusedCharacter();
  terminal.PushKey('a');
  EXPECT_EQ(input::AskKey(), 'a');
  ASSERT_EQ(terminal.beeps().size(), 1u);
  EXPECT_EQ(terminal.beeps()[0].frequency, kits::kChirpFrequency);
  EXPECT_EQ(terminal.beeps()[0].duration_ms, kits::kChirpMs);
}

TEST_F(IdleLoop, TheDebugMarkerKeepsTheBlankerOff) {
  framework::MOUSE_KIT_EXCHANGE.report.debug_mode = true;
  KeyJustPressed();
  terminal.PushWait(600 * kSecond);
  ExpectScreen(false, "after ten minutes");
  terminal.PushKey('a');
  EXPECT_EQ(input::AskKey(), 'a');
}

TEST_F(IdleLoop, MidnightDoesNotStartTheBlanker) {
  clock.Set(platform::LocalDateTime{2026, 12, 24, 23, 58, 0, 0});
  KeyJustPressed();
  terminal.PushWait(3 * 60 * kSecond);  // 00:01, three minutes idle
  ExpectScreen(false, "three minutes across midnight");
  terminal.PushWait(2 * 60 * kSecond + 2 * kSecond);  // five minutes and two seconds idle
  ExpectScreen(true, "five minutes across midnight");
  terminal.PushKey('x');
  terminal.PushKey('y');
  EXPECT_EQ(input::AskKey(), 'y');
}

TEST_F(IdleLoop, EachKeyRestartsTheIdleTime) {
  KeyJustPressed();
  terminal.PushWait(200 * kSecond);
  terminal.PushKey('a');
  terminal.PushWait(200 * kSecond);
  ExpectScreen(false, "200 seconds after the last key");
  terminal.PushKey('b');
  EXPECT_EQ(input::AskKey(), 'a');
  EXPECT_EQ(input::AskKey(), 'b');
  EXPECT_EQ(framework::LAST_KEY_TIME, dates::TimeOfDay());
  EXPECT_EQ(accept.highlight_field, -1);
}

TEST_F(IdleLoop, BothShiftKeysForThreeSecondsShowTheFormAndItsLowestMemory) {
  accept.waiting = true;
  accept.form_name = "TAPEF1";
  framework::LOWEST_FREE_MEMORY = 4000;  // lower than any free memory the machine reports
  KeyJustPressed();
  terminal.SetBothShiftKeysDown(true);
  terminal.PushWait(1500);
  terminal.PushCall([this] { EXPECT_FALSE(Shows("Program Stop")) << "not after 1.5 s"; });
  terminal.PushWait(2 * kSecond);
  terminal.PushCall([this] {
    EXPECT_TRUE(Shows("'TAPEF1/Minimum Memory = 4000'"));
    terminal.SetBothShiftKeysDown(false);
  });
  terminal.PushKey(key::Enter);  // back to the idle loop
  terminal.PushKey('a');
  EXPECT_EQ(input::AskKey(), 'a');
}

}  // namespace
}  // namespace framework_test

namespace framework_test {
namespace {

// The idle loop with the outside world in memory: its free memory.
class IdleHost : public IdleLoop {
 protected:
  IdleHost() { dos::SetEnvironment(&environment); }
  ~IdleHost() override { dos::SetEnvironment(nullptr); }
  dos::TestEnvironment environment;
};

TEST_F(IdleHost, TheLowestFreeMemoryIsKeptWhileAFormWaits) {
  struct Case {
    bool accepting;
    int64_t free_memory;
    int32_t expected;
  };
  const Case cases[] = {
      {true, 600000, 600000},    // lower while a form waits: kept
      {true, 2000000, 1048576},  // higher: the lowest stays
      {false, 300000, 1048576},  // no form waiting: not looked at
  };
  for (const Case& c : cases) {
    framework::LOWEST_FREE_MEMORY = 1048576;
    accept.waiting = c.accepting;
    environment.SetFreeMemory(c.free_memory);
    terminal.PushWait(20);
    terminal.PushKey('a');
    EXPECT_EQ(input::AskKey(), 'a');
    EXPECT_EQ(framework::LOWEST_FREE_MEMORY, c.expected) << c.free_memory;
  }
}

}  // namespace
}  // namespace framework_test
