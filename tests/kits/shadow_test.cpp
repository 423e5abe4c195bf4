// Window shadows and the clock-driven kit work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keycodes.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using Action = term::MouseEvent::Action;
using kits_test::KitTest;

// Checks which cells of a window DrawShadow changes, how spots handed to it make a button
// clickable, and how mouse use holds off screen blanking for a time. The constructor paints one
// known window before each test, and Shadowed lists the cells that no longer match that paint, so
// a case can state its result as a list of cells. Clicks and moves take effect only once
// KeysAfterInput has worked through them.
class ShadowTest : public KitTest {
 protected:
  ShadowTest() {
    // A window of 8 rows by 20 columns at row 5, column 10, in white on blue.
    screen::Current().Fill(screen::Rect{5, 10, 8, 20}, 'w', 0x1F);
  }
  // The cells of the window that SHADOW changed.
  std::vector<std::pair<int, int>> Shadowed() const {
    std::vector<std::pair<int, int>> cells;
    for (int row = 5; row < 13; ++row) {
      for (int column = 10; column < 30; ++column) {
        if (screen::Current().CellAt(row, column) != term::Cell{'w', 0x1F}) {
          cells.emplace_back(row, column);
        }
      }
    }
    return cells;
  }
};

TEST_F(ShadowTest, TheOptionsChooseTheShadowedEdges) {
  struct Case {
    uint8_t options;
    int right_columns;
    bool bottom;
  };
  const std::vector<Case> cases = {
      {0, 0, false},
      {kShadowRight, 1, false},
      {kShadowBottom, 0, true},
      {kShadowRight | kShadowBottom, 1, true},
      {kShadowRight | kShadowBottom | kShadowWideRight, 2, true},
      {35, 1, true},  // the mouse check's options: both edges, and a bit this kit ignores
  };
  for (const Case& c : cases) {
    // The shadow of the case before must be painted over, or its cells would count as changed here
    // too.
    screen::Current().Fill(screen::Rect{5, 10, 8, 20}, 'w', 0x1F);
    DrawShadow(5, 10, 8, 20, c.options);
    std::vector<std::pair<int, int>> expected;
    for (int row = 5; row < 13; ++row) {
      for (int column = 10; column < 30; ++column) {
        // Two right columns mean 28 and 29. With none, the test is column >= 30, which this loop
        // does not reach.
        const bool right = column >= 30 - c.right_columns;
        const bool bottom = c.bottom && row == 12;
        if (right || bottom) expected.emplace_back(row, column);
      }
    }
    EXPECT_EQ(Shadowed(), expected) << +c.options;
  }
}

TEST_F(ShadowTest, ShadowCellsKeepTheirCharactersOrBecomeShade) {
  DrawShadow(5, 10, 8, 20, kShadowRight | kShadowBottom);
  EXPECT_EQ(screen::Current().CellAt(7, 29), (term::Cell{'w', 0x07}));
  EXPECT_EQ(screen::Current().CellAt(12, 15), (term::Cell{'w', 0x07}));
  // Drawn over the first shadow without a repaint: the cell already has colour 0x07, so only its
  // character changes.
  DrawShadow(5, 10, 8, 20, kShadowRight | kShadowShaded);
  EXPECT_EQ(screen::Current().CellAt(7, 29), (term::Cell{0xB0, 0x07}));
}

TEST_F(ShadowTest, AShadowWithSpotsRegistersThemAtTheWindow) {
  screen::Current().Write(9, 14, "  Add  ", 0x70);
  // Spot positions count from 1 at the window's corner: row 5 + 5 - 1 = 9 and column 10 + 5 - 1 =
  // 14, where the button was written.
  DrawShadow(5, 10, 8, 20, kShadowRight, {screen::HotSpot{5, 5, 1, 7, 0}});
  Click(9, 15);  // a blank of the button
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoAdd});
}

TEST_F(ShadowTest, MouseUseKeepsTheScreenFromBlankingForFiveMinutes) {
  OnEachSecond();
  EXPECT_FALSE(Exchange().report.blanking_suppressed);  // no mouse use yet
  Mouse(Action::Move, 3, 3);
  KeysAfterInput();
  OnEachSecond();
  EXPECT_TRUE(Exchange().report.blanking_suppressed);
  clock.AdvanceMs(kMouseActivityHoldsScreenMs - 10);
  OnEachSecond();
  EXPECT_TRUE(Exchange().report.blanking_suppressed);
  clock.AdvanceMs(20);
  OnEachSecond();
  EXPECT_FALSE(Exchange().report.blanking_suppressed);
}

}  // namespace
}  // namespace kits
