// Clicks on words and hot spots: what the kit stuffs and which hot word it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/window.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using kits_test::KitTest;

class WordClicksTest : public KitTest {
 protected:
  WordClicksTest() {
    screen::Screen& shown = screen::Current();
    shown.Write(1, 2, "Add  Change  Delete  caTegory  laUncher  Quit  Help", 0x70);
    shown.Write(5, 3, "   Ok   ", 0x70);
    shown.Write(5, 13, " Cancel ", 0x70);
    shown.Write(7, 3, "SELECT", 0x07);
    shown.Write(7, 12, "copy", 0x07);
    shown.Write(7, 20, "F2", 0x1F);
    shown.Write(7, 25, "F3", 0x1F);
    shown.Write(9, 4, "Next month     next Year", 0x3F);
    shown.Write(24, 2, "F9", 0x1F);
    shown.Write(24, 5, "Pop up calendar", 0x07);
  }
};

TEST_F(WordClicksTest, AClickedWordStuffsWhatTheHotWordTableSays) {
  struct Case {
    int row, column;
    int key;
    std::string hot_word;
    std::string shown_word;
  };
  const std::vector<Case> cases = {
      {1, 3, key::PseudoAdd, "ADD", "Add"},
      {1, 9, key::PseudoChange, "CHANGE", "Change"},
      {1, 15, key::PseudoDelete, "DELETE", "Delete"},
      {1, 26, key::PseudoHotWord, "CATEGORY", "caTegory"},
      {1, 36, key::PseudoHotWord, "LAUNCHER", "laUncher"},
      {1, 44, key::PseudoQuit, "QUIT", "Quit"},
      {1, 51, key::F(1), "HELP", "Help"},
      {5, 7, key::CtrlEnter, "OK", "Ok"},
      {5, 15, key::PseudoExit, "CANCEL", "Cancel"},
      {7, 5, key::Enter, "SELECT", "SELECT"},
      {7, 13, key::KeypadStar, "COPY", "copy"},
      {7, 21, key::CtrlEnter, "F2", "F2"},
      {7, 25, key::PseudoExit, "F3", "F3"},
      {9, 6, key::PseudoHotWord, "NEXT MONTH", "Next month"},
      {9, 24, key::PseudoHotWord, "NEXT YEAR", "next Year"},
      {24, 2, key::PseudoHotWord, "F9_KEY", "F9"},
      {24, 10, key::PseudoHotWord, "POP UP CALENDAR", "Pop up calendar"},
      {12, 40, key::PseudoHotWord, "", ""},  // a click on nothing: the caller restarts or chirps
      // The padding of a command word is part of it: the word is the whole quoted text.
      {5, 3, key::CtrlEnter, "OK", "Ok"},
      {5, 10, key::CtrlEnter, "OK", "Ok"},
      {5, 13, key::PseudoExit, "CANCEL", "Cancel"},
      // Blanks between the words of one colour, or beside a word in the screen's colour, are not.
      {1, 6, key::PseudoHotWord, "", ""},
      {24, 4, key::PseudoHotWord, "", ""},
      {7, 10, key::PseudoHotWord, "", ""},
  };
  for (const Case& c : cases) {
    Click(c.row, c.column);
    EXPECT_EQ(KeysAfterInput(), std::vector<int>{c.key}) << c.row << "," << c.column;
    EXPECT_EQ(Exchange().report.hot_word, c.hot_word) << c.row << "," << c.column;
    EXPECT_EQ(ClickedText().text, c.shown_word + std::string(30 - c.shown_word.size(), ' '));
    EXPECT_EQ(LastClick().row, c.row);
    EXPECT_EQ(LastClick().column, c.column);
    EXPECT_TRUE(Exchange().event.carried_key);
  }
}

TEST_F(WordClicksTest, ADoubleClickedButtonGivesItsCommandOnceButOtherWordsTwice) {
  Click(5, 6);
  terminal.PushWait(200);
  Click(5, 7);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::CtrlEnter});  // "Ok"
  EXPECT_TRUE(Exchange().event.double_click);
  terminal.PushWait(1000);
  Click(9, 6);
  terminal.PushWait(200);
  Click(9, 6);
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{key::PseudoHotWord, key::PseudoHotWord}));
  EXPECT_TRUE(Exchange().event.double_click);
  EXPECT_EQ(Exchange().report.hot_word, "NEXT MONTH");
  // Slower clicks on a button are two commands.
  terminal.PushWait(1000);
  Click(5, 6);
  terminal.PushWait(700);
  Click(5, 6);
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{key::CtrlEnter, key::CtrlEnter}));
}

TEST_F(WordClicksTest, AHotSpotMakesItsWholeButtonClickable) {
  // Without a spot the cells beside the button's patch are nothing; with one, the spot's cells
  // (two rows here) are the button.
  Click(6, 4);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().report.hot_word, "");

  // The mouse check window's spot table: the "Ok" button two rows high at window row 4,
  // column 1 of a window at screen row 2, column 3.
  const uint8_t spot_bytes[] = {0x04, 0x01, 0x60, 0x00, 0x02, 0x08};
  RegisterHotSpots(HotSpotsFromBytes(spot_bytes), 2, 3);
  for (int column : {3, 4, 10}) {
    for (int row : {5, 6}) {
      terminal.PushWait(600);  // apart, so that no two clicks make a double click
      Click(row, column);
      EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::CtrlEnter}) << row << "," << column;
      EXPECT_EQ(Exchange().report.hot_word, "OK");
    }
  }
}

TEST_F(WordClicksTest, SpotsOfAClosedWindowNoLongerCount) {
  {
    screen::Window dialog(screen::Rect{4, 2, 4, 20});
    dialog.Write(3, 12, "Ok", 0x70);
    RegisterHotSpots({screen::HotSpot{3, 10, 1, 8, 0}}, 4, 2);
    Click(6, 12);
    EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::CtrlEnter});
  }
  // The screen beneath has nothing at the same place: the spot is gone with its window.
  Click(6, 12);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().report.hot_word, "");
}

// Words beneath the window on top still answer as words (the "F9" hint under a form); the
// window's own buttons answer as before.
TEST_F(WordClicksTest, WordsBeneathTheTopWindowStillAnswer) {
  screen::Window dialog(screen::Rect{4, 2, 4, 20});
  dialog.Write(2, 2, "   Ok   ", 0x70);
  Click(24, 2);  // "F9" beneath the dialog
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().report.hot_word, "F9_KEY");
  EXPECT_TRUE(terminal.beeps().empty());
  Click(5, 6);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::CtrlEnter});
}

// Alt hot letters choose a menu word of a main screen only while no window covers it, unless a
// prompt that stands in for the screen (the empty table's) lets them through.
TEST_F(WordClicksTest, APromptStandingInForTheScreenLetsAltHotLettersThrough) {
  screen::Window prompt(screen::Rect{4, 2, 4, 20});
  auto alt_u = [] {
    input::SetKeyCode(key::Alt('U'));
    int16_t handled = 0;
    HandleKitHotKeys(handled);
    return handled;
  };
  {
    ClicksReachBeneath menu_words_stay;
    EXPECT_EQ(alt_u(), 1);
    EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
    EXPECT_EQ(Exchange().report.hot_word, "LAUNCHER");
  }
  EXPECT_EQ(alt_u(), 1);  // only named now, as "ALT_U"
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().report.hot_word, "ALT_U");
}

TEST_F(WordClicksTest, TheChirpIsSilentWhenTheDisplaySettingsTurnSoundOff) {
  display_settings[15] = 0;
  Reset();
  Chirp();
  EXPECT_TRUE(terminal.beeps().empty());
  display_settings[15] = 1;
  Reset();
  Chirp();
  EXPECT_EQ(terminal.beeps().size(), 1u);
}

TEST_F(WordClicksTest, TheRightButtonIsEscOnlyWhereAWaitTakesClicksAsKeys) {
  Click(12, 40, 2);
  EXPECT_TRUE(KeysAfterInput().empty());
  Exchange().requests.click_as_key = true;
  Click(12, 40, 2);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::Esc});
  EXPECT_FALSE(Exchange().requests.click_as_key);  // the wait it was set for is over
  Click(12, 40, 2);
  EXPECT_TRUE(KeysAfterInput().empty());
}

TEST_F(WordClicksTest, ClickAsKeyIsClearedWhenThePointerIsPutAway) {
  Exchange().requests.click_as_key = true;
  ShowMousePointer();
  HideMousePointer();
  Click(12, 40, 2);
  EXPECT_TRUE(KeysAfterInput().empty());
}

TEST_F(WordClicksTest, AWordClickStillEndsAWaitForClicksAsKeysOnce) {
  Exchange().requests.click_as_key = true;
  Click(5, 7);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::CtrlEnter});  // "Ok", not an extra key
  EXPECT_FALSE(Exchange().requests.click_as_key);
}

}  // namespace
}  // namespace kits
