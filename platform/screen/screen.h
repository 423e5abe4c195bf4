// The 80 by 25 cell screen. All drawing goes to this buffer; Present() sends only the cells that
// changed since the last frame to the attached backend. Rows and columns are 1-based; drawing
// outside the screen is clipped, reading outside it gives a blank cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/backend.h"

namespace screen {

using term::Cell;
using term::kColumns;
using term::kRows;

// A rectangle of cells: top row, left column (1-based), height and width.
struct Rect {
  int row = 1, column = 1, height = 0, width = 0;
  bool Contains(int r, int c) const {
    return r >= row && r < row + height && c >= column && c < column + width;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Frame styles of Box(): single lines, double lines, or full blocks at the sides with half blocks
// on the top and bottom edges (the programs' pop-up boxes).
enum class BoxStyle { Single, Double, Blocks };

// A copy of every cell, for the screen blanker and for windows.
using Image = std::array<Cell, kRows * kColumns>;

// DOS colours (attribute = background << 4 | foreground; bit 7 blink).
namespace colour {
inline constexpr uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                         LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightGreen = 10,
                         LightCyan = 11, LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;
constexpr uint8_t Attr(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>((background & 0x07) << 4 | (foreground & 0x0F));
}
}  // namespace colour

class Screen {
 public:
  Screen();

  // Shows this screen on backend (nullptr: none); the next Present draws every cell. The caller
  // keeps ownership. Prefer screen::AttachBackend, which wires the input layer too.
  void Attach(term::Backend* backend);
  term::Backend* backend() const { return backend_; }

  // Reading back.
  Cell CellAt(int row, int column) const;
  uint8_t CharAt(int row, int column) const { return CellAt(row, column).ch; }
  uint8_t AttrAt(int row, int column) const { return CellAt(row, column).attr; }
  // The characters of width cells from (row, column), as they stand (code page 437 bytes).
  std::string Text(int row, int column, int width) const;
  std::string RowText(int row) const { return Text(row, 1, kColumns); }

  // The colour used by drawing calls that are given no attribute (initially light grey on black).
  void SetColor(uint8_t attr) { colour_ = attr; }
  uint8_t Color() const { return colour_; }

  // Drawing.
  void Put(int row, int column, Cell cell);
  void Put(int row, int column, uint8_t ch, uint8_t attr) { Put(row, column, Cell{ch, attr}); }
  // Writes text from (row, column) on one row, cut at the right edge of the screen.
  void Write(int row, int column, std::string_view text, uint8_t attr);
  void Write(int row, int column, std::string_view text) { Write(row, column, text, colour_); }
  // count copies of ch, to the right (or downwards when vertical).
  void Repeat(int row, int column, uint8_t ch, int count, uint8_t attr, bool vertical = false);
  void Fill(Rect rect, uint8_t ch, uint8_t attr);
  // Changes the attribute of cells and keeps their characters.
  void Paint(Rect rect, uint8_t attr);
  // A frame on the outer cells of rect; the inside is left as it is.
  void Box(Rect rect, BoxStyle style, uint8_t attr);
  // Moves the cells of rect up by lines (down when negative); rows that come free are blank in
  // attr. |lines| >= height blanks the whole rectangle.
  void Scroll(Rect rect, int lines, uint8_t attr);
  void Clear(uint8_t attr) { Fill(Rect{1, 1, kRows, kColumns}, ' ', attr); }

  // The whole screen at once (the blanker keeps the image while it shows its own).
  Image Save() const { return cells_; }
  void Restore(const Image& image);

  // Cells shown over the buffer without being part of it (the floating mouse pointer); reading
  // back returns the buffer's cells, never the overlay.
  void SetOverlay(int row, int column, Cell cell);
  void ClearOverlay();

  // The hardware cursor. block: the block shape (insert mode).
  void SetCursor(int row, int column);
  void ShowCursor(bool visible);
  void SetCursorBlock(bool block);
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }

  // A tone; passed to the backend at once.
  void Beep(int frequency, int duration_ms);

  // Sends what changed since the last frame (only the changed runs of the dirty rows), places the
  // cursor and flushes. Cheap when nothing changed. The input layer calls it before each wait.
  void Present();
  // The next Present sends every cell.
  void Invalidate();

 private:
  Cell Shown(int row, int column) const;
  void MarkDirty(int row) { dirty_[row - 1] = true; }
  static bool OnScreen(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }
  static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }

  term::Backend* backend_ = nullptr;
  Image cells_;
  Image previous_;  // what the backend shows
  std::array<bool, kRows> dirty_{};
  bool full_redraw_ = true;
  struct OverlayCell {
    int row, column;
    Cell cell;
  };
  std::vector<OverlayCell> overlay_;
  uint8_t colour_ = 0x07;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = false, cursor_block_ = false;
  bool cursor_changed_ = true;
};

// The program's one screen.
Screen& Current();

// Shows the program's screen on backend and takes input from it (screen and input layer both);
// nullptr detaches. The caller keeps ownership.
void AttachBackend(term::Backend* backend);

}  // namespace screen
