// The small windows and the tape form as they stand on the screen: their texts in place and in
// their colours, cell by cell, read while each window waits for input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "platform/keys/keycodes.h"
#include "sermora/about_maker.h"
#include "sermora/dialogs.h"
#include "sermora/screens.h"

namespace sermora_test {
namespace {

// A text expected at a screen place, and the colour of its first cell (-1: not checked).
struct Cell {
  int row;
  int column;
  std::string text;
  int attr;
};

struct WindowCase {
  const char* name;
  std::function<void()> open;  // runs the window until Esc
  std::vector<Cell> cells;
};

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

class WindowLayoutTest : public SermoraFormTest {};

TEST_F(WindowLayoutTest, EveryWindowShowsItsTextsInTheirPlacesAndColours) {
  const std::vector<WindowCase> cases = {
      {"church name form",
       [] { sermora::ChurchNameForm(); },
       {
           {7, 15, "\xC9", 0x1E},  // double frame, yellow on blue
           {8, 27, "  Church Name will be Changed ", 0x1E},
           {10, 18, "Church Name:", 0x1B},
           {10, 30, Blanks(35), -1},
       }},
      {"copies box",
       [] { (void)sermora::AskCopyCount(); },
       {
           {9, 29, "\xDA", 0x1E},
           {10, 31, "How many copies?:", 0x1B},
           {10, 49, "  0", -1},
           {11, 53, "\xD9", 0x1E},
       }},
      {"category delete warning",
       [] { (void)sermora::ConfirmCategoryDelete(); },
       {
           {8, 24, "\xDB", 0x4F},  // solid blocks, bright white on red
           {18, 58, "\xDB", 0x4F},
           {8, 26, " Be Very Careful ", 0x7C},
           {10, 26, "You are about to delete this", -1},
           {11, 26, "category and all associated", -1},
           {12, 26, "tapes and catalog information.", -1},
           {13, 26, "Do you really want to do this?", -1},
           {15, 31, "  Yes  ", -1},
           {15, 43, "   No   ", -1},
       }},
      {"About box",
       [] { sermora::ShowAbout(); },
       {
           {5, 24, "\xC9", 0x1F},  // bright white frame on blue
           {6, 29, "Sermora", 0x1B},
           {7, 35, "Version 1.0", 0x1B},
           {9, 27, std::string(sermora::kMakerNotice).substr(0, 31), 0x1E},
           {11, 32, std::string(sermora::kMakerFirm).substr(0, 26), 0x1E},
           {16, 37, "   Ok   ", -1},
       }},
      {"tape form",
       [] { (void)sermora::TapeForm(framework::kActionAdd); },
       {
           {19, 23, "Entry Prompt =", 0x06},
           {19, 37, "\x10", -1},
           {19, 43, Blanks(5) + "Enter the label's title" + Blanks(5), 0x0D},
           {16, 45, Blanks(6) + "Label will be Added" + Blanks(5), 0x03},
       }},
  };
  for (const WindowCase& window : cases) {
    SCOPED_TRACE(window.name);
    bool checked = false;
    Check([&] {
      checked = true;
      for (const Cell& cell : window.cells) {
        EXPECT_EQ(Text(cell.row, cell.column, static_cast<int>(cell.text.size())), cell.text)
            << "at " << cell.row << "," << cell.column;
        if (cell.attr >= 0) {
          EXPECT_EQ(screen::Current().AttrAt(cell.row, cell.column), cell.attr)
              << "at " << cell.row << "," << cell.column;
        }
      }
    });
    Keys({key::Esc});
    window.open();
    EXPECT_TRUE(checked);
  }
}

}  // namespace
}  // namespace sermora_test
