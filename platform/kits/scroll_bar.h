// The scroll bar beside a table: its parts, where a click lands on it, and how it is drawn.
#pragma once

#include <cstdint>

#include "platform/kits/kit_exchange.h"
#include "platform/screen/screen.h"

namespace kits {

// The program's scroll-bar group (screen rows and column). The arrows sit on the top and bottom
// rows; the thumb moves on the rows between them.
struct ScrollBarGroup {
  int16_t bar_top = 0;
  int16_t bar_bottom = 0;
  int16_t bar_column = 0;
  int16_t thumb_row = 0;
  int32_t record_count = 0;
};

enum class BarPart { None, UpArrow, DownArrow, Track, Thumb };

// First and last row the thumb can stand on.
inline int ThumbFirstRow(const ScrollBarGroup& bar) { return bar.bar_top + 1; }
inline int ThumbLastRow(const ScrollBarGroup& bar) { return bar.bar_bottom - 1; }
// row clamped to the thumb's rows.
int ClampThumbRow(const ScrollBarGroup& bar, int row);

// The part of the bar under a screen cell.
BarPart PartAt(const ScrollBarGroup& bar, int row, int column);

// Draws the bar: arrows, track, and the thumb (no thumb while the file is empty).
void DrawScrollBar(screen::Screen& screen, const ScrollBarGroup& bar,
                   const DisplaySettings& settings);

// Characters of the bar (code page 437).
inline constexpr uint8_t kUpArrowChar = 0x1E;
inline constexpr uint8_t kDownArrowChar = 0x1F;
inline constexpr uint8_t kThumbChar = 0xDB;

}  // namespace kits
