// Every text, field and frame cell of Deckrun's pop-up windows at its place and in its colour,
// with the window opened at a fixed place of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deckrun/definition_form.h"
#include "deckrun/dialog_layouts.h"
#include "deckrun/reason_box.h"
#include "deckrun_screen_fixture.h"
#include "platform/keys/keycodes.h"

namespace deckrun {
namespace {

using testing::DeckrunScreenTest;

// Window-relative place, the text expected there and its colour.
struct Cell {
  // Both count from 1, so 1,1 is the window's top left corner.
  int row, column;
  std::string text;
  uint8_t attr;
};

constexpr int kTop = 3, kLeft = 5;  // where each window is opened

// Compares a window with a table of expected cells. ExpectWindow checks the layout's measurements,
// opens it, has its fields drawn and reads the cells back from the screen. What the fields show
// comes from program state such as RWS, MESSAGE_LINE or PRINT_DESTINATION, so a test has to set
// that state before it calls ExpectWindow.
class WindowLayoutTest : public DeckrunScreenTest {
 protected:
  // Checks the window's size (height by width, declared with one more row and column for its
  // shadow) and colour, opens it, draws its fields and checks every cell of the table.
  void ExpectWindow(screen::FormLayout layout, int height, int width, uint8_t attr,
                    const std::vector<Cell>& cells) {
    EXPECT_EQ(layout.height, height + 1);
    EXPECT_EQ(layout.width, width + 1);
    EXPECT_EQ(layout.attr, attr);
    // The layout is moved away here, so its height, width and colour have to be read before this
    // line.
    screen::OpenForm form(std::move(layout), kTop, kLeft);
    screen::ShowFieldsOnScreen();
    for (const Cell& c : cells) {
      // Both origins count from 1, hence the -1: window cell 4,29 is looked up at screen row 3 + 4
      // - 1 = 6 and column 5 + 29 - 1 = 33.
      const int row = kTop + c.row - 1, column = kLeft + c.column - 1;
      EXPECT_EQ(Text(row, column, static_cast<int>(c.text.size())), c.text)
          << "at " << c.row << "," << c.column;
      // One entry stands for one colour, compared character by character; a row that changes
      // colour, such as a title row, needs an entry for each part.
      for (int i = 0; i < static_cast<int>(c.text.size()); ++i) {
        EXPECT_EQ(screen::Current().AttrAt(row, column + i), c.attr)
            << "'" << c.text << "' at " << c.row << "," << c.column + i;
      }
    }
  }
  // The frame of full blocks with a bottom edge of lower-half blocks, height by width.
  static std::vector<Cell> BlockFrame(int height, int width, uint8_t attr) {
    const std::string full(1, '\xDB'), lower(1, '\xDC');
    // A sample of the frame: both sides at row 2 and in the last two rows, and the bottom edge
    // beside its corners. For 11 by 38 the lower-half blocks are expected at 11,2 and 11,37. Row 1
    // is left out because it holds the title.
    return {{2, 1, full, attr},
            {2, width, full, attr},
            {height - 1, 1, full, attr},
            {height - 1, width, full, attr},
            {height, 1, full, attr},
            {height, 2, lower, attr},
            {height, width - 1, lower, attr},
            {height, width, full, attr}};
  }
};

TEST_F(WindowLayoutTest, TheDefinitionForm) {
  RWSETUP.ClearRecord();
  RWSETUP.REPDESC = "Deposit";
  RWSETUP.REPDEF = "DEPOSIT.RPT";
  framework::SetText(framework::MESSAGE_LINE, "Report will be Changed",
                     framework::kMessageLineWidth);
  constexpr uint8_t kBody = 0x3F, kOption = 0x70;
  std::vector<Cell> cells = {
      {1, 3, " Report Definition Entry Form ", 0x0F},
      {1, 40, "\xC4", 0x5F},  // the rest of the title row
      {2, 1, "\xB3", kBody},  // the frame
      {18, 70, "\xD9", kBody},
      {2, 21, "    Report will be Changed    ", 0x31},
      {4, 17, "Report Name:", kBody},
      {4, 29, "Deposit", 0x3E},
      {5, 6, "Report Definition File:", kBody},
      {5, 29, "DEPOSIT.RPT", 0x3E},
      {5, 43, "(filename.ext)", kBody},
      {7, 11, "Default Port Name:", kBody},
      {8, 12, "Output Port Type:", kBody},
      {9, 7, "Aux. Serial Port Name:", kBody},
      {10, 7, "Serial Port Baud Rate:", kBody},
      {11, 19, "Data Bits:", kBody},
      {12, 22, "Parity:", kBody},
      {12, 47, "Stop Bits:", kBody},
      {13, 11, "Date Range Enable:", kBody},
      {14, 19, "Date Type:", kBody},
      {16, 18, "   Ok   ", kOption},
      {16, 32, " Cancel ", kOption},
      {16, 46, "  Help  ", kOption},
  };
  const std::vector<Cell> options = {
      {7, 33, "LPT1", kOption},  {7, 41, "LPT2", kOption},  {7, 49, "LPT3", kOption},
      {8, 33, "PAR", kOption},   {8, 41, "SER", kOption},   {9, 33, "COM1", kOption},
      {9, 41, "COM2", kOption},  {10, 33, "1200", kOption}, {10, 41, "2400", kOption},
      {10, 49, "4800", kOption}, {10, 57, "9600", kOption}, {11, 33, "8", kOption},
      {11, 38, "7", kOption},    {11, 43, "6", kOption},    {11, 48, "5", kOption},
      {12, 33, "N", kOption},    {12, 38, "E", kOption},    {12, 43, "O", kOption},
      {12, 61, "1", kOption},    {12, 66, "2", kOption},    {13, 33, "N", kOption},
      {13, 38, "Y", kOption},    {14, 33, "D1", kOption},   {14, 40, "D2", kOption},
      {14, 47, "D5", kOption},   {14, 54, "D6", kOption},
  };
  cells.insert(cells.end(), options.begin(), options.end());
  ExpectWindow(DefinitionFormLayout(), 18, 70, kBody, cells);
}

TEST_F(WindowLayoutTest, ThePrintDirectionDialog) {
  // The name is padded to 12 characters, and the table expects the two blanks in the field's
  // colour as well.
  PRINT_DESTINATION = "REPORT.TXT  ";
  constexpr uint8_t kBody = 0x1F;
  // The first three entries cover the title row without a gap: 2 blanks, 17 characters of title
  // and 19 blanks make the 38 columns.
  std::vector<Cell> cells = {
      {1, 1, "  ", 0x5F},
      {1, 3, " Print Direction ", 0x0F},
      {1, 20, std::string(19, ' '), 0x5F},
      {3, 5, "Print to Device:", kBody},
      {3, 22, "REPORT.TXT  ", 0x70},
      {5, 4, "Leave blank to print to printer", kBody},
      {6, 9, "(S) to print to screen,", kBody},
      {7, 4, "(filename.ext) to print to file.", kBody},
      {9, 10, "   Ok   ", 0x70},
      {9, 22, " Cancel ", 0x70},
  };
  for (const Cell& frame : BlockFrame(11, 38, kBody)) cells.push_back(frame);
  ExpectWindow(PrintDirectionLayout(), 11, 38, kBody, cells);
}

TEST_F(WindowLayoutTest, TheDateRangeDialog) {
  // The digits are month, day and two-digit year: 30594 is 3, 05 and 94, expected as " 3/05/94"
  // with a blank for the missing tens digit of the month.
  int32_t start = 30594, end = 32094;  // 3/05/94 and 3/20/94 as typed
  // The 23 characters are expected centred in 30 cells: of the 7 spare blanks, 4 go before the
  // text and 3 after it.
  framework::SetText(framework::MESSAGE_LINE, "This field is Required.",
                     framework::kMessageLineWidth);
  constexpr uint8_t kBody = 0x3F;
  std::vector<Cell> cells = {
      {1, 1, "  ", 0x5F},
      {1, 3, " Date Range ", 0x0F},
      {1, 15, std::string(18, ' '), 0x5F},
      {3, 7, "Start Date:", kBody},
      {3, 19, " 3/05/94", 0x3E},
      {4, 7, "End Date  :", kBody},
      {4, 19, " 3/20/94", 0x3E},
      {6, 6, "   Ok   ", 0x70},
      {6, 20, " Cancel ", 0x70},
      {7, 2, "    This field is Required.   ", 0x31},
  };
  for (const Cell& frame : BlockFrame(8, 32, kBody)) cells.push_back(frame);
  ExpectWindow(DateRangeLayout(start, end), 8, 32, kBody, cells);
}

// The notice stands at its own place over whatever window is open, and the place that window
// gives the next one it opens is kept for that one.
TEST_F(WindowLayoutTest, TheNoticeOpensAtItsOwnPlaceOverAnyWindow) {
  std::vector<screen::Rect> seen;
  for (const framework::WindowPlace place :
       {framework::WindowPlace{}, framework::WindowPlace{20, 60}}) {
    framework::AcceptStepState().next_window = place;
    terminal.PushCall([&seen] { seen.push_back(screen::OpenForm::Top()->rect()); });
    terminal.PushKey(key::Enter);
    ShowNotice("Not Sent", "The report could not be sent.");
    EXPECT_EQ(framework::AcceptStepState().next_window, place);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
}  // namespace deckrun
