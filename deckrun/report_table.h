// Deckrun's main screen (ReportTable): the report definitions in report-name order, with the menu
// bar of command words; from it the user adds, changes, copies, deletes and prints reports.
#pragma once

#include "framework/browse_table.h"

namespace deckrun {

// Screen places of the report table.
inline constexpr int kTableTopRow = 7;
inline constexpr int kTableColumn = 21;
inline constexpr int kTableRows = 13;
inline constexpr int kTableWidth = 40;
inline constexpr int kLocatorRow = 6;

// The menu words of row 1: the text shown (its capital is the hot letter) and its column.
struct MenuWord {
  const char* text;
  int column;
};
inline constexpr MenuWord kMenuWords[] = {
    {"Add", 2}, {"Change", 7}, {"Delete", 15}, {"Print", 23}, {"Quit", 69}, {"Help", 75},
};

// The whole table: its full-screen window (menu bar, shaded background, the framed box with
// "Report Menu", the 13 rows, the shadow, "Deckrun 1.0" and the maker's notice), the locator on
// the report name, the scroll bar, the definition form and the Print command.
framework::BrowseTableSetup ReportTableSetup();

// True when the hot word (as the kit names it) is the Print command: the word "PRINT" or the
// key Alt-P, "ALT_P".
bool IsPrintWord(std::string_view hot_word);

// Runs the report table until the user leaves it.
void ReportTable();

}  // namespace deckrun
