/*
 * Runs the table of categories in the order of the key CATEGORYK1, either as a screen of its own
 * or as a picker that hands a result back to its caller. Both entry points build the same setup
 * over a new cursor, so a change to the window or its keys reaches both. The window binds its
 * locator field to a string owned by the entry point, which has to stay alive until the run
 * returns.
 */
#include "framework/browse_record_cursor.h"
#include "framework/browse_table.h"
#include "framework/globals.h"
#include "platform/keys/keycodes.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/records.h"
#include "sermora/screens.h"

namespace sermora {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr int kListRows = 13;
constexpr int kBarWidth = 22;
constexpr uint8_t kTeeLeft = 0xC3, kTeeRight = 0xB4;

screen::FormLayout CategoryTableWindow(std::string& locator_text) {
  const uint8_t window = colour::Attr(colour::LightCyan, colour::Blue);
  const uint8_t frame = colour::Attr(colour::Yellow, colour::Blue);
  const uint8_t button = colour::Attr(colour::Black, colour::LightGrey);
  screen::FormLayout layout;
  layout.height = 24;
  layout.width = 27;
  layout.attr = window;
  layout.decorations = {
      screen::FrameBox{Rect{1, 1, 16, 27}, screen::BoxStyle::Single, frame},
      screen::RepeatedChar{16, 1, kTeeLeft, 1, false, frame},
      screen::RepeatedChar{16, 27, kTeeRight, 1, false, frame},
      screen::FrameBox{Rect{17, 1, 8, 27}, screen::BoxStyle::Single, frame},
      screen::FixedText{18, 5, " Select ", button},
      screen::FixedText{18, 15, "  Add   ", button},
      screen::FixedText{20, 5, " Change ", button},
      screen::FixedText{20, 15, " Delete ", button},
      screen::FixedText{22, 10, "  Exit  ", button},
  };
  // Thirteen rows from row 3 end at row 15, just above the frame line on row 16.
  screen::PointRows rows;
  rows.height = kListRows;
  rows.width = kBarWidth;
  rows.bar_attr = colour::Attr(colour::Black, colour::LightGrey);
  layout.fields = {
      screen::HiddenField(),
      screen::DisplayField(2, 4, "@S20", screen::BindText(locator_text, 20)),
      screen::PointField(3, 3, rows, screen::Binding{}),
  };
  // The last number is the field a click belongs to: 3 is the list, the third field above, and the
  // buttons have none and give 0. The places repeat those of the button texts, so the two have to
  // move together.
  layout.hot_spots = {
      {3, 3, kListRows, kBarWidth, 3},
      {18, 5, 1, 8, 0},
      {18, 15, 1, 8, 0},
      {20, 5, 1, 8, 0},
      {20, 15, 1, 8, 0},
      {22, 10, 1, 8, 0},
  };
  return layout;
}

// The table, for whichever way it is run; locator_text is the locator's room.
framework::BrowseTableSetup CategoryTableSetup(std::string& locator_text) {
  framework::BrowseTableSetup setup;
  setup.procedure_name = "CATEGORYT1";
  setup.window = CategoryTableWindow(locator_text);
  setup.locator_picture = "@S20";
  // One blank on each side of a 20-character name gives 22, the width of the bar.
  setup.row_text = [] { return " " + CATEGORY.CATEGORY.GetString() + " "; };
  setup.has_scroll_bar = true;
  setup.scroll_bar_offset = -1;
  setup.update_form = CategoryForm;
  // Only F1 gets to the help handler; for another key the test stops first and the key is reported
  // as not taken.
  setup.extra_keys = [](int key) { return key == key::F(1) && HandleHelpOrCalendarKey(key); };
  return setup;
}

}  // namespace

void CategoryTable() {
  HelpTopicScope help("004");
  std::string locator_text(20, ' ');
  framework::RecordCursor cursor(CATEGORY, CategoryFile::CATEGORYK1);
  framework::RunBrowseTable(CategoryTableSetup(locator_text), cursor);
}

framework::FormResult PickCategory() {
  HelpTopicScope help("004");
  std::string locator_text(20, ' ');
  framework::RecordCursor cursor(CATEGORY, CategoryFile::CATEGORYK1);
  return framework::PickFromBrowseTable(CategoryTableSetup(locator_text), cursor);
}

}  // namespace sermora
