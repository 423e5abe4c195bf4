// The page of a browse table: the only copy of the file's contents a table keeps, never more
// entries than the table has rows, and the moves that refill it from the file through the key.
// It knows nothing of the screen: the browse procedure draws the rows it holds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "framework/browse_cursor.h"

namespace framework {

struct PageRow {
  std::string text;         // the row as shown: the table's columns from the record
  CursorEntry entry;        // where the record stands in key order (its key value and position)
  uint32_t generation = 0;  // which record: one that took a deleted record's slot has another
};

// Where a refresh puts the table (the NEXT_TABLE_FILL values of a refresh).
inline constexpr uint8_t kRefreshCurrentRow = 1;
inline constexpr uint8_t kRefreshLastPage = 3;

class BrowsePage {
 public:
  // format_row builds a row's text from the record now in the cursor's record buffer.
  BrowsePage(BrowseCursor& cursor, int page_rows, std::function<std::string()> format_row);

  const std::deque<PageRow>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  int page_rows() const { return page_rows_; }
  // 1-based row of the highlight bar within the page.
  int current_row() const { return current_row_; }
  void set_current_row(int row);
  // The highlighted entry; nullptr when the page is empty.
  const PageRow* highlighted() const;
  // Set when the last step read a record, clear when it met the end or the start of the key.
  bool record_read() const { return record_read_; }

  // Page fills. Each leaves the highlight as the table expects it.
  void FillFirst();  // first page, highlight on row 1
  void FillLast();   // last page, highlight on its last row
  // The page starting at the record at position, highlighted; position 0 takes the first record
  // whose key is not less than the key value in the record buffer. Near the end of the key the
  // last page is shown instead, with the record highlighted where it falls.
  void FillAt(int32_t position);
  // The page starting at the cursor's walk (as the locator or a thumb drag left it), with the
  // record at `highlight` (0 = none) highlighted.
  void FillFromWalk(int32_t highlight);
  void PageDown();  // the page after this one; a partial last page keeps earlier rows on top
  void PageUp();    // the page before this one
  // One row down / up: the page scrolls by one entry when there is one beyond it; the highlight
  // keeps its screen row. Return record_read().
  bool StepDown();
  bool StepUp();
  // After a delete or a hot key: kRefreshCurrentRow rewrites only the highlighted row, kRefresh-
  // LastPage shows the last page, anything else rebuilds the page forward from its first entry
  // keeping the highlight's screen row.
  void Refresh(uint8_t how);
  // Reads the highlighted row's record into the buffer and rewrites the row from it; false (row
  // unchanged) when the page is empty or the record is gone.
  bool RefreshHighlightedRow();
  // Reads the highlighted row's record into the buffer by its position, as it is now (another
  // station may have changed it); false when it is gone, or another record took its slot.
  bool ReadHighlighted();
  // Reads a row's record by its position and checks that the slot still holds the record the
  // row was read from. Another station may have deleted it and added another record that took
  // the free slot; that, a record deleted outright, or one another station changed since the row
  // was read, all count as the row's record gone: false and the buffer cleared, so nothing acts on
  // a record the table did not show.
  bool ReadRowRecord(const PageRow& row);
  void Clear();

 private:
  PageRow MakeRow(int32_t position);
  void Append(int32_t position);
  void Prepend(int32_t position);
  void FillForward();
  void FillBackward();
  // Highlight the row holding target_ (else keep the current row within the page), clear target_.
  void Show();

  BrowseCursor& cursor_;
  int page_rows_;
  std::function<std::string()> format_row_;
  std::deque<PageRow> rows_;
  int current_row_ = 1;
  int32_t target_ = 0;
  bool record_read_ = false;
};

}  // namespace framework
