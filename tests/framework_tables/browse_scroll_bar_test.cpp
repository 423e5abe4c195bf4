// The table's scroll bar on the screen: the thumb follows the highlighted record's place in key
// order, and a click or a drag on the bar moves the table to the entry the thumb stands for.
#include <gtest/gtest.h>

#include "platform/keys/keycodes.h"
#include "platform/kits/scroll_bar.h"
#include "table_screen_fixture.h"

namespace browse_test {
namespace {

// The bar of the fixture's table: window column 27 + width 27 - 2 - 1 (table offset); from one
// row above the table to the row before its last.
constexpr int kBarColumn = 51;
constexpr int kBarTop = kTableTop - 1;
constexpr int kThumbFirst = kBarTop + 1, kThumbLast = kTableTop + kPageRows - 3;

class ScrollBarTest : public TableScreenTest {
 protected:
  int ThumbRow() const {
    int found = 0;
    for (int row = kThumbFirst; row <= kThumbLast; ++row) {
      if (terminal.Shown(row, kBarColumn).ch == kits::kThumbChar) {
        EXPECT_EQ(found, 0) << "two thumbs";
        found = row;
      }
    }
    return found;
  }
};

TEST_F(ScrollBarTest, ThumbAtTheStartMiddleAndEnd) {
  AddNames(300);
  std::vector<int> rows;
  Expect([&] { rows.push_back(ThumbRow()); });  // NAME0000, place 1 of 300
  terminal.PushText("NAME0149");                // place 150 of 300
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(149));
    rows.push_back(ThumbRow());
  });
  terminal.PushKey(key::CtrlPgDn);  // place 300 of 300
  Expect([&] { rows.push_back(ThumbRow()); });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(rows, (std::vector<int>{kThumbFirst, (kThumbFirst + kThumbLast) / 2, kThumbLast}));
  EXPECT_EQ(kThumbLast - kThumbFirst, 10);
}

TEST_F(ScrollBarTest, ClickingTheTrackAndDraggingTheThumbMoveTheTable) {
  AddNames(300);
  // A click on the track at the middle row: entry (9 - 3 - 1) x 300 / 10 = 150.
  terminal.PushClick(kThumbFirst + 5, kBarColumn);
  terminal.PushWait(600);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(149));
    EXPECT_EQ(BarRow(), 1);
    EXPECT_EQ(ThumbRow(), kThumbFirst + 5);
  });
  // Drag the thumb from there to two rows from the top: entry 2 x 300 / 10 = 60.
  terminal.PushMouse({term::MouseEvent::Action::Press, 0, kThumbFirst + 5, kBarColumn});
  terminal.PushMouse({term::MouseEvent::Action::Move, 0, kThumbFirst + 3, kBarColumn});
  terminal.PushMouse({term::MouseEvent::Action::Move, 0, kThumbFirst + 2, kBarColumn});
  terminal.PushMouse({term::MouseEvent::Action::Release, 0, kThumbFirst + 2, kBarColumn});
  terminal.PushWait(600);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(59));
    EXPECT_EQ(ThumbRow(), kThumbFirst + 2);
  });
  // Dragged to the bottom: the last record, on the last page.
  terminal.PushClick(kThumbLast, kBarColumn);
  terminal.PushWait(600);
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(299));
    EXPECT_EQ(BarRow(), kPageRows);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(ScrollBarTest, AfterAnArrowClickTheThumbStillDragsFromWhereItWas) {
  AddNames(30);
  constexpr int kDownArrow = kTableTop + kPageRows - 2;
  terminal.PushClick(kDownArrow, kBarColumn);
  terminal.PushWait(600);
  // One step of 30 moves the thumb a row: the user's press lands where it stood, on the track.
  Expect([&] {
    EXPECT_EQ(Highlighted(), NameNumber(1));
    EXPECT_EQ(ThumbRow(), kThumbFirst + 1);
  });
  terminal.PushMouse({term::MouseEvent::Action::Press, 0, kThumbFirst, kBarColumn});
  for (int row = kThumbFirst + 1; row <= kThumbFirst + 6; ++row) {
    terminal.PushWait(30);
    terminal.PushMouse({term::MouseEvent::Action::Move, 0, row, kBarColumn});
  }
  terminal.PushMouse({term::MouseEvent::Action::Release, 0, kThumbFirst + 6, kBarColumn});
  terminal.PushWait(600);
  // Six rows of ten: entry 6 x 30 / 10 = 18 starts the page, and the thumb stays where let go.
  Expect([&] {
    EXPECT_EQ(ShownRows(), Range(17, kPageRows));
    EXPECT_EQ(Highlighted(), NameNumber(17));
    EXPECT_EQ(ThumbRow(), kThumbFirst + 6);
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(ScrollBarTest, ClickingARowHighlightsIt) {
  AddNames(30);
  terminal.PushClick(kTableTop + 6, kTableColumn + 4);
  terminal.PushWait(600);
  Expect([&] {
    EXPECT_EQ(BarRow(), 7);
    EXPECT_EQ(Highlighted(), NameNumber(6));
  });
  terminal.PushKey(key::Esc);
  RunTable(TableSetup());
  EXPECT_TRUE(left_normally);
}

}  // namespace
}  // namespace browse_test
