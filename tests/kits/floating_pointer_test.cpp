// The floating pointer kit and the pointer itself: switching on and off, the glyphs of the
// pointer and the marks (and text holding the same codes showing as itself), the pointer drawn
// over the screen as an arrow or a block, and the marks brought up to date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/open_form.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using Action = term::MouseEvent::Action;
using kits_test::CursorSet;
using kits_test::KitTest;

class FloatingPointerTest : public KitTest {
 protected:
  // Moves the pointer to (row, column) and lets the kit draw it.
  void MoveTo(int row, int column) {
    Mouse(Action::Move, row, column);
    KeysAfterInput();
    screen::Current().Present();
  }
};

TEST_F(FloatingPointerTest, SwitchesOnOnlyWithAMouseAndAUtf8Terminal) {
  struct Case {
    bool mouse, utf8;
    int result;
  };
  const std::vector<Case> cases = {
      {true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
  const auto set = CursorSet(1);
  for (const Case& c : cases) {
    terminal.SetHasMouse(c.mouse);
    terminal.SetDrawsUtf8(c.utf8);
    EXPECT_EQ(SwitchFloatingPointerOn(set), c.result) << c.mouse << c.utf8;
    EXPECT_EQ(FloatingPointerOn(), c.result == 1);
    EXPECT_EQ(MarkGlyph(0xD5) != 0, c.result == 1);
    SwitchFloatingPointerOff();
  }
  terminal.SetHasMouse(true);
  terminal.SetDrawsUtf8(true);
  EXPECT_EQ(SwitchFloatingPointerOn(std::span<const uint8_t>(set.data(), 14)),
            0);  // no arrow switch byte
}

TEST_F(FloatingPointerTest, MarksAndThePointerAreDrawnAsGlyphsAndTextWithTheirCodesAsItself) {
  // Text that holds the kit's codes: ß is 0xE1, Γ 0xE2, Σ 0xE4, σ 0xE5, µ 0xE6, τ 0xE7.
  std::string text =
      "Stra\xE1"
      "e \xE2\xE4\xE5\xE6\xE7";
  std::string check = "[X]", radio = "( )";
  screen::FormLayout layout;
  layout.row = 2;
  layout.column = 2;
  layout.height = 8;
  layout.width = 30;
  layout.fields = {
      screen::DisplayField(2, 2, "@S12", screen::BindText(text, 12)),
      screen::DisplayField(3, 2, "@S3", screen::BindText(check, 3)),
      screen::DisplayField(4, 2, "@S3", screen::BindText(radio, 3)),
  };
  screen::OpenForm form(layout);
  form.Display();
  ASSERT_EQ(SwitchFloatingPointerOn(CursorSet(1)), 1);
  Exchange().marks.check_on = " \xD5\xE4";
  Exchange().marks.radio_off = " \xC6\xE7";
  RedrawToggleMarks();
  Exchange().requests.floating_arrow = true;
  ShowMousePointer();
  MoveTo(9, 9);
  // Again, as the idle loop does: the marks it put up stay as they are.
  RedrawToggleMarks();
  screen::Current().Present();

  for (int i = 0; i < 12; ++i) {
    const term::Cell shown = terminal.Shown(3, 3 + i);
    EXPECT_EQ(shown.ch, static_cast<uint8_t>(text[i])) << i;
    EXPECT_EQ(shown.glyph, 0U) << "text drawn as a mark or pointer at " << i;
  }
  EXPECT_EQ(terminal.Shown(4, 3), (term::Cell{' ', terminal.Shown(4, 3).attr}));
  EXPECT_EQ(terminal.Shown(4, 4).ch, 0xD5);
  EXPECT_EQ(terminal.Shown(4, 4).glyph, U'\u2612');  // a ballot box with X
  EXPECT_EQ(terminal.Shown(4, 5).ch, 0xE4);
  EXPECT_EQ(terminal.Shown(4, 5).glyph, U' ');       // the mark's blank right half
  EXPECT_EQ(terminal.Shown(5, 4).glyph, U'\u25CB');  // a white circle
  EXPECT_EQ(terminal.Shown(9, 9).ch, 0xCF);
  EXPECT_EQ(terminal.Shown(9, 9).glyph, U'\u2196');  // the arrow
  // The program reads back what the cells hold.
  EXPECT_EQ(screen::Current().Text(3, 3, 12), text);
  EXPECT_EQ(screen::Current().Text(4, 3, 3), " \xD5\xE4");
  EXPECT_TRUE(Exchange().report.marks_need_redraw);

  // Off: the pointer is a block again, and the plain marks the program puts back show plain.
  SwitchFloatingPointerOff();
  EXPECT_FALSE(Exchange().report.marks_need_redraw);
  EXPECT_EQ(MarkGlyph(0xD5), 0U);
  Exchange().marks.check_on = "[X]";
  Exchange().marks.radio_off = "( )";
  RedrawToggleMarks();
  screen::Current().Present();
  for (int row = 1; row <= term::kRows; ++row) {
    for (int column = 1; column <= term::kColumns; ++column) {
      EXPECT_EQ(terminal.Shown(row, column).glyph, 0U) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.Shown(4, 3).ch, '[');
}

TEST_F(FloatingPointerTest, ThePointerIsDrawnOverTheScreenWithoutChangingIt) {
  screen::Current().Write(10, 20, "Title", 0x1E);
  struct Case {
    bool floating;
    uint8_t arrow_switch, cursor_style;
    uint8_t shown_char, shown_attr;
  };
  const std::vector<Case> cases = {
      {false, 1, 1, 'i', 0x1E ^ 0x77},  // the Mouse Trap kit alone: a block
      {true, 1, 1, 0xCF, 0x1E},         // the floating arrow over the cell's colours
      {true, 0, 1, 'i', 0x1E ^ 0x77},   // CURSOR_ARROW 0: a block cursor
      {true, 1, 0, 'i', 0x1E ^ 0x77},   // the program left the cursor style at block
  };
  for (const Case& c : cases) {
    if (c.floating) {
      ASSERT_EQ(SwitchFloatingPointerOn(CursorSet(c.arrow_switch)), 1);
    }
    Exchange().requests.floating_arrow = c.cursor_style;
    ShowMousePointer();
    MoveTo(10, 21);
    EXPECT_EQ(terminal.Shown(10, 21).ch, c.shown_char) << c.floating << +c.arrow_switch;
    EXPECT_EQ(terminal.Shown(10, 21).attr, c.shown_attr) << c.floating << +c.arrow_switch;
    EXPECT_EQ(screen::Current().CellAt(10, 21), (term::Cell{'i', 0x1E}));  // read back unchanged
    HideMousePointer();
    screen::Current().Present();
    EXPECT_EQ(terminal.Shown(10, 21), (term::Cell{'i', 0x1E}));
    SwitchFloatingPointerOff();
  }
}

TEST_F(FloatingPointerTest, ThePointerFollowsTheMouseAndShowsAHeldButton) {
  ASSERT_EQ(SwitchFloatingPointerOn(CursorSet(1)), 1);
  Exchange().requests.floating_arrow = true;
  ShowMousePointer();
  MoveTo(5, 5);
  EXPECT_EQ(terminal.Shown(5, 5).ch, 0xCF);
  MoveTo(6, 7);
  EXPECT_EQ(terminal.Shown(5, 5).ch, ' ');
  EXPECT_EQ(terminal.Shown(6, 7).ch, 0xCF);
  EXPECT_EQ(PointerRow(), 6);
  EXPECT_EQ(PointerColumn(), 7);
  Mouse(Action::Press, 6, 7);
  KeysAfterInput();
  screen::Current().Present();
  EXPECT_EQ(terminal.Shown(6, 7).ch, 0xD0);
}

TEST_F(FloatingPointerTest, AnIdleLoopShowingThePointerAgainSendsNothingNew) {
  ShowMousePointer();
  MoveTo(8, 8);
  terminal.ResetCounters();
  for (int pass = 0; pass < 50; ++pass) {
    ShowMousePointer();
    TranslateMouseEvents();
    screen::Current().Present();
  }
  EXPECT_EQ(terminal.cells_written(), 0);
  // What the program draws under the pointer shows through a block pointer at the next pass.
  screen::Current().Put(8, 8, 'Z', 0x1E);
  TranslateMouseEvents();
  screen::Current().Present();
  EXPECT_EQ(terminal.Shown(8, 8), (term::Cell{'Z', 0x1E ^ 0x77}));
}

TEST_F(FloatingPointerTest, RebulletBringsTheMarksInTheFormsFieldsUpToTheBlock) {
  std::string first = "( )", second = std::string("(") + '\x07' + ")", third = "[X]";
  std::string outside = "[X]";
  screen::FormLayout layout;
  layout.row = 2;
  layout.column = 2;
  layout.height = 8;
  layout.width = 30;
  layout.fields = {
      screen::DisplayField(2, 2, "@S3", screen::BindText(first, 3)),
      screen::DisplayField(3, 2, "@S3", screen::BindText(second, 3)),
      screen::DisplayField(4, 2, "@S3", screen::BindText(third, 3)),
  };
  screen::OpenForm form(layout);
  form.Display();
  screen::Current().Write(7, 10, outside, 0x07);  // text of the window, no field
  ASSERT_EQ(SwitchFloatingPointerOn(CursorSet(1)), 1);
  Exchange().marks.radio_off = " \xC6\xE7";
  Exchange().marks.radio_on = " \xD1\xE6";
  Exchange().marks.check_off = " \xD3\xE5";
  Exchange().marks.check_on = " \xD5\xE4";
  RedrawToggleMarks();
  EXPECT_EQ(screen::Current().Text(3, 3, 3), " \xC6\xE7");
  EXPECT_EQ(screen::Current().Text(4, 3, 3), " \xD1\xE6");
  EXPECT_EQ(screen::Current().Text(5, 3, 3), " \xD5\xE4");
  EXPECT_EQ(screen::Current().Text(7, 10, 3), "[X]");
  // And back to the plain marks once the program has put them back.
  SwitchFloatingPointerOff();
  Exchange().marks.radio_off = "( )";
  Exchange().marks.check_on = "[X]";
  RedrawToggleMarks();
  EXPECT_EQ(screen::Current().Text(3, 3, 3), "( )");
  EXPECT_EQ(screen::Current().Text(5, 3, 3), "[X]");
}

}  // namespace
}  // namespace kits
