// Two stations in two real terminals: a station that must rebuild key files which another has
// open waits with a word on its bottom line, gives up on Esc, and then works without the file
// without ever showing it as an empty list or taking an add it cannot keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eFileNotOpen : public EndToEnd {};

TEST_F(E2eFileNotOpen, ARebuildAnotherStationKeepsFromIsWaitedForGivenUpAndNeverAnEmptyList) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "", "", ""},
             {DayNumber(1993, 5, 9), "7:00pm", "Smith", "Mother's Day", "", "", ""}});
  auto first = StartSermora();
  ASSERT_TRUE(first->WaitFor("Mother's Day")) << first->Describe();
  // The tape list's key file is lost while the first station has the file open.
  std::filesystem::remove(WorkFile("TAPES.DATEK1.KEY"));

  // The second station starts without waiting for its main screen: it waits at the opening.
  WriteFile(WorkFile("CHECKAKA"), "");
  auto second = Start("sermora", StartOptions{});
  ASSERT_TRUE(second->WaitFor("WAITING FOR THE OTHER STATIONS TO CLOSE Tapes    Esc GIVES UP"))
      << second->Describe();
  second->Key("Escape");
  ASSERT_TRUE(second->WaitFor("NEED EXCLUSIVE ACCESS TO REBUILD KEY")) << second->Describe();
  second->Key("Enter");
  // The tape list says why it cannot show the tapes, and what to do.
  ASSERT_TRUE(second->WaitFor("KEY FILE MUST BE REBUILT in Tapes")) << second->Describe();
  EXPECT_TRUE(second->WaitFor("Close the program on the other stations")) << second->Describe();
  second->Key("Enter");
  ASSERT_TRUE(second->WaitForGone("KEY FILE MUST BE REBUILT")) << second->Describe();
  EXPECT_EQ(second->Screen().find("This table is empty"), std::string::npos)
      << second->Describe();
  // An add is refused before any form opens.
  second->Key("IC");
  ASSERT_TRUE(second->WaitFor("KEY FILE MUST BE REBUILT in Tapes")) << second->Describe();
  EXPECT_EQ(second->Screen().find("Label will be Added"), std::string::npos)
      << second->Describe();
  second->Key("Enter");
  ASSERT_TRUE(second->WaitForGone("KEY FILE MUST BE REBUILT")) << second->Describe();
  second->Key("Escape");
  EXPECT_TRUE(second->WaitForProgramEnd()) << second->Describe();

  // With the first station gone, the next start rebuilds and shows both tapes.
  first->Key("Escape");
  ASSERT_TRUE(first->WaitForProgramEnd()) << first->Describe();
  auto third = StartSermora();
  EXPECT_TRUE(third->WaitFor("Mother's Day")) << third->Describe();
  EXPECT_TRUE(third->WaitFor(" 4/05/93")) << third->Describe();
}

}  // namespace
}  // namespace e2e
