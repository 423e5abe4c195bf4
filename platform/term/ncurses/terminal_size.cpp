/*
 * Works out sizes only and writes nothing to the terminal. PlaceScreen expects a size that
 * BoundedTerminalSize has already limited; WindowSizeRequest asks for growth under the same
 * condition that makes PlaceScreen report too_small.
 */
#include "platform/term/ncurses/terminal_size.h"

#include <algorithm>

#include "platform/term/backend.h"
#include "platform/term/ncurses/terminal_modes.h"

namespace term {

TerminalSize BoundedTerminalSize(int rows, int columns) {
  return {std::clamp(rows, 1, kMostTerminalRows), std::clamp(columns, 1, kMostTerminalColumns)};
}

ScreenPlacement PlaceScreen(TerminalSize terminal) {
  ScreenPlacement placement;
  placement.too_small = terminal.rows < kRows || terminal.columns < kColumns;
  if (!placement.too_small) {
    // A terminal of 30 rows and 100 columns gives row 2, column 10; the odd row left over falls
    // below the screen.
    placement.origin_row = (terminal.rows - kRows) / 2;
    placement.origin_column = (terminal.columns - kColumns) / 2;
  }
  return placement;
}

std::string WindowSizeRequest(std::string_view term, TerminalSize terminal) {
  if (terminal.rows >= kRows && terminal.columns >= kColumns) return "";
  if (!SpeaksXtermKeyModes(term)) return "";
  // Never narrower or shorter than it is: only what is missing is asked for.
  return "\x1b[8;" + std::to_string(std::max(terminal.rows, kRows)) + ";" +
         std::to_string(std::max(terminal.columns, kColumns)) + "t";
}

}  // namespace term
