// Reading words back from the cell screen.
#include "platform/kits/screen_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

class ScreenWordsTest : public kits_test::KitTest {
 protected:
  // The KitTest constructor runs before this reference is bound, so the backend is already
  // attached and the screen cleared to attribute 0x07.
  screen::Screen& shown = screen::Current();
  const screen::Rect whole{1, 1, 25, 80};
};

// On row 24 a single blank at column 4 lies between F9 and Pop, but its colour is 0x07 and F9's is
// 0x1F, so the two stay apart. On row 17 five blanks part the phrases, while the one blank inside
// each phrase joins it.
TEST_F(ScreenWordsTest, WordsJoinAcrossOneBlankOfOneColourOnly) {
  shown.Write(17, 4, "Next month     next Year", 0x3F);  // the calendar's words
  shown.Write(24, 2, "F9", 0x1F);                        // Sermora's hot spot
  shown.Write(24, 5, "Pop up calendar", 0x07);
  shown.Write(18, 16, "Click ", 0x4F);  // the mouse check's colours
  shown.Write(18, 22, "Ok", 0x4E);
  shown.Write(1, 2, "Add  Change  caTegory", 0x70);
  struct Case {
    int row, column;
    std::string word;
  };
  const std::vector<Case> cases = {
      {17, 4, "Next month"},
      {17, 9, "Next month"},
      {17, 13, "Next month"},
      {17, 14, ""},
      {17, 19, "next Year"},
      {17, 27, "next Year"},
      {24, 2, "F9"},
      {24, 3, "F9"},
      {24, 4, ""},
      {24, 5, "Pop up calendar"},
      {24, 19, "Pop up calendar"},
      {18, 16, "Click"},
      {18, 22, "Ok"},
      {18, 23, "Ok"},
      {1, 2, "Add"},
      {1, 8, "Change"},
      {1, 20, "caTegory"},
      {1, 6, ""},
      {2, 2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordAt(shown, c.row, c.column, whole), c.word) << c.row << "," << c.column;
  }
}

TEST_F(ScreenWordsTest, FramesBlocksAndShadesPartWordsButCharacterFFIsAWord) {
  // The literal is split because a hex escape takes in every hex digit that follows, so the E of
  // End would become part of \xB0.
  shown.Write(5, 10,
              "\xBA"
              "Title\xB3Speaker\xDB\xB0"
              "End",
              0x1F);
  // Character 0xFF usually looks blank on screen, yet it must be read as text and not as a gap.
  shown.Put(19, 32, 0xFF, 0x3F);
  shown.Put(19, 33, '-', 0x3F);
  EXPECT_EQ(WordAt(shown, 5, 12, whole), "Title");
  EXPECT_EQ(WordAt(shown, 5, 17, whole), "Speaker");
  EXPECT_EQ(WordAt(shown, 5, 10, whole), "");
  EXPECT_EQ(WordAt(shown, 5, 26, whole), "End");
  EXPECT_EQ(WordAt(shown, 19, 32, whole), "\xFF-");
}

TEST_F(ScreenWordsTest, WordsAreReadOnlyWithinTheBoundsGiven) {
  shown.Write(10, 1, "outside inside", 0x07);
  // The bounds are row, column, height and width, so this window covers columns 9 to 28. The word
  // inside starts at column 9, and the left edge keeps the blank at column 8 from joining it to
  // outside.
  const screen::Rect window{8, 9, 5, 20};
  EXPECT_EQ(WordAt(shown, 10, 10, window), "inside");
  EXPECT_EQ(WordAt(shown, 10, 3, window), "");
  // A word cut by the window's edge is read as far as the window shows it.
  EXPECT_EQ(WordAt(shown, 10, 12, screen::Rect{8, 11, 5, 3}), "sid");
}

TEST_F(ScreenWordsTest, SpotTextTakesTheButtonOrItsFirstRowThatHoldsText) {
  shown.Write(21, 35, "   Ok   ", 0x70);
  // Row 22 of the spot is empty, so the text comes from row 21, without its outer blanks.
  EXPECT_EQ(SpotText(shown, screen::Rect{21, 35, 2, 8}, 22), "Ok");
  EXPECT_EQ(SpotText(shown, screen::Rect{21, 35, 1, 8}, 21), "Ok");
  EXPECT_EQ(SpotText(shown, screen::Rect{3, 35, 2, 8}, 3), "");
}

// The capital may stand anywhere, even last as in yeaR, and a word without one gives 0.
TEST(HotLetter, IsTheWordsFirstCapital) {
  EXPECT_EQ(HotLetter("caTegory"), 'T');
  EXPECT_EQ(HotLetter("laUncher"), 'U');
  EXPECT_EQ(HotLetter("last yeaR"), 'R');
  EXPECT_EQ(HotLetter("Print"), 'P');
  EXPECT_EQ(HotLetter("   Ok   "), 'O');
  EXPECT_EQ(HotLetter("none here"), 0);
  EXPECT_EQ(UpperCase("caTegory 1/05"), "CATEGORY 1/05");
}

}  // namespace
}  // namespace kits
