// The kit's reset with the program's blocks: the DEBUG marker, mouse presence, the
// keep-screen request and what a reset clears; MarkerFileExists for the marker files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "tests/kits/kit_fixture.h"
#include "tests/support/scratch_folder.h"

namespace kits {
namespace {

namespace fs = std::filesystem;
using kits_test::KitTest;

// Runs the test in a fresh empty folder of its own.
class ResetTest : public KitTest {
 protected:
  static void Touch(const std::string& name) { std::ofstream(name).put('\n'); }

  test_support::WorkingFolder folder{"kits-reset"};
};

TEST_F(ResetTest, TheDebugFlagFollowsTheDebugMarkerAtEachReset) {
  KitExchange fresh;
  EXPECT_TRUE(fresh.report.debug_mode);  // true until a reset has looked
  EXPECT_FALSE(Exchange().report.debug_mode);
  Touch("DEBUG");
  Reset();
  EXPECT_TRUE(Exchange().report.debug_mode);
  fs::remove("DEBUG");
  Reset();
  EXPECT_FALSE(Exchange().report.debug_mode);
  Touch("debug");  // copied in from elsewhere in lower case
  Reset();
  EXPECT_TRUE(Exchange().report.debug_mode);
}

TEST_F(ResetTest, ExistFileFindsMarkerFilesInEitherCaseAndNothingElse) {
  Touch("NOAKA");
  Touch("noakam");
  fs::create_directory("sub");
  Touch("sub/CheckAka");
  struct Case {
    std::string name;
    int exists;
  };
  const std::vector<Case> cases = {
      {"NOAKA", 1},        {"NOAKA   ", 1},      {"noaka", 1}, {"NOAKAM", 1}, {"CHECKAKA", 0},
      {"sub/CHECKAKA", 1}, {"nowhere/NOAKA", 0}, {"", 0},      {"   ", 0},    {"NOAK", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkerFileExists(c.name), c.exists) << '"' << c.name << '"';
}

TEST_F(ResetTest, TheMousePresentWordFollowsTheTerminal) {
  EXPECT_TRUE(Exchange().report.mouse_present);
  terminal.SetHasMouse(false);
  Reset();
  EXPECT_FALSE(Exchange().report.mouse_present);
  terminal.SetHasMouse(true);
  OnEachMinute();
  EXPECT_TRUE(Exchange().report.mouse_present);
}

TEST_F(ResetTest, KeepScreenDecidesWhetherTheKitPaintsItsBackground) {
  screen::Current().Write(10, 10, "Sermora", 0x1E);
  shared.requests.keep_screen = true;
  Reset();
  EXPECT_EQ(screen::Current().Text(10, 10, 7), "Sermora");
  shared.requests.keep_screen = false;
  Reset();
  for (int row : {1, 10, 25}) {
    for (int column : {1, 10, 80}) {
      EXPECT_EQ(screen::Current().CharAt(row, column), 0xB0);
      EXPECT_EQ(screen::Current().AttrAt(row, column), 0x07);
    }
  }
  // The settings decide the paint.
  display_settings[1] = 0xB2;
  display_settings[3] = 0x17;
  Reset();
  EXPECT_EQ(screen::Current().CharAt(12, 40), 0xB2);
  EXPECT_EQ(screen::Current().AttrAt(12, 40), 0x17);
}

TEST_F(ResetTest, AResetClearsWhatTheLastClicksLeftButKeepsWhatTheProgramSet) {
  screen::Current().Write(3, 3, "Add", 0x07);
  ShowScrollBar(ScrollBarGroup{6, 18, 60, 7, 40});
  Click(3, 4);
  KeysAfterInput();
  ASSERT_EQ(Exchange().report.hot_word, "ADD");
  shared.requests.click_as_key = true;
  shared.requests.floating_arrow = true;
  shared.marks.radio_on = " \xD1\xE6";
  Reset();
  EXPECT_EQ(Exchange().report.hot_word, "");
  EXPECT_FALSE(Exchange().requests.click_as_key);
  EXPECT_EQ(LastClick().row, 0);
  EXPECT_EQ(ClickedText().text, std::string(30, ' '));
  EXPECT_TRUE(Exchange().requests.floating_arrow);
  EXPECT_EQ(Exchange().marks.radio_on, " \xD1\xE6");
  Click(12, 60);  // where the scroll bar was
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
}

TEST_F(ResetTest, TheKitWorksOnTheProgramsBlocksUntilItEnds) {
  EXPECT_EQ(&Exchange(), &shared);
  EXPECT_EQ(&LastClick(), &click_place);
  EndMouseTrap();
  EXPECT_NE(&Exchange(), &shared);
  // After the end mouse events are no longer translated.
  screen::Current().Write(3, 3, "Add", 0x07);
  Click(3, 4);
  EXPECT_TRUE(KeysAfterInput().empty());
  Reset();
  EXPECT_EQ(&Exchange(), &shared);
}

TEST_F(ResetTest, LettingGoOfTheMouseDropsEventsNotYetTranslated) {
  screen::Current().Write(3, 3, "Add", 0x07);
  ShowMousePointer();
  input::SetMousePump(nullptr);  // take the click in without translating it yet
  Click(3, 4);
  KeysAfterInput();
  ASSERT_TRUE(input::MouseEventWaiting());
  ReleaseMouse();
  EXPECT_FALSE(input::MouseEventWaiting());
  EXPECT_FALSE(PointerVisible());
  terminal.SetIdleWhenEmpty(true);
  TranslateMouseEvents();
  EXPECT_FALSE(input::KeyWaiting());
}

}  // namespace
}  // namespace kits
