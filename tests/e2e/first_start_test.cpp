// Sermora's first start in an empty folder: the data files appear without a word, the mouse
// check is shown once on a terminal with a mouse, and its answer is kept in marker files.
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kCheckText = "Some Monitors and Mice do not support";
constexpr const char* kMainScreen = "Pop up calendar";

class E2eFirstStart : public EndToEnd {};

TEST_F(E2eFirstStart, CreatesTheDataFilesSilentlyAndAsksAboutTheMouseOnce) {
  StartOptions first;
  first.mouse_check_seen = false;
  auto session = StartSermora(first);
  ASSERT_TRUE(session->WaitFor(kCheckText)) << session->Describe();
  for (const char* file : {"TAPES.DAT", "CATEGORY.DAT", "NAME.DAT"}) {
    EXPECT_TRUE(Exists(file)) << file << " was not created";
  }
  EXPECT_TRUE(Exists("CHECKAKA"));
  std::string screen = session->Screen();
  EXPECT_EQ(screen.find("Program Stop"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Can't Create"), std::string::npos) << screen;

  session->Key("Enter");
  ASSERT_TRUE(session->WaitFor(kMainScreen)) << session->Describe();
  EXPECT_TRUE(session->WaitFor("This table is empty.")) << session->Describe();
  EXPECT_FALSE(Exists("NOAKAM"));
  session->Key("Escape");
  ExpectTerminalRestored(*session);

  // The next start goes straight to the main screen.
  auto again = Start("sermora", first);
  ASSERT_TRUE(again->WaitFor(kMainScreen)) << again->Describe();
  EXPECT_EQ(again->Screen().find(kCheckText), std::string::npos) << again->Describe();
}

// How the user answers the check, and what the program keeps of the answer.
struct CheckAnswer {
  const char* name;
  bool by_mouse;  // a click (left on "Ok", right anywhere) instead of a key
  const char* key;
  bool keeps_floating_arrow;
};

void PrintTo(const CheckAnswer& answer, std::ostream* out) { *out << answer.name; }

class E2eMouseCheckAnswer : public EndToEnd, public ::testing::WithParamInterface<CheckAnswer> {};

TEST_P(E2eMouseCheckAnswer, DecidesBetweenFloatingArrowAndBlockCursor) {
  const CheckAnswer& answer = GetParam();
  StartOptions options;
  options.mouse_check_seen = false;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor(kCheckText)) << session->Describe();
  if (!answer.by_mouse) {
    session->Key(answer.key);
  } else if (answer.keeps_floating_arrow) {
    // "Ok" in "Click Ok or Hit": window row 18, column 22; the window starts at row 2, column 3.
    ASSERT_TRUE(session->WaitForTextAt(19, 24, "Ok")) << session->Describe();
    session->Click(19, 24);
  } else {
    session->Click(12, 40, TmuxTerminal::Button::Right);
  }

  if (answer.keeps_floating_arrow) {
    ASSERT_TRUE(session->WaitFor(kMainScreen)) << session->Describe();
    EXPECT_FALSE(Exists("NOAKAM"));
    session->Key("Escape");
    ExpectTerminalRestored(*session);
  } else {
    ExpectTerminalRestored(*session);
    EXPECT_TRUE(Exists("NOAKAM")) << "the block cursor was not remembered";
  }
  EXPECT_TRUE(Exists("CHECKAKA"));

  // Either way the check is not shown again.
  auto again = Start("sermora", options);
  ASSERT_TRUE(again->WaitFor(kMainScreen)) << again->Describe();
  EXPECT_EQ(again->Screen().find(kCheckText), std::string::npos) << again->Describe();
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eMouseCheckAnswer,
                         ::testing::Values(CheckAnswer{"Enter", false, "Enter", true},
                                           CheckAnswer{"CtrlEnter", false, kCtrlEnter, true},
                                           CheckAnswer{"ClickOk", true, "", true},
                                           CheckAnswer{"Escape", false, "Escape", false},
                                           CheckAnswer{"RightButton", true, "", false}),
                         [](const ::testing::TestParamInfo<CheckAnswer>& info) {
                           return info.param.name;
                         });

TEST_F(E2eFirstStart, WithoutAMouseThereIsNoCheckAndNoMarker) {
  StartOptions options;
  options.mouse_check_seen = false;
  // The Linux console's terminal type has no mouse reporting for the program.
  options.environment["TERM"] = "linux";
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor(kMainScreen)) << session->Describe();
  EXPECT_EQ(session->Screen().find(kCheckText), std::string::npos) << session->Describe();
  EXPECT_TRUE(Exists("TAPES.DAT"));
  EXPECT_FALSE(Exists("CHECKAKA"));
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

TEST_F(E2eFirstStart, DebugMarkerOpensNoDataFile) {
  WriteFile(WorkFile("DEBUG"), "");
  auto session = StartSermora();
  EXPECT_FALSE(Exists("TAPES.DAT"));
  EXPECT_FALSE(Exists("CATEGORY.DAT"));
  EXPECT_FALSE(Exists("NAME.DAT"));
  session->Key("Escape");
  EXPECT_TRUE(session->WaitForProgramEnd()) << session->Describe();
}

}  // namespace
}  // namespace e2e
