// The idle procedure's interval, the exit procedure's single run, restarting and ending.
#include "platform/control/program_control.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/input/input.h"

namespace {

class ProgramControl : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override {
    // The tests' exit procedures capture their own locals or the fixture by reference, so none may
    // stay registered after a test.
    control::SetExitProcedure(nullptr);
    platform::SetClock(nullptr);
  }
  platform::TestClock clock_;
  std::vector<std::string> trail_;
};

// Closes like a window: records its closing when the stack unwinds through it.
struct Closes {
  // A reference, so the trail must outlive the object; the tests use the fixture's trail_.
  std::vector<std::string>& trail;
  std::string name;
  ~Closes() { trail.push_back("closed " + name); }
};

// Each way out is checked for its exit code and for one run of the exit procedure. A restart does
// not count as a way out: "restart then end" runs the exit procedure once, after the second
// procedure ends with 2.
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
    // Runs again without registering anything. The count stays at 1, which shows that an exit
    // procedure is dropped once it has run.
    control::RunMainProcedure([] {});
    EXPECT_EQ(exits, 1) << c.way << ": not again after it ran";
  }
}

// The main procedure has already returned, so the result stays 0 and the 9 is ignored. A single
// run shows that ending from inside the exit procedure does not start it again.
TEST_F(ProgramControl, AnExitProcedureThatEndsTheProgramStopsThere) {
  int runs = 0;
  control::SetExitProcedure([&runs] {
    ++runs;
    control::EndProgram(9);
  });
  EXPECT_EQ(control::RunMainProcedure([] {}), 0);
  EXPECT_EQ(runs, 1);
}

// Locals are destroyed in reverse order, so the stop window closes before the form and the main
// screen last. The exit procedure follows when all are closed, and "never" stays out of the trail
// because EndProgram does not return.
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

// "closed table" comes first because the old procedure is fully unwound before the new one starts.
// The new procedures therefore capture only the fixture, not locals of the procedure they replace.
// A restarted procedure may itself restart.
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

// The exception still reaches the caller, but only after the exit procedure has run.
TEST_F(ProgramControl, OtherErrorsRunTheExitProcedureAndGoOn) {
  int exits = 0;
  control::SetExitProcedure([&exits] { ++exits; });
  EXPECT_THROW(control::RunMainProcedure([] { throw std::runtime_error("broken"); }),
               std::runtime_error);
  EXPECT_EQ(exits, 1);
}

// Throws EndOfInput directly, standing in for a terminal that hangs up. Unlike the runtime_error
// above, it becomes an exit code and does not reach the caller.
TEST_F(ProgramControl, TheEndOfInputEndsTheProgramCleanly) {
  int exits = 0;
  control::SetExitProcedure([&exits] { ++exits; });
  int code = control::RunMainProcedure([this] {
    Closes form{trail_, "form"};
    throw input::EndOfInput();
  });
  EXPECT_EQ(code, control::kEndOfInputExitCode);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(trail_, std::vector<std::string>{"closed form"});
}

// What EndProgram throws must not derive from std::exception, or the handler here would catch it.
// The result 4 shows that it passed through.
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
