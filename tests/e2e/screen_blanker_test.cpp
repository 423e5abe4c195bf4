// The screen blanker on a real terminal, in a build of Sermora whose blanker comes after a few
// idle seconds (its five-minute timing is covered on a test clock by the headless cases).
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eScreenBlanker : public EndToEnd {};

TEST_F(E2eScreenBlanker, BlanksWhenLeftAloneAndTheWakingKeyIsNotPassedOn) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "", "", ""}});
  WriteFile(WorkFile("CHECKAKA"), "");
  auto session = Start("sermora_quick_blanker", {});
  ASSERT_TRUE(session->WaitFor("Press any Key or Mouse Button to Continue", milliseconds(120000)))
      << session->Describe();
  EXPECT_TRUE(session->WaitFor("Sermora!")) << session->Describe();
  EXPECT_EQ(session->Screen().find("Easter Sunrise"), std::string::npos) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  // A key after it shows that the table has taken every key before: had Ins reached it, its
  // form would be open by the time the about box shows.
  session->Key("M-b");
  ASSERT_TRUE(session->WaitFor("Version 1.0")) << session->Describe();
  EXPECT_EQ(session->Screen().find("Label will be Added"), std::string::npos)
      << "the key that ended the blanking reached the table. " << session->Describe();
}

}  // namespace
}  // namespace e2e
