// A browse table on the headless terminal over a real record file of names, laid out like the
// category table (window of 24 rows by 27 columns, 13 table rows, a locator of 20 characters, a
// scroll bar), with the mouse kit reset with the programs' blocks and a test clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse_record_cursor.h"
#include "framework/browse_table.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "headless_screen_fixture.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"
#include "table_files.h"

namespace browse_test {

inline constexpr int kWindowRow = 2, kWindowColumn = 27;
inline constexpr int kTableTop = kWindowRow + 2;  // screen row of table row 1
inline constexpr int kTableColumn = kWindowColumn + 2;
inline constexpr int kPageRows = 13;
inline constexpr uint8_t kBarAttr = 0x70;

inline std::string NameNumber(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "NAME%04d", i);
  return text;
}

class TableScreenTest : public HeadlessScreenTest {
 protected:
  TableScreenTest() {
    framework::SetProgram(program);
    names = OpenNew(folder.File("NAMES.DAT"), NamesDecl());
    cursor = std::make_unique<framework::RecordCursor>(*names, 0);
  }

  int32_t AddName(const std::string& name, store::RecordFile* via = nullptr) {
    store::RecordFile& file = via ? *via : *names;
    file.ClearRecord();
    file.FieldAt(0).SetString(name);
    EXPECT_TRUE(file.Add().ok());
    positions[name] = file.CurrentPosition();
    return file.CurrentPosition();
  }
  // count names NAME0000.., added from the middle on so that positions differ from key order.
  void AddNames(int count) {
    for (int i = 0; i < count; ++i) AddName(NameNumber((i + count / 2) % count));
  }
  std::string BufferName() {
    std::string name = names->FieldAt(0).GetString();
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }

  // The category-like table. The update form is whatever the test puts into `form`, which gets the
  // result the form hands back, set to "nothing written" at first.
  framework::BrowseTableSetup TableSetup() {
    framework::BrowseTableSetup setup;
    setup.procedure_name = "NAMEST1";
    setup.help_topic = "004";
    screen::FormLayout& window = setup.window;
    window.row = kWindowRow;
    window.column = kWindowColumn;
    window.height = 24;
    window.width = 27;
    window.attr = 0x1B;
    window.decorations = {screen::FrameBox{{1, 1, 16, 27}, screen::BoxStyle::Single, 0x1E},
                          screen::FixedText{18, 5, " Select ", 0x70},
                          screen::FixedText{18, 15, "  Add   ", 0x70},
                          screen::FixedText{20, 5, " Change ", 0x70},
                          screen::FixedText{20, 15, " Delete ", 0x70},
                          screen::FixedText{22, 10, "  Exit  ", 0x70}};
    screen::PointRows rows;
    rows.height = kPageRows;
    rows.width = 22;
    rows.bar_attr = kBarAttr;
    window.fields = {screen::HiddenField(), screen::DisplayField(2, 4, "@S20", screen::Binding{}),
                     screen::PointField(3, 3, rows, screen::Binding{})};
    window.hot_spots = {{18, 5, 1, 8, 0},
                        {18, 15, 1, 8, 0},
                        {20, 5, 1, 8, 0},
                        {20, 15, 1, 8, 0},
                        {22, 10, 1, 8, 0}};
    setup.locator_picture = "@S20";
    setup.row_text = [this] { return " " + BufferName(); };
    setup.has_scroll_bar = true;
    setup.scroll_bar_offset = -1;
    setup.update_form = [this](int16_t action) {
      ++form_calls;
      form_actions.push_back(action);
      framework::FormResult result{action, 0};
      if (form) form(result);
      return result;
    };
    return setup;
  }

  // Runs the table over the script pushed so far; the script should end by leaving the table.
  // A script that runs out ends the run as a hang-up would.
  void RunTable(const framework::BrowseTableSetup& setup) {
    terminal.PushHangUp();
    try {
      framework::RunBrowseTable(setup, *cursor);
      left_normally = true;
    } catch (const input::EndOfInput&) {
      left_normally = false;
    }
  }
  // The same, called to pick a record: what the table handed back ({kActionCancelled, -1} when
  // it did not return).
  framework::FormResult PickFromTable(const framework::BrowseTableSetup& setup) {
    terminal.PushHangUp();
    framework::FormResult picked{framework::kActionCancelled, -1};
    try {
      picked = framework::PickFromBrowseTable(setup, *cursor);
      left_normally = true;
    } catch (const input::EndOfInput&) {
      left_normally = false;
    }
    return picked;
  }
  // What a form that wrote the record now in the buffer hands back.
  framework::FormResult Written() const {
    return framework::FormResult{framework::kActionNone, names->CurrentPosition()};
  }

  // What the table shows on its rows now (trailing blanks removed), and the bar's row (0 none).
  std::vector<std::string> ShownRows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < kPageRows; ++r) {
      std::string text = terminal.ShownText(kTableTop + r, kTableColumn + 1, 20);
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) rows.push_back(text);
    }
    return rows;
  }
  int BarRow() const {
    for (int r = 0; r < kPageRows; ++r) {
      if (terminal.Shown(kTableTop + r, kTableColumn + 1).attr == kBarAttr) return r + 1;
    }
    return 0;
  }
  std::string Highlighted() const {
    int row = BarRow();
    if (row == 0) return "";
    std::string text = terminal.ShownText(kTableTop + row - 1, kTableColumn + 1, 20);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  static std::vector<std::string> Range(int first, int count) {
    std::vector<std::string> out;
    for (int i = first; i < first + count; ++i) out.push_back(NameNumber(i));
    return out;
  }
  // Checks the screen at this point of the script.
  void Expect(std::function<void()> check) { terminal.PushCall(std::move(check)); }

  framework::ProgramDescription program;
  TempFolder folder;
  std::unique_ptr<store::RecordFile> names;
  std::unique_ptr<framework::RecordCursor> cursor;
  std::map<std::string, int32_t> positions;  // of the names added, by name
  std::function<void(framework::FormResult& result)> form;
  int form_calls = 0;
  std::vector<int16_t> form_actions;
  bool left_normally = false;
};

}  // namespace browse_test
