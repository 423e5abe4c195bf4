// Where a browse table's scroll bar stands and where its thumb goes: from the highlighted
// record's place in key order, and back from a dragged thumb row to an entry of the key.
#pragma once

#include <cstdint>

namespace framework {

struct ScrollBarPlace {
  int top = 0;     // bar top row: the table's top row - 1
  int bottom = 0;  // bar bottom row: table top + page rows - 2
  int column = 0;  // window column + window width - 2 - right shadow + the table's offset
  // Rows the thumb can move over beyond its first: bottom - top - 2 (never below 0).
  int range() const { return bottom - top - 2 > 0 ? bottom - top - 2 : 0; }
};

// table_top: the table field's screen row; window_column/window_width: the window's; right_shadow:
// the window has a shadow on its right (its width then includes it); offset: per table.
ScrollBarPlace PlaceScrollBar(int table_top, int page_rows, int window_column, int window_width,
                              bool right_shadow, int offset);

// The thumb row for the record at 1-based place `ordinal` of `count`: top + 1 + range x ordinal
// / count rounded half up, kept on the track (top + 1 .. top + 1 + range). top + 1 without
// records.
int ThumbRow(const ScrollBarPlace& bar, int64_t ordinal, int64_t count);

// The 1-based entry a thumb dragged to `row` stands for: (row - top - 1) x count / range, kept
// within 1..count (0 without records).
int64_t EntryForThumb(const ScrollBarPlace& bar, int row, int64_t count);

}  // namespace framework
