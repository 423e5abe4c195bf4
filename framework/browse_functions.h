// Two small standard functions of the browse tables: where a table starts (ChooseTableStart) and
// the scroll by one row (ScrollTable).
#pragma once

#include <cstdint>

#include "framework/browse_cursor.h"
#include "framework/browse_page.h"
#include "platform/screen/screen.h"

namespace framework {

inline constexpr int kBuildAtPosition = 1;
inline constexpr int kBuildLastPage = 2;
inline constexpr int kBuildFirstPage = 3;

// The fraction of a table's key that its read cache may keep.
inline constexpr double kTableCacheFraction = 0.25;

// Asks for the key's read cache when USE_CACHE is on (cache_requested tells whether it did).
// Then: with NEXT_TABLE_FILL 0 for a table called to pick a record (picking), positions the key at
// the key value in the record buffer, reads the next record, sets position to it (0 when there
// is none) and returns kBuildAtPosition; else kBuildLastPage when NEXT_TABLE_FILL is 3, and
// kBuildFirstPage otherwise.
int ChooseTableStart(int32_t& position, BrowseCursor& cursor, bool& cache_requested, bool picking);

// After a step of one row. When the step read a record (record_read), scrolls the table's
// rectangle by lines (+1: up the screen, for a step down) in attr, writes page row new_row on its
// screen row and returns 1. Otherwise, for the mouse-scroll keys in key, moves current_row
// one row within the filled rows (Ctrl-Right up, Ctrl-Left down) or beeps when it is already at
// the edge; returns 0.
int ScrollTable(const screen::Rect& table, int lines, const BrowsePage& page, int& current_row,
                bool record_read, int new_row, uint8_t attr, int key);

// The beep of a mouse-scroll key at the edge of the page.
inline constexpr int kEdgeBeepFrequency = 16;
inline constexpr int kEdgeBeepDuration = 150;

}  // namespace framework
