/*
 * Converts between an entry's place in the key and a thumb row on the bar, in whole numbers
 * throughout.
 */
#include "framework/browse_scroll_bar.h"

#include <algorithm>

namespace framework {

ScrollBarPlace PlaceScrollBar(int table_top, int page_rows, int window_column, int window_width,
                              bool right_shadow, int offset) {
  ScrollBarPlace bar;
  bar.top = table_top - 1;
  bar.bottom = table_top + page_rows - 2;
  bar.column = window_column + window_width - 2 - (right_shadow ? 1 : 0) + offset;
  return bar;
}

int ThumbRow(const ScrollBarPlace& bar, int64_t ordinal, int64_t count) {
  int first = bar.top + 1;
  if (count <= 0) return first;
  int64_t range = bar.range();
  // Adding half the divisor rounds half up: range 10 and entry 1 of 4 give 24 / 8 = 3 steps.
  int64_t steps = (2 * range * std::clamp<int64_t>(ordinal, 0, count) + count) / (2 * count);
  return first + static_cast<int>(std::min(steps, range));
}

int64_t EntryForThumb(const ScrollBarPlace& bar, int row, int64_t count) {
  if (count <= 0) return 0;
  int64_t range = bar.range();
  // A track of one row has nothing to divide by, so it stands for the first entry.
  if (range == 0) return 1;
  int64_t steps = std::clamp<int64_t>(row - bar.top - 1, 0, range);
  return std::clamp<int64_t>(steps * count / range, 1, count);
}

}  // namespace framework
