/*
 * Builds the full-screen report list and runs it over the shared RWSETUP file. Picture supplies
 * the fixed decorations, Window adds the fields and the clickable menu words, and ReportTableSetup
 * joins that window to the callbacks the table uses. Row text, the check for a highlighted report
 * and the cursor all work on the same RWSETUP object, so whichever record it holds at that moment
 * is the one they see.
 */
#include "deckrun/report_table.h"

#include <string>

#include "deckrun/definition_form.h"
#include "deckrun/help_key.h"
#include "deckrun/line_file.h"
#include "deckrun/maker_notice.h"
#include "deckrun/print_dialogs.h"
#include "deckrun/records.h"
#include "framework/browse_record_cursor.h"
#include "framework/globals.h"
#include "platform/screen/screen.h"

namespace deckrun {
namespace {

using screen::Rect;
namespace colour = screen::colour;

constexpr uint8_t kMenuColour = colour::Attr(colour::Black, colour::LightGrey);
constexpr uint8_t kBackgroundColour = colour::Attr(colour::LightCyan, colour::Blue);
constexpr uint8_t kFrameColour = colour::Attr(colour::White, colour::Blue);
constexpr uint8_t kInsideColour = colour::Attr(colour::Black, colour::LightGrey);
constexpr uint8_t kTitleColour = colour::Attr(colour::Blue, colour::LightGrey);
constexpr uint8_t kShadowColour = colour::Attr(colour::LightGrey, colour::Black);
constexpr uint8_t kVersionColour = colour::Attr(colour::Yellow, colour::Black);
constexpr uint8_t kBarColour = colour::Attr(colour::White, colour::Blue);
constexpr uint8_t kLightShade = 0xB0;
constexpr uint8_t kMediumShade = 0xB1;

std::vector<screen::Decoration> Picture() {
  // Areas come before the text and shadows that share their cells. The frame covers rows 3 to 21
  // and columns 15 to 66, so its shadow runs down column 67 from row 4 and along row 22 from
  // column 17 to 67. The notice is cut to 63 characters because it starts at column 18 and the row
  // ends at column 80.
  std::vector<screen::Decoration> parts = {
      screen::FilledArea{Rect{1, 1, 1, 80}, ' ', kMenuColour},
      screen::FilledArea{Rect{2, 1, 1, 80}, kMediumShade, kBackgroundColour},
      screen::FilledArea{Rect{23, 1, 1, 80}, kMediumShade, kBackgroundColour},
      screen::FilledArea{Rect{3, 1, 20, 14}, kMediumShade, kBackgroundColour},
      screen::FilledArea{Rect{3, 67, 20, 14}, kMediumShade, kBackgroundColour},
      screen::FilledArea{Rect{22, 15, 1, 52}, kMediumShade, kBackgroundColour},
      screen::FrameBox{Rect{3, 15, 19, 52}, screen::BoxStyle::Single, kFrameColour},
      screen::FilledArea{Rect{4, 16, 17, 50}, ' ', kInsideColour},
      screen::FixedText{5, 36, "Report Menu", kTitleColour},
      screen::RepeatedChar{4, 67, kLightShade, 18, true, kShadowColour},
      screen::RepeatedChar{22, 17, kLightShade, 51, false, kShadowColour},
      screen::FilledArea{Rect{24, 1, 1, 80}, ' ', kVersionColour},
      screen::FixedText{24, 32, "Deckrun 1.0", kVersionColour},
      screen::FilledArea{Rect{25, 1, 1, 80}, ' ', colour::Attr(colour::LightGrey, colour::Black)},
      screen::FixedText{25, 18, std::string(kMakerNotice).substr(0, 63), kMenuColour},
  };
  for (const MenuWord& word : kMenuWords) {
    parts.push_back(screen::FixedText{1, word.column, word.text, kMenuColour});
  }
  return parts;
}

screen::FormLayout Window() {
  screen::FormLayout window;
  window.row = 1;
  window.column = 1;
  window.height = screen::kRows;
  window.width = screen::kColumns;
  window.attr = kInsideColour;
  window.decorations = Picture();
  // The 13 rows from row 7 end at row 19, and 40 columns from column 21 end at column 60. Both
  // must stay within the inside area that Picture gives in plain numbers, rows 4 to 20 and columns
  // 16 to 65.
  screen::PointRows rows;
  rows.height = kTableRows;
  rows.width = kTableWidth;
  rows.bar_attr = kBarColour;
  window.fields = {
      screen::HiddenField(),
      screen::DisplayField(kLocatorRow, kTableColumn, "@S40", screen::Binding{}, kInsideColour),
      screen::PointField(kTableTopRow, kTableColumn, rows, screen::Binding{}, kInsideColour),
  };
  // Each spot is as wide as its word: "Change" at column 7 covers columns 7 to 12. Picture draws
  // from the same list, so text and spot move together.
  for (const MenuWord& word : kMenuWords) {
    window.hot_spots.push_back(screen::HotSpot{
        1, word.column, 1, static_cast<int>(std::string_view(word.text).size()), 0});
  }
  return window;
}

// The highlighted report is in the record buffer when the table hands a hot word over; an empty
// table has no record to print.
bool HasHighlightedReport() {
  // A count that fails is treated like an empty table, so printing does not start.
  store::Result<int64_t> count = RWSETUP.RecordCount();
  return count.ok() && count.value > 0 && RWSETUP.CurrentPosition() != 0;
}

bool TableHotWord() {
  // The word is trimmed because IsPrintWord compares exactly, and it is tested first so that other
  // words cost no record count.
  if (!IsPrintWord(framework::Trimmed(framework::HOTWORD)) || !HasHighlightedReport()) {
    return false;
  }
  // Resetting the mouse kit after the run paints its own background over the whole screen, and
  // the runtime may have drawn on it too: the table comes back as it was before printing.
  const screen::Image before = screen::Current().Save();
  PrintDirectionDialog();
  screen::Current().Restore(before);
  return true;
}

}  // namespace

bool IsPrintWord(std::string_view hot_word) { return hot_word == "PRINT" || hot_word == "ALT_P"; }

framework::BrowseTableSetup ReportTableSetup() {
  framework::BrowseTableSetup setup;
  setup.procedure_name = "REPORTST1";
  setup.help_topic = "REPMNU";
  setup.window = Window();
  setup.locator_picture = "@S40";
  setup.row_text = [] { return RWSETUP.REPDESC.GetString(); };
  setup.has_scroll_bar = true;
  setup.scroll_bar_offset = -15;
  setup.update_form = DefinitionForm;
  setup.hot_words = TableHotWord;
  setup.extra_keys = [](int key) { return ShowHelpOnF1(key); };
  return setup;
}

void ReportTable() {
  framework::BrowseTableSetup setup = ReportTableSetup();
  framework::RecordCursor cursor(RWSETUP, RwSetupFile::BY_DESC);
  framework::RunBrowseTable(setup, cursor);
}

}  // namespace deckrun
