// The scroll bar: drawing, a click on the track, dragging the thumb (event 90 with its row), the
// arrows as the mouse-scroll keys, and repeats of a held arrow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "platform/screen/window.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using Action = term::MouseEvent::Action;
using kits_test::KitTest;

class ScrollBarTest : public KitTest {
 protected:
  // A bar on column 60 from row 6 (up arrow) to row 18 (down arrow): the thumb moves on rows 7
  // to 17.
  ScrollBarGroup group{6, 18, 60, 7, 40};
};

TEST_F(ScrollBarTest, DrawsArrowsTrackAndThumb) {
  group.thumb_row = 9;
  ShowScrollBar(group);
  const screen::Screen& shown = screen::Current();
  EXPECT_EQ(shown.CharAt(6, 60), kUpArrowChar);
  EXPECT_EQ(shown.CharAt(18, 60), kDownArrowChar);
  EXPECT_EQ(shown.CharAt(9, 60), kThumbChar);
  EXPECT_EQ(shown.AttrAt(9, 60), 0x0F);
  for (int row : {7, 8, 10, 17}) EXPECT_EQ(shown.CharAt(row, 60), 0xB1) << row;
  EXPECT_EQ(shown.CharAt(19, 60), ' ');
  // A thumb row off the track is drawn at the track's end.
  group.thumb_row = 30;
  ShowScrollBar(group);
  EXPECT_EQ(shown.CharAt(17, 60), kThumbChar);
  // Without records there is no thumb.
  group.record_count = 0;
  ShowScrollBar(group);
  for (int row = 7; row <= 17; ++row) EXPECT_NE(shown.CharAt(row, 60), kThumbChar) << row;
}

TEST_F(ScrollBarTest, AClickOnTheTrackMovesTheThumbThereWithEvent90) {
  ShowScrollBar(group);
  Click(12, 60);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey});
  EXPECT_EQ(Exchange().event.code, kEventScrollBar);
  EXPECT_EQ(Exchange().event.thumb_row, 12);
  EXPECT_FALSE(Exchange().event.carried_key);
  EXPECT_EQ(screen::Current().CharAt(12, 60), kThumbChar);
  EXPECT_EQ(screen::Current().CharAt(7, 60), 0xB1);
}

TEST_F(ScrollBarTest, TheBarOfAnEmptyFileTakesNoTrackClicks) {
  group.record_count = 0;
  ShowScrollBar(group);
  Click(12, 60);
  EXPECT_TRUE(KeysAfterInput().empty());
  EXPECT_EQ(Exchange().event.code, kEventNone);
}

TEST_F(ScrollBarTest, DraggingTheThumbGivesEvent90WithTheRowWhereItIsLetGo) {
  struct Case {
    std::vector<int> moves;
    int release_row;
    int thumb_row;  // 0: no event
  };
  const std::vector<Case> cases = {
      {{8, 9, 10}, 10, 10},
      {{12, 25}, 25, 17},  // dragged below the bar: the thumb stops at the track's end
      {{3}, 3, 7},         // above it: the track's start, where it was: no event
      {{9, 7}, 7, 0},      // back to where it started: no event
  };
  for (const Case& c : cases) {
    group.thumb_row = 7;
    ShowScrollBar(group);
    ClearMouseEvent();
    Mouse(Action::Press, 7, 60);
    for (int row : c.moves) Mouse(Action::Move, row, 60, 0);
    Mouse(Action::Release, c.release_row, 60);
    const std::vector<int> keys = KeysAfterInput();
    if (c.thumb_row == 0 || c.thumb_row == 7) {
      EXPECT_TRUE(keys.empty()) << c.release_row;
      EXPECT_EQ(Exchange().event.code, kEventNone);
    } else {
      EXPECT_EQ(keys, std::vector<int>{kMouseEventKey}) << c.release_row;
      EXPECT_EQ(Exchange().event.code, kEventScrollBar);
      EXPECT_EQ(Exchange().event.thumb_row, c.thumb_row);
      EXPECT_EQ(screen::Current().CharAt(c.thumb_row, 60), kThumbChar);
    }
  }
}

TEST_F(ScrollBarTest, TheThumbFollowsThePointerWhileItIsDragged) {
  ShowScrollBar(group);
  Mouse(Action::Press, 7, 60);
  Mouse(Action::Move, 11, 60);
  terminal.PushWait(1);  // the events so far are translated when the terminal goes quiet
  terminal.PushCall([] {
    EXPECT_EQ(screen::Current().CharAt(11, 60), kThumbChar);
    EXPECT_EQ(screen::Current().CharAt(7, 60), 0xB1);
  });
  terminal.PushWait(5);
  Mouse(Action::Release, 11, 60);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey});
}

TEST_F(ScrollBarTest, APressOnTheTrackGrabsTheThumbItMovedThere) {
  struct Case {
    int press_row;
    std::vector<int> moves;
    int release_row;
    int let_go_row;  // the thumb row of the second event 90; 0: no second event
  };
  const std::vector<Case> cases = {
      {8, {9, 10, 11, 12, 13, 14}, 14, 14},  // just below the thumb, dragged six rows on
      {12, {11, 10}, 10, 10},                // dragged back up
      {12, {13, 12}, 12, 0},                 // let go where it was pressed
      {15, {20}, 20, 17},                    // below the bar: the track's end
      {9, {}, 9, 0},                         // a plain click on the track
  };
  for (const Case& c : cases) {
    group.thumb_row = 7;
    ShowScrollBar(group);
    ClearMouseEvent();
    Mouse(Action::Press, c.press_row, 60);
    terminal.PushWait(1);
    terminal.PushCall([&] {
      EXPECT_EQ(Exchange().event.code, kEventScrollBar) << c.press_row;
      EXPECT_EQ(Exchange().event.thumb_row, c.press_row);
      EXPECT_EQ(screen::Current().CharAt(c.press_row, 60), kThumbChar);
    });
    for (int row : c.moves) Mouse(Action::Move, row, 60, 0);
    Mouse(Action::Release, c.release_row, 60);
    const std::vector<int> keys = KeysAfterInput();
    if (c.let_go_row == 0) {
      EXPECT_EQ(keys, std::vector<int>{kMouseEventKey}) << c.press_row;
      EXPECT_EQ(Exchange().event.thumb_row, c.press_row);
    } else {
      EXPECT_EQ(keys, (std::vector<int>{kMouseEventKey, kMouseEventKey})) << c.press_row;
      EXPECT_EQ(Exchange().event.thumb_row, c.let_go_row);
      EXPECT_EQ(screen::Current().CharAt(c.let_go_row, 60), kThumbChar);
    }
  }
  // Once let go, moving the pointer over the bar moves nothing.
  Mouse(Action::Move, 16, 60, -1);
  EXPECT_TRUE(KeysAfterInput().empty());
  EXPECT_NE(screen::Current().CharAt(16, 60), kThumbChar);
}

TEST_F(ScrollBarTest, TheRowLetGoOnIsReportedWhenTheBarWasRedrawnDuringTheDrag) {
  ShowScrollBar(group);
  Mouse(Action::Press, 7, 60);
  Mouse(Action::Move, 9, 60);
  Mouse(Action::Move, 10, 60);
  terminal.PushWait(1);
  // The program redraws its bar from its own place meanwhile, the thumb back at the start.
  terminal.PushCall([&] { ShowScrollBar(group); });
  Mouse(Action::Release, 10, 60);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey});
  EXPECT_EQ(Exchange().event.code, kEventScrollBar);
  EXPECT_EQ(Exchange().event.thumb_row, 10);
}

TEST_F(ScrollBarTest, ArrowsStuffTheMouseScrollKeysAndRepeatWhileHeld) {
  ShowScrollBar(group);
  Click(6, 60);
  Click(18, 60);
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{key::CtrlRight, key::CtrlLeft}));

  Mouse(Action::Press, 18, 60);
  terminal.PushWait(1);
  KeysAfterInput();
  clock.AdvanceMs(1000);
  OnEachSecond();
  clock.AdvanceMs(1000);
  OnEachSecond();
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{key::CtrlLeft, key::CtrlLeft}));
  Mouse(Action::Release, 18, 60);
  KeysAfterInput();
  clock.AdvanceMs(1000);
  OnEachSecond();
  EXPECT_TRUE(KeysAfterInput().empty());
}

TEST_F(ScrollBarTest, TheWheelStepsTheTable) {
  ShowScrollBar(group);
  Mouse(Action::WheelUp, 10, 30);
  Mouse(Action::WheelDown, 10, 30);
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{key::CtrlRight, key::CtrlLeft}));
}

TEST_F(ScrollBarTest, ABarUnderAnotherWindowTakesNoClicks) {
  ShowScrollBar(group);
  screen::Window form(screen::Rect{5, 40, 15, 30});
  Click(12, 60);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().event.code, kEventNone);
  DropScrollBar();
}

TEST_F(ScrollBarTest, ADroppedBarTakesNoClicks) {
  ShowScrollBar(group);
  DropScrollBar();
  Click(12, 60);
  KeysAfterInput();
  EXPECT_EQ(Exchange().event.code, kEventNone);
}

}  // namespace
}  // namespace kits
