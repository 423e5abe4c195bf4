/*
 * Maps screen cells to the parts of a vertical scroll bar and paints that bar. Hit testing and
 * drawing both place the thumb through ClampThumbRow, so a click finds it where it was painted.
 */
#include "platform/kits/scroll_bar.h"

#include <algorithm>

namespace kits {

int ClampThumbRow(const ScrollBarGroup& bar, int row) {
  // A bar two rows high has no row between its arrows, and std::clamp is undefined when its low
  // bound exceeds its high one.
  if (ThumbLastRow(bar) < ThumbFirstRow(bar)) return ThumbFirstRow(bar);
  return std::clamp(row, ThumbFirstRow(bar), ThumbLastRow(bar));
}

BarPart PartAt(const ScrollBarGroup& bar, int row, int column) {
  if (column != bar.bar_column || bar.bar_bottom <= bar.bar_top) return BarPart::None;
  if (row == bar.bar_top) return BarPart::UpArrow;
  if (row == bar.bar_bottom) return BarPart::DownArrow;
  if (row < bar.bar_top || row > bar.bar_bottom) return BarPart::None;
  // An empty file has no thumb, so the rows between its arrows are all track.
  if (bar.record_count > 0 && row == ClampThumbRow(bar, bar.thumb_row)) return BarPart::Thumb;
  return BarPart::Track;
}

void DrawScrollBar(screen::Screen& screen, const ScrollBarGroup& bar,
                   const DisplaySettings& settings) {
  if (bar.bar_bottom <= bar.bar_top) return;
  screen.Put(bar.bar_top, bar.bar_column, kUpArrowChar, settings.arrow_attr);
  screen.Put(bar.bar_bottom, bar.bar_column, kDownArrowChar, settings.arrow_attr);
  const uint8_t track = bar.record_count > 0 ? settings.track_char : settings.empty_track_char;
  for (int row = ThumbFirstRow(bar); row <= ThumbLastRow(bar); ++row) {
    screen.Put(row, bar.bar_column, track, settings.track_attr);
  }
  if (bar.record_count > 0 && ThumbLastRow(bar) >= ThumbFirstRow(bar)) {
    screen.Put(ClampThumbRow(bar, bar.thumb_row), bar.bar_column, kThumbChar, settings.thumb_attr);
  }
}

}  // namespace kits
