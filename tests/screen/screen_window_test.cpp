/*
 * Drives the screen buffer and the windows drawn on it, and checks both against a headless
 * terminal that counts what it is sent. Drawing calls change the buffer; Present then sends the
 * cells that differ from what the terminal shows. Tests that count cells therefore present first,
 * reset the counters, and only then make the change they measure. Windows save the cells they
 * cover when constructed and put them back when destroyed, so their tests compare whole-screen
 * images taken before and after. Coordinates start at 1, and a Rect is row, column, height, width.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/screen/window.h"
#include "tests/screen/headless_fixture.h"

namespace screen {
namespace {

class ScreenTest : public HeadlessTest {};

TEST_F(ScreenTest, PresentSendsOnlyTheChangedCells) {
  Screen& s = Current();
  s.Write(3, 10, "Hello", 0x1F);
  s.Present();
  EXPECT_EQ(terminal.ShownText(3, 10, 5), "Hello");
  EXPECT_EQ(terminal.Shown(3, 10).attr, 0x1F);
  // The fixture has already presented and reset the counters, so these five cells come from this
  // test alone.
  EXPECT_EQ(terminal.cells_written(), 5);
  EXPECT_EQ(terminal.runs_written(), 1);

  terminal.ResetCounters();
  s.Present();  // nothing changed: nothing sent, no flush
  EXPECT_EQ(terminal.cells_written(), 0);
  EXPECT_EQ(terminal.flushes(), 0);

  s.Write(3, 10, "Help!", 0x1F);  // only "p!" differ from "lo"
  s.Put(20, 1, 'x', 0x07);
  s.Present();
  EXPECT_EQ(terminal.ShownText(3, 10, 5), "Help!");
  EXPECT_EQ(terminal.ShownText(20, 1, 1), "x");
  // Columns 13 and 14 for "p!" and the x on row 20 make three cells; the two letters are
  // neighbours and share a run, so there are two runs.
  EXPECT_EQ(terminal.cells_written(), 3);
  EXPECT_EQ(terminal.runs_written(), 2);
}

TEST_F(ScreenTest, TheTerminalAlwaysEndsUpShowingTheBufferAfterRandomDrawing) {
  Screen& s = Current();
  // The fixed seed repeats the same drawing on each run of a build, so the frame named in a
  // failure can be reached again.
  std::mt19937 random(12345);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int frame = 0; frame < 200; ++frame) {
    const int writes = pick(0, 12);
    for (int i = 0; i < writes; ++i) {
      switch (pick(0, 4)) {
        case 0:
          s.Put(pick(1, kRows), pick(1, kColumns), static_cast<uint8_t>(pick(0, 255)),
                static_cast<uint8_t>(pick(0, 255)));
          break;
        case 1:
          // Up to 30 letters may start as far right as column 80, so writes cut at the edge are
          // part of the mix.
          s.Write(pick(1, kRows), pick(1, kColumns), std::string(pick(1, 30), 'a' + pick(0, 3)),
                  static_cast<uint8_t>(pick(0, 255)));
          break;
        case 2:
          // The furthest rectangle covers rows 20 to 25 and columns 60 to 79, still on the screen.
          // Distances of 0 and distances larger than the height, such as 3 on one row, come up as
          // well.
          s.Scroll(Rect{pick(1, 20), pick(1, 60), pick(1, 6), pick(1, 20)}, pick(-3, 3), 0x07);
          break;
        case 3:
          s.SetOverlay(pick(1, kRows), pick(1, kColumns), Cell{'*', 0x0F});
          break;
        default:
          s.ClearOverlay();
          break;
      }
    }
    // The first Present sends the frame with any overlay still set. The overlay is not part of the
    // buffer, so it has to be cleared and the frame sent again before the two can be compared cell
    // by cell.
    s.Present();
    s.ClearOverlay();
    s.Present();
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        ASSERT_EQ(terminal.Shown(r, c), s.CellAt(r, c))
            << "frame " << frame << " at " << r << "," << c;
      }
    }
  }
}

TEST_F(ScreenTest, AResizeRedrawsEverything) {
  Current().Write(1, 1, "A", 0x07);
  Current().Present();
  terminal.ResetCounters();
  terminal.PushResize();
  terminal.PushKey('k');
  // The key was queued behind the resize, so getting it back means the resize has been taken. The
  // next Present then sends all 25 x 80 cells although the buffer did not change.
  EXPECT_EQ(input::AskKey(), 'k');
  Current().Present();
  EXPECT_EQ(terminal.cells_written(), kRows * kColumns);
}

TEST_F(ScreenTest, ReadsBackCellsAndClipsDrawing) {
  Screen& s = Current();
  s.Write(25, 78, "abcdef", 0x4E);  // cut at the right edge
  // substr counts from 0, so 77 is column 78; three of the six letters fit.
  EXPECT_EQ(s.RowText(25).substr(77), "abc");
  EXPECT_EQ(s.AttrAt(25, 80), 0x4E);
  EXPECT_EQ(s.CellAt(26, 1), Cell{});
  EXPECT_EQ(s.CellAt(0, 0), Cell{});
  s.Put(0, 5, 'z', 0x07);  // off screen: ignored
  // Paint changes attributes and leaves the characters, so the 'b' at column 79 must survive.
  s.Paint(Rect{25, 78, 1, 3}, 0x70);
  EXPECT_EQ(s.CharAt(25, 79), 'b');
  EXPECT_EQ(s.AttrAt(25, 79), 0x70);
}

TEST_F(ScreenTest, ScrollsARectangleBothWays) {
  Screen& s = Current();
  for (int r = 1; r <= 4; ++r) s.Write(r, 1, std::string(1, static_cast<char>('0' + r)), 0x07);
  s.Write(1, 2, "outside", 0x07);
  // A positive distance moves the rows up: 1234 becomes 234 and a blank row in the given
  // attribute. Column 2 lies outside the one-column rectangle and stays.
  s.Scroll(Rect{1, 1, 4, 1}, 1, 0x17);
  EXPECT_EQ(s.Text(1, 1, 1) + s.Text(2, 1, 1) + s.Text(3, 1, 1) + s.Text(4, 1, 1), "234 ");
  EXPECT_EQ(s.AttrAt(4, 1), 0x17);
  EXPECT_EQ(s.Text(1, 2, 7), "outside");
  // A negative distance moves the rows down: from "234 " the last two rows drop out and two blank
  // ones come in on top.
  s.Scroll(Rect{1, 1, 4, 1}, -2, 0x07);
  EXPECT_EQ(s.Text(1, 1, 1) + s.Text(2, 1, 1) + s.Text(3, 1, 1) + s.Text(4, 1, 1), "  23");
  // A distance beyond the height of 4 leaves the rectangle blank.
  s.Scroll(Rect{1, 1, 4, 1}, 9, 0x07);
  EXPECT_EQ(s.Text(3, 1, 1) + s.Text(4, 1, 1), "  ");
}

TEST_F(ScreenTest, BoxesUseCodePage437FrameCharacters) {
  Screen& s = Current();
  s.Box(Rect{2, 2, 3, 4}, BoxStyle::Single, 0x07);
  EXPECT_EQ(s.Text(2, 2, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(s.Text(3, 2, 4), "\xB3  \xB3");
  EXPECT_EQ(s.Text(4, 2, 4), "\xC0\xC4\xC4\xD9");
  s.Box(Rect{10, 2, 3, 3}, BoxStyle::Double, 0x07);
  EXPECT_EQ(s.Text(10, 2, 3), "\xC9\xCD\xBB");
  // This style has lower half blocks on top, full blocks at the sides and upper half blocks below,
  // unlike the line styles with their separate corners.
  s.Box(Rect{15, 2, 3, 3}, BoxStyle::Blocks, 0x07);
  EXPECT_EQ(s.Text(15, 2, 3), "\xDC\xDC\xDC");
  EXPECT_EQ(s.Text(16, 2, 3), "\xDB \xDB");
  EXPECT_EQ(s.Text(17, 2, 3), "\xDF\xDF\xDF");
}

TEST_F(ScreenTest, OverlayIsShownButNeverReadBack) {
  Screen& s = Current();
  s.Write(5, 5, "word", 0x07);
  s.SetOverlay(5, 6, Cell{0x1E, 0x0F});
  s.Present();
  EXPECT_EQ(terminal.Shown(5, 6).ch, 0x1E);
  EXPECT_EQ(s.CharAt(5, 6), 'o');
  s.ClearOverlay();
  s.Present();
  EXPECT_EQ(terminal.Shown(5, 6).ch, 'o');
}

TEST_F(ScreenTest, SaveAndRestoreTheWholeScreen) {
  Screen& s = Current();
  s.Write(12, 30, "record", 0x1F);
  const Image before = s.Save();
  s.Clear(0x00);
  s.Write(1, 1, "blanker", 0x0F);
  s.Restore(before);
  EXPECT_EQ(s.Text(12, 30, 6), "record");
  EXPECT_EQ(s.Text(1, 1, 7), "       ");
}

TEST_F(ScreenTest, ACellsOwnGlyphIsSentWithoutTouchingTheSameCodeElsewhere) {
  Screen& s = Current();
  s.Put(2, 2, 0xCF, 0x07);
  s.Put(3, 2, 0xCF, 0x07);
  s.Present();
  terminal.ResetCounters();
  // Code and attribute are the same as before; the glyph alone must make the cell count as
  // changed.
  s.Put(2, 2, {0xCF, 0x07, U'\u2196'});
  s.Present();
  EXPECT_EQ(terminal.cells_written(), 1);
  EXPECT_EQ(terminal.Shown(2, 2), (Cell{0xCF, 0x07, U'\u2196'}));
  EXPECT_EQ(terminal.Shown(3, 2), (Cell{0xCF, 0x07}));
  EXPECT_EQ(s.CharAt(2, 2), 0xCF);
  // Windows put back what they covered, glyphs included.
  const Image under = s.Save();
  s.Clear(0x07);
  s.Restore(under);
  EXPECT_EQ(s.CellAt(2, 2).glyph, U'\u2196');
  // Text written over it shows as itself.
  s.Put(2, 2, 0xCF, 0x07);
  s.Present();
  EXPECT_EQ(terminal.Shown(2, 2), (Cell{0xCF, 0x07}));
}

TEST_F(ScreenTest, CursorReachesTheTerminal) {
  Screen& s = Current();
  s.SetCursor(7, 23);
  s.ShowCursor(true);
  s.SetCursorBlock(true);
  s.Present();
  EXPECT_EQ(terminal.cursor_row(), 7);
  EXPECT_EQ(terminal.cursor_column(), 23);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_TRUE(terminal.cursor_block());
}

class WindowTest : public HeadlessTest {
 protected:
  // Row 1 is filled with A, row 5 with E and row 25 with Y, so a letter read back tells which row
  // it belongs to.
  void SetUp() override {
    for (int r = 1; r <= kRows; ++r) {
      Current().Write(r, 1, std::string(kColumns, static_cast<char>('A' + (r - 1) % 26)), 0x07);
    }
  }
};

TEST_F(WindowTest, ClosingPutsBackWhatLayBeneath) {
  const Image before = Current().Save();
  {
    Window w(Rect{5, 10, 4, 20});
    w.Clear(0x1F);
    w.Write(1, 1, "inside", 0x1F);
    EXPECT_EQ(Row(5, 10, 6), "inside");
    EXPECT_EQ(Row(5, 9, 1), "E");  // left of the window untouched
  }
  EXPECT_EQ(Current().Save(), before);
}

TEST_F(WindowTest, NestedWindowsRestoreInTurnAndTopFollows) {
  const Image before = Current().Save();
  auto outer = std::make_unique<Window>(Rect{3, 3, 10, 30});
  outer->Clear(0x1F);
  const Image with_outer = Current().Save();
  auto inner = std::make_unique<Window>(Rect{5, 5, 4, 10});
  inner->Clear(0x4F);
  // Top is shared by all windows: it names the latest one opened, falls back to the outer one on
  // closing, and is null when none is left.
  EXPECT_EQ(Window::Top(), inner.get());
  inner.reset();
  EXPECT_EQ(Current().Save(), with_outer);
  EXPECT_EQ(Window::Top(), outer.get());
  outer.reset();
  EXPECT_EQ(Current().Save(), before);
  EXPECT_EQ(Window::Top(), nullptr);
}

TEST_F(WindowTest, TransparentPartsKeepTheCellsBeneath) {
  // Transparent parts are given in window coordinates: the first is screen rows 7 and 8, columns
  // 23 to 25, the second the bottom right cell at row 9, column 32.
  Window w(Rect{7, 23, 3, 10}, {Rect{1, 1, 2, 3}, Rect{3, 10, 1, 1}});
  w.Clear(0x0F);
  EXPECT_EQ(Row(7, 23, 4), "GGG ");  // three transparent, then cleared
  EXPECT_EQ(Row(8, 23, 4), "HHH ");
  EXPECT_EQ(Row(9, 23, 10), "         I");
  EXPECT_TRUE(w.IsTransparent(3, 10));
  EXPECT_FALSE(w.IsTransparent(3, 9));
  w.Write(1, 1, "x", 0x0F);  // explicit drawing is not held back
  EXPECT_EQ(Row(7, 23, 1), "x");
}

TEST_F(WindowTest, DrawingIsClippedToTheWindow) {
  Window w(Rect{10, 10, 2, 5});
  w.Write(1, 4, "abcdef", 0x1F);
  // Window columns 4 and 5 are screen columns 13 and 14, so two letters fit and the row's own J
  // follows.
  EXPECT_EQ(Row(10, 13, 4), "abJJ");
  w.Box(Rect{1, 1, 3, 5}, BoxStyle::Single, 0x1F);  // one row too tall: bottom edge cut
  EXPECT_EQ(Row(12, 10, 5), "LLLLL");
  w.Put(0, 1, Cell{'z', 0x07});
  EXPECT_EQ(Row(9, 10, 1), "I");
}

TEST_F(WindowTest, AShadowBesideTheWindowGoesAwayWithIt) {
  const Image before = Current().Save();
  {
    Window w(Rect{5, 5, 3, 10});
    // Both strips are in screen coordinates, right of and below the window, and share the cell at
    // row 8, column 15. They are registered before either is painted.
    w.AlsoRestore(Rect{6, 15, 3, 1});
    w.AlsoRestore(Rect{8, 6, 1, 10});
    Current().Paint(Rect{6, 15, 3, 1}, 0x08);
    Current().Paint(Rect{8, 6, 1, 10}, 0x08);
  }
  EXPECT_EQ(Current().Save(), before);
}

TEST_F(WindowTest, OpeningAndClosingSendOnlyTheWindowsCells) {
  Current().Present();
  terminal.ResetCounters();
  auto w = std::make_unique<Window>(Rect{5, 10, 4, 20});
  w->Clear(0x1F);
  Current().Present();
  // Each of the four rows is one run of 20 cells.
  EXPECT_EQ(terminal.cells_written(), 4 * 20);
  EXPECT_EQ(terminal.runs_written(), 4);
  terminal.ResetCounters();
  w.reset();
  Current().Present();
  EXPECT_EQ(terminal.cells_written(), 4 * 20);
  EXPECT_EQ(terminal.ShownText(5, 10, 20), std::string(20, 'E'));
}

TEST_F(WindowTest, AWindowPartlyOffScreenSavesWhatIsOnIt) {
  const Image before = Current().Save();
  {
    // Of rows 24 to 28 and columns 75 to 84, only rows 24 and 25 and columns 75 to 80 exist.
    Window w(Rect{24, 75, 5, 10});
    w.Clear(0x70);
    EXPECT_EQ(Current().AttrAt(25, 80), 0x70);
  }
  EXPECT_EQ(Current().Save(), before);
}

TEST_F(WindowTest, ClosingOutOfOrderStillRestoresEachArea) {
  const Image before = Current().Save();
  auto a = std::make_unique<Window>(Rect{2, 2, 3, 3});
  a->Clear(0x10);
  auto b = std::make_unique<Window>(Rect{10, 10, 3, 3});
  b->Clear(0x20);
  // The areas do not overlap, so neither window saved cells of the other and the older one can
  // close first.
  a.reset();
  b.reset();
  EXPECT_EQ(Current().Save(), before);
}

}  // namespace
}  // namespace screen
