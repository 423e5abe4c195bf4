// The idle procedure's interval, the exit procedure's single run, restarting and ending.
#include "platform/control/program_control.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace {

class ProgramControl : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override {
    control::SetIdleProcedure(nullptr, 0);
    control::SetExitProcedure(nullptr);
    platform::SetClock(nullptr);
  }
  platform::TestClock clock_;
  std::vector<std::string> trail_;
};

// Closes like a window: records its closing when the stack unwinds through it.
struct Closes {
  std::vector<std::string>& trail;
  std::string name;
  ~Closes() { trail.push_back("closed " + name); }
};

TEST_F(ProgramControl, IdleIntervalIsKeptByTheClock) {
  struct Case {
    int interval_seconds;
    std::vector<int> waits_ms;  // clock steps between calls
    std::vector<bool> runs;     // whether each call ran the procedure
  };
  const Case cases[] = {
      {0, {0, 0, 10}, {true, true, true}},
      {1, {0, 999, 1}, {true, false, true}},
      {2, {0, 1000, 1000, 1999, 1}, {true, false, true, false, true}},
  };
  for (const Case& c : cases) {
    int ran = 0;
    control::SetIdleProcedure([&ran] { ++ran; }, c.interval_seconds);
    for (size_t i = 0; i < c.waits_ms.size(); ++i) {
      clock_.AdvanceMs(c.waits_ms[i]);
      int before = ran;
      EXPECT_EQ(control::RunIdleProcedure(), c.runs[i])
          << "interval " << c.interval_seconds << " call " << i;
      EXPECT_EQ(ran - before, c.runs[i] ? 1 : 0);
    }
  }
  control::SetIdleProcedure(nullptr, 0);
  EXPECT_FALSE(control::RunIdleProcedure());
}

TEST_F(ProgramControl, IdleProcedureIsNotReentered) {
  int depth = 0, deepest = 0, runs = 0;
  control::SetIdleProcedure(
      [&] {
        ++runs;
        ++depth;
        deepest = std::max(deepest, depth);
        EXPECT_FALSE(control::RunIdleProcedure()) << "a key wait inside the idle procedure";
        --depth;
      },
      0);
  EXPECT_TRUE(control::RunIdleProcedure());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(deepest, 1);
  // An idle procedure that leaves by an exception does not stay marked as running.
  control::SetIdleProcedure([] { control::EndProgram(3); }, 0);
  EXPECT_EQ(control::RunMainProcedure([] { control::RunIdleProcedure(); }), 3);
  control::SetIdleProcedure([&runs] { ++runs; }, 0);
  EXPECT_TRUE(control::RunIdleProcedure());
}

TEST_F(ProgramControl, ExitProcedureRunsOnceWhateverTheWayOut) {
  struct Case {
    const char* way;
    control::Procedure main;
    int exit_code;
  };
  const Case cases[] = {
      {"return", [] {}, 0},
      {"end", [] { control::EndProgram(7); }, 7},
      {"restart then return", [] { control::RestartAt([] {}); }, 0},
      {"restart then end", [] { control::RestartAt([] { control::EndProgram(2); }); }, 2},
  };
  for (const Case& c : cases) {
    int exits = 0;
    control::SetExitProcedure([&exits] { ++exits; });
    EXPECT_EQ(control::RunMainProcedure(c.main), c.exit_code) << c.way;
    EXPECT_EQ(exits, 1) << c.way;
    control::RunMainProcedure([] {});
    EXPECT_EQ(exits, 1) << c.way << ": not again after it ran";
  }
}

TEST_F(ProgramControl, AnExitProcedureThatEndsTheProgramStopsThere) {
  int runs = 0;
  control::SetExitProcedure([&runs] {
    ++runs;
    control::EndProgram(9);
  });
  EXPECT_EQ(control::RunMainProcedure([] {}), 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(ProgramControl, EndingUnwindsEveryWindowOnTheWayOut) {
  control::SetExitProcedure([this] { trail_.push_back("exit procedure"); });
  int code = control::RunMainProcedure([this] {
    Closes main_screen{trail_, "main screen"};
    {
      Closes form{trail_, "form"};
      Closes stop_window{trail_, "stop window"};
      control::EndProgram(1);
    }
    trail_.push_back("never");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(trail_, (std::vector<std::string>{"closed stop window", "closed form",
                                              "closed main screen", "exit procedure"}));
}

TEST_F(ProgramControl, RestartCarriesOnAtTheNewProcedure) {
  int code = control::RunMainProcedure([this] {
    Closes table{trail_, "table"};
    control::RestartAt([this] {
      trail_.push_back("bailout");
      control::RestartAt([this] { trail_.push_back("second restart"); });
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trail_, (std::vector<std::string>{"closed table", "bailout", "second restart"}));
}

TEST_F(ProgramControl, OtherErrorsRunTheExitProcedureAndGoOn) {
  int exits = 0;
  control::SetExitProcedure([&exits] { ++exits; });
  EXPECT_THROW(control::RunMainProcedure([] { throw std::runtime_error("broken"); }),
               std::runtime_error);
  EXPECT_EQ(exits, 1);
}

TEST_F(ProgramControl, RequestsAreNotOrdinaryErrors) {
  // A procedure that catches std::exception around its work must not swallow the way out.
  int code = control::RunMainProcedure([] {
    try {
      control::EndProgram(4);
    } catch (const std::exception&) {
      ADD_FAILURE() << "caught as an ordinary error";
    }
  });
  EXPECT_EQ(code, 4);
}

}  // namespace
