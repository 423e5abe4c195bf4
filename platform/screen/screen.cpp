/*
 * Keeps the screen as an array of cells in memory and sends the terminal only what differs from
 * what it was last sent. Drawing calls end in Put, which marks a row dirty when a cell really
 * changes. Present lays the overlay over the dirty rows, compares them with previous_ and writes
 * the changed runs. The overlay never enters cells_, so CellAt does not see it and removing it
 * needs no repainting by the caller. AttachBackend gives the input layer a callback that runs
 * Present.
 */
#include "platform/screen/screen.h"

#include <algorithm>

#include "platform/input/input.h"

namespace screen {
namespace {

// Changed runs closer together than this are sent as one run: fewer, slightly longer writes.
constexpr int kRunMergeGap = 4;

// CharsOf fills this by position, so the field order must match its lists: top edge, the two
// sides, bottom edge.
struct BoxChars {
  uint8_t top_left, top, top_right, side_left, side_right, bottom_left, bottom, bottom_right;
};

BoxChars CharsOf(BoxStyle style) {
  switch (style) {
    case BoxStyle::Double:
      return {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
    case BoxStyle::Blocks:
      // Lower half blocks along the top, upper half blocks along the bottom, full blocks at the
      // sides: the edges look equally thick.
      return {0xDC, 0xDC, 0xDC, 0xDB, 0xDB, 0xDF, 0xDF, 0xDF};
    case BoxStyle::Single:
      break;
  }
  return {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
}

}  // namespace

Screen::Screen() {
  cells_.fill(Cell{});
  previous_.fill(Cell{});
}

// Nothing is known about what a new backend shows, so previous_ cannot be relied on and the next
// Present sends all cells. A null backend turns Present and Beep into no-ops.
void Screen::Attach(term::Backend* backend) {
  backend_ = backend;
  Invalidate();
}

Cell Screen::CellAt(int row, int column) const {
  if (!OnScreen(row, column)) {
    return Cell{};
  }
  return cells_[Index(row, column)];
}

std::string Screen::Text(int row, int column, int width) const {
  std::string text;
  // A negative width converted to size_t would be huge and make reserve throw; with 0 the result
  // is just an empty string.
  text.reserve(width > 0 ? width : 0);
  for (int i = 0; i < width; ++i) {
    text.push_back(static_cast<char>(CharAt(row, column + i)));
  }
  return text;
}

// Clipping here lets callers pass shapes that hang over the screen edge. Writing an equal cell
// leaves the row unmarked, so redrawing the same contents costs no output.
void Screen::Put(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) {
    return;
  }
  Cell& target = cells_[Index(row, column)];
  if (target != cell) {
    target = cell;
    MarkDirty(row);
  }
}

void Screen::Write(int row, int column, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

void Screen::Repeat(int row, int column, uint8_t ch, int count, uint8_t attr, bool vertical) {
  for (int i = 0; i < count; ++i) {
    Put(vertical ? row + i : row, vertical ? column : column + i, ch, attr);
  }
}

void Screen::Fill(Rect rect, uint8_t ch, uint8_t attr) {
  for (int r = rect.row; r < rect.row + rect.height; ++r) {
    Repeat(r, rect.column, ch, rect.width, attr);
  }
}

// Changes colours only: each character is read back and stored again with the new attribute.
void Screen::Paint(Rect rect, uint8_t attr) {
  for (int r = rect.row; r < rect.row + rect.height; ++r) {
    for (int c = rect.column; c < rect.column + rect.width; ++c) {
      if (OnScreen(r, c)) {
        Put(r, c, CharAt(r, c), attr);
      }
    }
  }
}

void Screen::Box(Rect rect, BoxStyle style, uint8_t attr) {
  if (rect.height < 1 || rect.width < 1) {
    return;
  }
  const BoxChars b = CharsOf(style);
  const int top = rect.row, bottom = rect.row + rect.height - 1;
  const int left = rect.column, right = rect.column + rect.width - 1;
  Repeat(top, left, b.top, rect.width, attr);
  Repeat(bottom, left, b.bottom, rect.width, attr);
  for (int r = top + 1; r < bottom; ++r) {
    Put(r, left, b.side_left, attr);
    Put(r, right, b.side_right, attr);
  }
  // The corners go last because the edge lines above were drawn over the full width and cover the
  // corner cells.
  Put(top, left, b.top_left, attr);
  Put(top, right, b.top_right, attr);
  Put(bottom, left, b.bottom_left, attr);
  Put(bottom, right, b.bottom_right, attr);
}

// Positive lines move the contents up, negative ones down; the rows set free are filled with
// blanks in attr.
void Screen::Scroll(Rect rect, int lines, uint8_t attr) {
  if (lines == 0 || rect.height < 1 || rect.width < 1) {
    return;
  }
  if (lines >= rect.height || -lines >= rect.height) {
    Fill(rect, ' ', attr);
    return;
  }
  const int bottom = rect.row + rect.height - 1;
  if (lines > 0) {
    for (int r = rect.row; r <= bottom - lines; ++r) {
      for (int c = rect.column; c < rect.column + rect.width; ++c) {
        Put(r, c, CellAt(r + lines, c));
      }
    }
    Fill(Rect{bottom - lines + 1, rect.column, lines, rect.width}, ' ', attr);
  } else {
    const int down = -lines;
    // Moving down needs the opposite order, from the bottom up, or the first rows would be copied
    // over and over.
    for (int r = bottom; r >= rect.row + down; --r) {
      for (int c = rect.column; c < rect.column + rect.width; ++c) {
        Put(r, c, CellAt(r - down, c));
      }
    }
    Fill(Rect{rect.row, rect.column, down, rect.width}, ' ', attr);
  }
}

void Screen::Restore(const Image& image) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      Put(r, c, image[Index(r, c)]);
    }
  }
}

void Screen::SetOverlay(int row, int column, Cell cell) {
  if (!OnScreen(row, column)) {
    return;
  }
  // Keeps one entry per position: Shown returns the first match, so a second entry for the same
  // cell would never be seen.
  for (OverlayCell& o : overlay_) {
    if (o.row == row && o.column == column) {
      o.cell = cell;
      MarkDirty(row);
      return;
    }
  }
  overlay_.push_back(OverlayCell{row, column, cell});
  MarkDirty(row);
}

void Screen::ClearOverlay() {
  // The rows are marked before the list is emptied, so the next Present puts the cells underneath
  // back on the terminal.
  for (const OverlayCell& o : overlay_) {
    MarkDirty(o.row);
  }
  overlay_.clear();
}

void Screen::SetCursor(int row, int column) {
  if (row != cursor_row_ || column != cursor_column_) {
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_changed_ = true;
  }
}

void Screen::ShowCursor(bool visible) {
  if (visible != cursor_visible_) {
    cursor_visible_ = visible;
    cursor_changed_ = true;
  }
}

void Screen::SetCursorBlock(bool block) {
  if (block != cursor_block_) {
    cursor_block_ = block;
    cursor_changed_ = true;
  }
}

void Screen::Beep(int frequency, int duration_ms) {
  if (backend_ != nullptr) {
    backend_->Beep(frequency, duration_ms);
  }
}

// Indexes without a range check, so row and column must be on the screen.
Cell Screen::Shown(int row, int column) const {
  for (const OverlayCell& o : overlay_) {
    if (o.row == row && o.column == column) {
      return o.cell;
    }
  }
  return cells_[Index(row, column)];
}

void Screen::Invalidate() {
  full_redraw_ = true;
  cursor_changed_ = true;
}

void Screen::Present() {
  if (backend_ == nullptr) {
    return;
  }
  // Asked before the row loop, so that a requested redraw takes effect in this same call.
  if (backend_->TakeFullRedrawRequest()) {
    Invalidate();
  }
  bool sent = false;
  std::array<Cell, kColumns> row_cells;
  for (int r = 1; r <= kRows; ++r) {
    if (!full_redraw_ && !dirty_[r - 1]) {
      continue;
    }
    dirty_[r - 1] = false;
    for (int c = 1; c <= kColumns; ++c) {
      row_cells[c - 1] = Shown(r, c);
    }
    int c = 0;
    while (c < kColumns) {
      if (!full_redraw_ && row_cells[c] == previous_[Index(r, c + 1)]) {
        ++c;
        continue;
      }
      // A changed run: extend it over short unchanged gaps.
      int end = c + 1;
      // Counts unchanged cells since the last changed one. Changes at indexes 10 and 14 have three
      // between them and go out as one run of five; at 10 and 15 the gap reaches four and they
      // become two runs. Since end moves only on a changed cell, trailing unchanged cells are not
      // sent.
      int gap = 0;
      for (int k = end; k < kColumns; ++k) {
        if (full_redraw_ || row_cells[k] != previous_[Index(r, k + 1)]) {
          end = k + 1;
          gap = 0;
        } else if (++gap >= kRunMergeGap) {
          break;
        }
      }
      backend_->WriteRun(r, c + 1, &row_cells[c], end - c);
      // Records what was sent, overlay included, so a cell whose overlay is later removed compares
      // as different.
      std::copy(row_cells.begin() + c, row_cells.begin() + end,
                previous_.begin() + Index(r, c + 1));
      sent = true;
      c = end;
    }
  }
  // Cleared only after the loop, since both the row test and the cell test above depend on it.
  full_redraw_ = false;
  if (cursor_changed_) {
    backend_->SetCursor(cursor_row_, cursor_column_, cursor_visible_, cursor_block_);
    cursor_changed_ = false;
    sent = true;
  }
  if (sent) {
    backend_->Flush();
  }
}

Screen& Current() {
  static Screen screen;
  return screen;
}

void AttachBackend(term::Backend* backend) {
  Current().Attach(backend);
  input::AttachBackend(backend);
  if (backend != nullptr) {
    // The callback looks up Current() on each call and captures nothing, so it holds no pointer to
    // the backend; a null backend removes it again.
    input::SetBeforeWait([] { Current().Present(); });
  } else {
    input::SetBeforeWait(nullptr);
  }
}

}  // namespace screen
