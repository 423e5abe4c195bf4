// The screen blanker for real: five minutes without a key. The headless tests cover its timing
// on a test clock; this long case is opt-in, run it with
//   tests/e2e_tests --gtest_also_run_disabled_tests --gtest_filter='*Blanker*'
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class E2eScreenBlanker : public EndToEnd {};

TEST_F(E2eScreenBlanker, DISABLED_BlanksAfterFiveMinutesAndTheWakingKeyIsNotPassedOn) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Easter Sunrise", "", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  ASSERT_TRUE(session->WaitFor("Press any Key or Mouse Button to Continue", milliseconds(320000)))
      << session->Describe();
  EXPECT_TRUE(session->WaitFor("Sermora!")) << session->Describe();
  EXPECT_EQ(session->Screen().find("Easter Sunrise"), std::string::npos) << session->Describe();
  session->Key("IC");
  ASSERT_TRUE(session->WaitFor("Easter Sunrise")) << session->Describe();
  EXPECT_EQ(session->Screen().find("Label will be Added"), std::string::npos)
      << "the key that ended the blanking reached the table. " << session->Describe();
}

}  // namespace
}  // namespace e2e
