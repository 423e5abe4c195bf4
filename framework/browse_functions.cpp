/*
 * Chooses how a table's first page is to be built and shows a one-row scroll on the screen.
 * ChooseTableStart positions the cursor at most and returns a code, leaving the page fill to its
 * caller. ScrollTable expects a page that has already taken its step, and redraws just the row
 * that came in.
 */
#include "framework/browse_functions.h"

#include <string>

#include "framework/globals.h"
#include "platform/keys/keycodes.h"

namespace framework {

int ChooseTableStart(int32_t& position, BrowseCursor& cursor, bool& cache_requested, bool picking) {
  if (USE_CACHE) {
    cursor.RequestCache(kTableCacheFraction);
    cache_requested = true;
  }
  if (NEXT_TABLE_FILL == 0 && picking) {
    cursor.SeekBufferKey();
    position = cursor.Next();
    return kBuildAtPosition;
  }
  return NEXT_TABLE_FILL == 3 ? kBuildLastPage : kBuildFirstPage;
}

int ScrollTable(const screen::Rect& table, int lines, const BrowsePage& page, int& current_row,
                bool record_read, int new_row, uint8_t attr, int key) {
  screen::Screen& screen = screen::Current();
  if (record_read) {
    screen.Scroll(table, lines, attr);
    if (new_row >= 1 && new_row <= static_cast<int>(page.rows().size())) {
      std::string text = page.rows()[static_cast<size_t>(new_row - 1)].text;
      // Padding or cutting to the table's width makes the write cover exactly one table row: at
      // width 10, a text of 4 characters gets 6 blanks.
      text.resize(static_cast<size_t>(table.width), ' ');
      screen.Write(table.row + new_row - 1, table.column, text, attr);
    }
    return 1;
  }
  int filled = static_cast<int>(page.rows().size());
  if (key == key::CtrlRight) {
    if (current_row > 1) {
      --current_row;
    } else {
      screen.Beep(kEdgeBeepFrequency, kEdgeBeepDuration);
    }
  } else if (key == key::CtrlLeft) {
    // Within the rows that are filled, so the bar never rests on an empty row.
    if (current_row < filled) {
      ++current_row;
    } else {
      screen.Beep(kEdgeBeepFrequency, kEdgeBeepDuration);
    }
  }
  return 0;
}

}  // namespace framework
