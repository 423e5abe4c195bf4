/*
 * Holds a table's visible rows in a deque and refills it by seeking the cursor beside the first or
 * last row held and reading on from there. Append and Prepend drop a row at the far end once the
 * page is full, so the page slides by as many rows as were read. Page fills finish in Show, which
 * settles the highlight and clears the record buffer, while single steps leave both alone. Moves
 * may call one another, so their page read scopes nest.
 */
#include "framework/browse_page.h"

#include <algorithm>
#include <utility>

namespace framework {

BrowsePage::BrowsePage(BrowseCursor& cursor, int page_rows, std::function<std::string()> format_row)
    : cursor_(cursor), page_rows_(std::max(1, page_rows)), format_row_(std::move(format_row)) {}

void BrowsePage::set_current_row(int row) {
  // An empty page still gives row 1; an upper bound of 0 would be below the lower one, which
  // std::clamp does not allow.
  int last = std::max<int>(1, static_cast<int>(rows_.size()));
  current_row_ = std::clamp(row, 1, last);
}

const PageRow* BrowsePage::highlighted() const {
  if (rows_.empty()) return nullptr;
  int index = std::clamp(current_row_, 1, static_cast<int>(rows_.size())) - 1;
  return &rows_[static_cast<std::size_t>(index)];
}

PageRow BrowsePage::MakeRow(int32_t position) {
  // Has to run straight after the record was read, since key, text and generation all come from
  // the cursor's present state.
  CursorEntry entry = cursor_.CurrentEntry();
  entry.position = position;
  return {format_row_(), std::move(entry), cursor_.BufferGeneration()};
}

void BrowsePage::Append(int32_t position) {
  rows_.push_back(MakeRow(position));
  if (static_cast<int>(rows_.size()) > page_rows_) rows_.pop_front();
}

void BrowsePage::Prepend(int32_t position) {
  rows_.push_front(MakeRow(position));
  if (static_cast<int>(rows_.size()) > page_rows_) rows_.pop_back();
}

void BrowsePage::Clear() { rows_.clear(); }

// When rows are already held, a short read keeps the older ones: on a page of 10 with 4 records
// left, 4 rows are appended and 4 drop off the top, so 6 earlier rows stay.
void BrowsePage::FillForward() {
  bool began_empty = rows_.empty();
  for (int i = 0; i < page_rows_; ++i) {
    int32_t position = cursor_.Next();
    if (position == 0) {
      // A page that would start too near the end shows the whole last page instead; a walk that
      // failed did not reach the end, and the page stays as far as it got.
      if (began_empty && cursor_.Unreadable().empty()) {
        Clear();
        cursor_.SeekEnd();
        FillBackward();
      }
      return;
    }
    Append(position);
  }
}

void BrowsePage::FillBackward() {
  for (int i = 0; i < page_rows_; ++i) {
    int32_t position = cursor_.Previous();
    if (position == 0) return;
    Prepend(position);
  }
}

void BrowsePage::Show() {
  if (target_ != 0) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].entry.position == target_) current_row_ = static_cast<int>(i) + 1;
    }
  }
  set_current_row(current_row_);
  // Cleared so that the next fill does not pull the highlight back to this record. The buffer goes
  // too, as it holds the last record the fill read, which need not be the highlighted one.
  target_ = 0;
  cursor_.ClearBuffer();
}

void BrowsePage::FillFirst() {
  PageReadScope page_read(cursor_);
  Clear();
  cursor_.SeekStart();
  FillForward();
  current_row_ = 1;
  Show();
}

void BrowsePage::FillLast() {
  PageReadScope page_read(cursor_);
  Clear();
  cursor_.SeekEnd();
  FillBackward();
  // This is 0 for an empty file; Show raises it to 1.
  current_row_ = static_cast<int>(rows_.size());
  Show();
}

void BrowsePage::FillAt(int32_t position) {
  PageReadScope page_read(cursor_);
  if (position == 0) {
    cursor_.SeekBufferKey();
    position = cursor_.Next();
  } else if (!cursor_.Read(position)) {
    // The record is gone (another station deleted it): rebuild around where the page was.
    Refresh(0);
    return;
  }
  if (position == 0) {
    // Nothing at or after the buffer's key value: the last page.
    FillLast();
    return;
  }
  // The walk may already be past this record, so seek to its own entry again to make the fill
  // begin with it.
  CursorEntry entry = cursor_.CurrentEntry();
  entry.position = position;
  cursor_.SeekEntry(entry);
  FillFromWalk(position);
}

void BrowsePage::FillFromWalk(int32_t highlight) {
  PageReadScope page_read(cursor_);
  target_ = highlight;
  current_row_ = 1;
  Clear();
  FillForward();
  Show();
}

void BrowsePage::PageDown() {
  PageReadScope page_read(cursor_);
  if (rows_.empty()) return FillFirst();
  // Equal keys are ordered by position. For a last row at position 5, seeking the same key at
  // position 6 passes that row but still finds a duplicate key at 6 or later.
  CursorEntry last = rows_.back().entry;
  ++last.position;  // just after the last row's entry
  cursor_.SeekEntry(last);
  FillForward();
  Show();
}

void BrowsePage::PageUp() {
  PageReadScope page_read(cursor_);
  if (rows_.empty()) return FillFirst();
  // Previous returns the entry before the one sought, so the first row is not read twice.
  cursor_.SeekEntry(rows_.front().entry);
  FillBackward();
  Show();
}

bool BrowsePage::StepDown() {
  PageReadScope page_read(cursor_);
  record_read_ = false;
  if (rows_.empty()) return false;
  CursorEntry last = rows_.back().entry;
  ++last.position;
  cursor_.SeekEntry(last);
  int32_t position = cursor_.Next();
  if (position != 0) {
    Append(position);
    record_read_ = true;
  }
  return record_read_;
}

bool BrowsePage::StepUp() {
  PageReadScope page_read(cursor_);
  record_read_ = false;
  if (rows_.empty()) return false;
  cursor_.SeekEntry(rows_.front().entry);
  int32_t position = cursor_.Previous();
  if (position != 0) {
    Prepend(position);
    record_read_ = true;
  }
  return record_read_;
}

void BrowsePage::Refresh(uint8_t how) {
  PageReadScope page_read(cursor_);
  // A row whose record another station deleted is dropped by a rebuild instead.
  if (how == kRefreshCurrentRow && RefreshHighlightedRow()) return;
  if (how == kRefreshLastPage) return FillLast();
  if (rows_.empty()) return FillFirst();
  // Copied before Clear destroys the row. The seek goes by key value and position, so it works
  // even if that first record has been deleted: the fill then begins with the entry after it.
  CursorEntry first = rows_.front().entry;
  Clear();
  cursor_.SeekEntry(first);
  FillForward();
  Show();
}

bool BrowsePage::RefreshHighlightedRow() {
  PageReadScope page_read(cursor_);
  if (rows_.empty()) return false;
  set_current_row(current_row_);
  PageRow& row = rows_[static_cast<std::size_t>(current_row_ - 1)];
  if (!ReadRowRecord(row)) return false;
  row.text = format_row_();
  // Position and generation stay, as ReadRowRecord has just matched them. The row also keeps its
  // place on the page, even if its new key belongs elsewhere.
  row.entry.key = cursor_.CurrentEntry().key;
  return true;
}

bool BrowsePage::ReadHighlighted() {
  const PageRow* row = highlighted();
  return row != nullptr && ReadRowRecord(*row);
}

bool BrowsePage::ReadRowRecord(const PageRow& row) {
  if (!cursor_.Read(row.entry.position)) return false;
  if (cursor_.BufferGeneration() == row.generation) return true;
  cursor_.ClearBuffer();
  return false;
}

}  // namespace framework
