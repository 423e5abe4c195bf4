// The kit's global hot keys: named keys, and Alt with a menu word's hot letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/screen/window.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using kits_test::KitTest;

class GlobalHotKeysTest : public KitTest {
 protected:
  // Runs HandleKitHotKeys on an accepted key; returns the handled flag, the keys it stuffed and the
  // hot word it left.
  struct Outcome {
    int16_t handled;
    std::vector<int> stuffed;
    std::string hot_word;
  };
  Outcome Run(int accepted_key, int16_t handled = 0) {
    Exchange().report.hot_word = "BEFORE";
    input::SetKeyCode(accepted_key);
    HandleKitHotKeys(handled);
    return {handled, KeysAfterInput(), Exchange().report.hot_word};
  }

  // Sermora's main screen menu bar, each item a spot of the screen's table.
  void SermoraMenuBar() {
    struct Item {
      const char* text;
      int column;
    };
    const Item items[] = {{"Add", 2},       {"Change", 7},  {"Delete", 15}, {"caTegory", 23},
                          {"laUncher", 33}, {"Labels", 43}, {"Name", 51},   {"aBout", 63},
                          {"Quit", 70},     {"Help", 76}};
    std::vector<screen::HotSpot> spots;
    for (const Item& item : items) {
      screen::Current().Write(1, item.column, item.text, 0x70);
      spots.push_back(
          screen::HotSpot{1, item.column, 1, static_cast<int>(std::string(item.text).size()), 0});
    }
    spots.push_back(screen::HotSpot{7, 2, 17, 20, 0});  // the table area
    RegisterHotSpots(spots, 1, 1);
  }
};

TEST_F(GlobalHotKeysTest, NamedKeysGoThroughTheHotWordTableUnderTheirName) {
  struct Case {
    int key;
    int16_t handled;
    std::vector<int> stuffed;
    std::string hot_word;
  };
  const std::vector<Case> cases = {
      {key::F(9), 1, {key::PseudoHotWord}, "F9_KEY"},
      {key::F(5), 1, {key::PseudoHotWord}, "F5_KEY"},
      {key::F(2), 1, {key::CtrlEnter}, "F2_KEY"},
      {key::F(3), 1, {key::PseudoExit}, "F3_KEY"},
      {key::F(4), 1, {key::PseudoLookup}, "F4_KEY"},
      {key::F(1), 0, {}, "BEFORE"},      // F1_KEY stands for F1 itself: left to the screen
      {key::CtrlF(1), 0, {}, "BEFORE"},  // so does CTRL_F1
      {key::CtrlF(2), 1, {key::PseudoHotWord}, "CTRL_F2"},
      {key::ShiftF(3), 1, {key::PseudoHotWord}, "SHIFT_F3"},
      {key::Alt('P'), 1, {key::PseudoHotWord}, "ALT_P"},  // no menu word with hot letter P
      {'p', 0, {}, "BEFORE"},                             // plain letters stay with the locator
      {key::Enter, 0, {}, "BEFORE"},
      {key::Ctrl('T'), 0, {}, "BEFORE"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.key);
    EXPECT_EQ(outcome.handled, c.handled) << c.key;
    EXPECT_EQ(outcome.stuffed, c.stuffed) << c.key;
    EXPECT_EQ(outcome.hot_word, c.hot_word) << c.key;
  }
}

TEST_F(GlobalHotKeysTest, AnEventTheProgramHandledIsLeftAlone) {
  const Outcome outcome = Run(key::F(9), 1);
  EXPECT_EQ(outcome.handled, 1);
  EXPECT_TRUE(outcome.stuffed.empty());
  EXPECT_EQ(outcome.hot_word, "BEFORE");
}

TEST_F(GlobalHotKeysTest, AltWithAMenuWordsHotLetterChoosesItLikeAClick) {
  SermoraMenuBar();
  struct Case {
    char letter;
    int stuffed;
    std::string hot_word;
  };
  const std::vector<Case> cases = {
      {'A', key::PseudoAdd, "ADD"},          {'C', key::PseudoChange, "CHANGE"},
      {'T', key::PseudoHotWord, "CATEGORY"}, {'U', key::PseudoHotWord, "LAUNCHER"},
      {'L', key::PseudoHotWord, "LABELS"},   {'B', key::PseudoHotWord, "ABOUT"},
      {'Q', key::PseudoQuit, "QUIT"},        {'H', key::F(1), "HELP"},
      {'X', key::PseudoHotWord, "ALT_X"},  // no such hot letter: the key's name
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(key::Alt(c.letter));
    EXPECT_EQ(outcome.handled, 1) << c.letter;
    EXPECT_EQ(outcome.stuffed, std::vector<int>{c.stuffed}) << c.letter;
    EXPECT_EQ(outcome.hot_word, c.hot_word) << c.letter;
  }
}

TEST_F(GlobalHotKeysTest, DeckrunsPrintIsChosenByItsHotLetterOnTheMenuBarRow) {
  // Deckrun's main screen: the words stand on row 1 of a full-screen window.
  screen::Window main_screen(screen::Rect{1, 1, 25, 80});
  main_screen.Write(1, 2, "Add", 0x70);
  main_screen.Write(1, 23, "Print", 0x70);
  const Outcome print = Run(key::Alt('P'));
  EXPECT_EQ(print.stuffed, std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(print.hot_word, "PRINT");
  // A dialog over it has no menu bar: Alt-P is only named.
  screen::Window dialog(screen::Rect{8, 20, 10, 38});
  dialog.Write(1, 3, "Print Direction", 0x1F);
  const Outcome named = Run(key::Alt('P'));
  EXPECT_EQ(named.stuffed, std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(named.hot_word, "ALT_P");
}

TEST_F(GlobalHotKeysTest, ASpotThatIsATableAreaOrAFieldIsNoMenuWord) {
  SermoraMenuBar();
  screen::Current().Write(7, 3, "Gospel", 0x07);  // a row of the table area spot
  std::vector<screen::HotSpot> spots = {screen::HotSpot{7, 2, 17, 20, 0},
                                        screen::HotSpot{3, 3, 1, 8, 2}};
  screen::Current().Write(3, 3, "Genesis", 0x07);
  RegisterHotSpots(spots, 1, 1);
  const Outcome outcome = Run(key::Alt('G'));
  EXPECT_EQ(outcome.hot_word, "ALT_G");
}

}  // namespace
}  // namespace kits
