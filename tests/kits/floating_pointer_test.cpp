// The floating pointer kit and the pointer itself: switching on and off, the redefined glyphs,
// the pointer drawn over the screen as an arrow or a block, and the marks brought up to date.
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
    const char32_t before = terminal.Glyph(0xD5);
    EXPECT_EQ(SwitchFloatingPointerOn(set), c.result) << c.mouse << c.utf8;
    EXPECT_EQ(FloatingPointerOn(), c.result == 1);
    EXPECT_EQ(terminal.Glyph(0xD5) != before, c.result == 1);
    SwitchFloatingPointerOff();
  }
  terminal.SetHasMouse(true);
  terminal.SetDrawsUtf8(true);
  EXPECT_EQ(SwitchFloatingPointerOn(std::span<const uint8_t>(set.data(), 14)),
            0);  // no arrow switch byte
}

TEST_F(FloatingPointerTest, RedefinesItsFourteenCodesAndGivesThemBackWhenOff) {
  const auto set = CursorSet(1);
  const char32_t shade_before = terminal.Glyph(0xB0);
  ASSERT_EQ(SwitchFloatingPointerOn(set), 1);
  for (std::size_t i = 0; i < kCursorCodes; ++i) {
    EXPECT_EQ(terminal.Glyph(set[i]), FloatingGlyph(i)) << i;
  }
  // The marks show as real boxes and bullets.
  EXPECT_EQ(terminal.Glyph(0xD5), U'\u2612');     // check box on
  EXPECT_EQ(terminal.Glyph(0xD3), U'\u2610');     // check box off
  EXPECT_EQ(terminal.Glyph(0xD1), U'\u25C9');     // radio on
  EXPECT_EQ(terminal.Glyph(0xC6), U'\u25CB');     // radio off
  EXPECT_EQ(terminal.Glyph(0xCF), U'\u2196');     // the arrow
  EXPECT_EQ(terminal.Glyph(0xB0), shade_before);  // other codes keep their look
  EXPECT_EQ(Shared().rebullet, 1);
  SwitchFloatingPointerOff();
  // Glyph 0 asks the terminal for the code's standard look.
  for (std::size_t i = 0; i < kCursorCodes; ++i) EXPECT_EQ(terminal.Glyph(set[i]), 0U) << i;
  EXPECT_EQ(Shared().rebullet, 0);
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
    Shared().cursor_style = c.cursor_style;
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
  Shared().cursor_style = 1;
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
  Shared().radio_off_mark = " \xC6\xE7";
  Shared().radio_on_mark = " \xD1\xE6";
  Shared().check_off_mark = " \xD3\xE5";
  Shared().check_on_mark = " \xD5\xE4";
  RedrawToggleMarks();
  EXPECT_EQ(screen::Current().Text(3, 3, 3), " \xC6\xE7");
  EXPECT_EQ(screen::Current().Text(4, 3, 3), " \xD1\xE6");
  EXPECT_EQ(screen::Current().Text(5, 3, 3), " \xD5\xE4");
  EXPECT_EQ(screen::Current().Text(7, 10, 3), "[X]");
  // And back to the plain marks once the program has put them back.
  SwitchFloatingPointerOff();
  Shared().radio_off_mark = "( )";
  Shared().check_on_mark = "[X]";
  RedrawToggleMarks();
  EXPECT_EQ(screen::Current().Text(3, 3, 3), "( )");
  EXPECT_EQ(screen::Current().Text(5, 3, 3), "[X]");
}

}  // namespace
}  // namespace kits
