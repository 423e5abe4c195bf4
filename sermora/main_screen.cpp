#include <string>

#include "framework/accept_step.h"
#include "framework/browse_record_cursor.h"
#include "framework/browse_table.h"
#include "framework/globals.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"
#include "sermora/dialogs.h"
#include "sermora/find_window.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/highlight_watch.h"
#include "sermora/label_preview.h"
#include "sermora/label_printer.h"
#include "sermora/main_screen_layout.h"
#include "sermora/records.h"
#include "sermora/screens.h"

namespace sermora {
namespace {

constexpr uint8_t kOpenOnLastPage = 3;
constexpr int kTableField = 3;

// The table row: the date at column 3 and the time at column 13 of the screen.
std::string TapeRow() { return " " + LabelDate(TAPES.DATE) + "  " + TAPES.TIME.GetString() + " "; }

// The table hands over a cleared buffer when nothing is highlighted (an empty catalog).
bool NothingHighlighted() {
  constexpr std::size_t kAfterDate = 4;
  for (uint8_t byte : TAPES.Record().subspan(kAfterDate)) {
    if (byte != ' ') return false;
  }
  return static_cast<int32_t>(TAPES.DATE) == 0;
}

// The bar row whose tape the cassette shows; -1 before the first preview.
int previewed_row = -1;
// The bar row a restart was asked for and not yet answered by a preview (-1 none), so that a
// table that does not refresh never makes the watch ask again and again.
int asked_for_row = -1;

// The bar's row in the table of the top window, or -1 when it has none.
int BarRow() {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr || form->Kind(kTableField) != screen::FieldKind::Point) return -1;
  const screen::Field* table = form->Layout(kTableField);
  if (table == nullptr || !table->value.get_number) return -1;
  return static_cast<int>(table->value.get_number());
}

// Only while the main screen itself waits for input (not a table or form opened over it).
bool HighlightMoved(const framework::AcceptState& accept) {
  if (accept.form_name != "MTMAIN") return false;
  const int row = BarRow();
  if (row == -1 || previewed_row == -1 || row == previewed_row || row == asked_for_row) {
    return false;
  }
  asked_for_row = row;
  return true;
}

// The cassette label for the highlighted tape (blank when there is none) and the church name.
void RefreshPreview() {
  previewed_row = BarRow();
  asked_for_row = -1;
  if (!NothingHighlighted()) {
    DrawLabelPreview(screen::Current(), PreviewOf(CurrentLabelFields()));
    return;
  }
  // Only the church name: no lone comma of an empty speaker line.
  LabelFields church_only;
  church_only.church = StoredChurchName();
  LabelPreview preview = PreviewOf(church_only);
  preview.speaker = std::string(kPreviewLineWidth, ' ');
  DrawLabelPreview(screen::Current(), preview);
}

// The menu words that open another part of the program.
bool MenuWord() {
  const std::string word(framework::Trimmed(framework::HOTWORD));
  if (word == "ABOUT") {
    ShowAbout();
  } else if (word == "CATEGORY") {
    CategoryTable();
  } else if (word == "LABELS") {
    PrintLabels();
  } else if (word == "LAUNCHER") {
    RunDeckrun();
  } else if (word == "NAME") {
    ChurchNameForm();
  } else {
    return false;
  }
  return true;
}

// F9 reaches the table as any key does and goes to the global keys by the table itself.
bool MainScreenKey(int key) {
  if (key == kFindKey) {
    FindWindow();
    return true;
  }
  return key == key::F(1) && HandleHelpOrCalendarKey(key);
}

screen::FormLayout MainScreenWindow(int32_t& locator_date) {
  screen::FormLayout layout;
  layout.row = 1;
  layout.column = 1;
  layout.clear = false;  // the picture is drawn beneath it and stays
  screen::PointRows rows;
  rows.height = kTableRows;
  rows.width = kTableWidth;
  rows.bar_attr = kTableBarColour;
  layout.fields = {
      screen::HiddenField(),
      screen::DisplayField(kLocatorRow, kLocatorColumn, "@D1", screen::BindNumber(locator_date)),
      screen::PointField(kTableTopRow, kTableLeftColumn, rows, screen::Binding{}),
  };
  for (const MenuItem& item : kMenuItems) {
    layout.hot_spots.push_back(
        {1, item.column, 1, static_cast<int>(std::string_view(item.text).size()), 0});
  }
  layout.hot_spots.push_back({kTableTopRow, kTableLeftColumn, kTableRows, kTableWidth, 3});
  return layout;
}

}  // namespace

void MainScreen() {
  InstallIdleGuard(framework::AcceptStepState());
  HighlightWatch watch(HighlightMoved);
  previewed_row = -1;
  asked_for_row = -1;
  HelpTopicScope help("001");
  DrawMainScreen(screen::Current());
  if (!NAME.Get(kChurchNameRecord).ok()) NAME.ClearRecord();
  int32_t locator_date = 0;
  framework::BrowseTableSetup setup;
  setup.procedure_name = "MTMAIN";
  setup.window = MainScreenWindow(locator_date);
  setup.locator_picture = "@D1";
  setup.row_text = TapeRow;
  setup.update_form = TapeForm;
  setup.hot_words = MenuWord;
  setup.extra_keys = MainScreenKey;
  setup.on_highlight = RefreshPreview;
  framework::NEXT_TABLE_FILL = kOpenOnLastPage;
  framework::RecordCursor cursor(TAPES, TapesFile::DATEK1);
  framework::RunBrowseTable(setup, cursor);
}

}  // namespace sermora
