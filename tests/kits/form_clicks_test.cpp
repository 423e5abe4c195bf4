// Clicks on the fields of the accepting form: moving to another field, table rows (event 91),
// double clicks on the test clock, and clicks on the current field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/open_form.h"
#include "platform/screen/window.h"
#include "tests/kits/kit_fixture.h"

namespace kits {
namespace {

using kits_test::KitTest;

// A table window: a locator entry field, a five-row point field with three rows filled, a choice
// field and a spot that names the locator field. Window at screen row 3, column 5.
class FormClicksTest : public KitTest {
 protected:
  FormClicksTest() {
    layout.row = 3;
    layout.column = 5;
    layout.height = 12;
    layout.width = 40;
    layout.attr = 0x1F;
    screen::PointRows rows;
    rows.height = 5;
    rows.width = 20;
    rows.row_text = [](int row) { return "row " + std::to_string(row); };
    rows.row_count = [this] { return filled_rows; };
    layout.fields = {
        screen::EntryField(2, 3, "@S10", screen::BindText(locator, 10)),  // 1
        screen::PointField(4, 3, rows, screen::BindNumber(current_row)),  // 2
        screen::ChoiceField({{"Printer", 10, 3}, {"Screen", 10, 13}, {"File", 10, 22}},
                            screen::BindNumber(choice)),               // 3
        screen::EntryField(11, 3, "@S5", screen::BindText(other, 5)),  // 4
    };
    layout.hot_spots = {screen::HotSpot{2, 20, 1, 8, 1}};  // spot that moves to the locator
  }

  screen::FormLayout layout;
  std::string locator, other;
  int current_row = 1, choice = 1, filled_rows = 3;
};

TEST_F(FormClicksTest, AClickOnATableRowGivesEvent91WithTheRow) {
  screen::OpenForm form(layout);
  form.Display();
  for (int row = 1; row <= 3; ++row) {
    Click(3 + 4 - 1 + row - 1, 10);
    terminal.PushWait(600);  // apart, so no two make a double click
    EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey}) << row;
    EXPECT_EQ(Exchange().event.code, kEventTableRow);
    EXPECT_EQ(Exchange().event.table_row, row);
    EXPECT_EQ(Exchange().event.clicked_field, 2);
    EXPECT_FALSE(Exchange().event.carried_key);
  }
}

TEST_F(FormClicksTest, AClickOnAnEmptyRowOfThePageIsRefused) {
  screen::OpenForm form(layout);
  form.Display();
  Click(3 + 3 + 4, 10);  // table row 5 of 5, only 3 filled
  EXPECT_TRUE(KeysAfterInput().empty());
  EXPECT_EQ(Exchange().event.code, kEventNone);
  EXPECT_EQ(terminal.beeps().size(), 1u);
}

TEST_F(FormClicksTest, TwoClicksOnARowWithinHalfASecondAreADoubleClick) {
  screen::OpenForm form(layout);
  form.Display();
  struct Case {
    int64_t gap_ms;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {100, {kMouseEventKey, key::Enter}},      {499, {kMouseEventKey, key::Enter}},
      {500, {kMouseEventKey, key::Enter}},      {501, {kMouseEventKey, kMouseEventKey}},
      {2000, {kMouseEventKey, kMouseEventKey}},
  };
  for (const Case& c : cases) {
    terminal.PushWait(1000);  // far from the clicks of the case before
    Click(7, 10);
    terminal.PushWait(c.gap_ms);
    Click(7, 11);
    // The clicks are taken in as they arrive; the gap is measured on the test clock.
    EXPECT_EQ(KeysAfterInput(), c.keys) << c.gap_ms;
  }
}

TEST_F(FormClicksTest, ClicksOnDifferentRowsAreNoDoubleClick) {
  screen::OpenForm form(layout);
  form.Display();
  Click(6, 10);
  Click(7, 10);
  EXPECT_EQ(KeysAfterInput(), (std::vector<int>{kMouseEventKey, kMouseEventKey}));
  EXPECT_EQ(Exchange().event.table_row, 2);
  EXPECT_FALSE(Exchange().event.double_click);
}

TEST_F(FormClicksTest, AClickOnAnotherFieldMakesItCurrentWithoutAKey) {
  screen::OpenForm form(layout);
  form.Display();
  ASSERT_EQ(form.CurrentField(), 1);
  Click(13, 8);  // field 4
  EXPECT_TRUE(KeysAfterInput().empty());
  EXPECT_EQ(form.CurrentField(), 4);
  EXPECT_EQ(Exchange().event.clicked_field, 4);
  TranslateMouseEvents();
  EXPECT_EQ(Exchange().report.highlight_field, 4);
  // A spot that names a field moves there from anywhere inside it.
  Click(4, 28);
  EXPECT_TRUE(KeysAfterInput().empty());
  EXPECT_EQ(form.CurrentField(), 1);
}

TEST_F(FormClicksTest, AClickOnAChoiceOptionReportsTheOptionAndItsWord) {
  screen::OpenForm form(layout);
  form.Display();
  form.Select(3);
  Click(12, 18);  // "Screen", the current field's second option
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey});
  EXPECT_EQ(Exchange().event.clicked_field, 3);
  EXPECT_EQ(Exchange().event.option_position, 2);
  EXPECT_EQ(Exchange().report.hot_word, "SCREEN");
  EXPECT_EQ(ClickedText().text.substr(0, 7), "Screen ");
}

TEST_F(FormClicksTest, AClickInsideTheCurrentEntryFieldStaysThereUnlessItIsACheckBox) {
  screen::OpenForm form(layout);
  form.Display();
  form.Select(4);
  Click(13, 9);
  EXPECT_TRUE(KeysAfterInput().empty());
  SetToggleFieldTest([](int field) { return field == 4; });
  Click(13, 9);
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{kMouseEventKey});
  EXPECT_EQ(Exchange().event.clicked_field, 4);
}

TEST_F(FormClicksTest, APlainWindowOverTheFormShieldsItsFields) {
  screen::OpenForm form(layout);
  form.Display();
  screen::Window box(screen::Rect{5, 8, 6, 30});
  Click(7, 10);  // a table row beneath the box
  EXPECT_EQ(KeysAfterInput(), std::vector<int>{key::PseudoHotWord});
  EXPECT_EQ(Exchange().event.code, kEventNone);
}

TEST_F(FormClicksTest, ClickingMovesTheCursorWhileTheAcceptStepWaits) {
  screen::OpenForm form(layout);
  form.Display();
  screen::AddEndingKey(key::PseudoMouseJump);
  // What the idle loop does: when the current field is no longer the one the step began on, it
  // stuffs pseudo-key 3.
  input::SetIdleProcedure(
      [&form] {
        TranslateMouseEvents();
        if (form.CurrentField() != 1) input::StuffKey(key::PseudoMouseJump);
      },
      0);
  Click(13, 8);
  terminal.PushWait(10);
  terminal.PushHangUp();
  form.Accept();
  EXPECT_EQ(input::CurrentKeyCode(), key::PseudoMouseJump);
  EXPECT_EQ(form.CurrentField(), 4);
  input::SetIdleProcedure(nullptr, 0);
}

}  // namespace
}  // namespace kits
