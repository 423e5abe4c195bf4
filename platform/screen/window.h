// A window: a rectangle of the screen whose cells beneath are saved when it opens and put back
// when it closes. The destructor closes it, so a window a procedure opens closes when the
// procedure returns (also when it unwinds through an exception).
//
// A window may declare transparent rectangles: clearing the window leaves their cells as they
// were beneath it. Explicit drawing (texts, fields) is never held back by transparency.
// Coordinates of the drawing calls are window-relative: (1, 1) is the window's top-left cell.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"

namespace screen {

class Window {
 public:
  // Opens a window at rect (screen coordinates; parts outside the screen are clipped), saving the
  // cells beneath. transparent: rectangles in window coordinates. Nothing is drawn yet.
  explicit Window(Rect rect, std::vector<Rect> transparent = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Restores the cells beneath now (the destructor then does nothing). Idempotent.
  void Close();
  bool IsOpen() const { return open_; }

  Rect rect() const { return rect_; }
  int row() const { return rect_.row; }
  int column() const { return rect_.column; }
  int height() const { return rect_.height; }
  int width() const { return rect_.width; }

  // Cells outside the window that must also be put back when it closes (a shadow drawn beside
  // it), in screen coordinates. Their present contents count as "beneath".
  void AlsoRestore(Rect area);

  // True when (row, column), in window coordinates, lies in a transparent rectangle.
  bool IsTransparent(int row, int column) const;

  // Fills every cell of the window that is not transparent with blanks in attr.
  void Clear(uint8_t attr);

  // Drawing in window coordinates, clipped to the window.
  void Put(int row, int column, Cell cell);
  void Write(int row, int column, std::string_view text, uint8_t attr);
  void Repeat(int row, int column, uint8_t ch, int count, uint8_t attr, bool vertical = false);
  void Fill(Rect area, uint8_t ch, uint8_t attr);
  void Box(Rect area, BoxStyle style, uint8_t attr);

  // The most recently opened window that is still open, or nullptr.
  static Window* Top();

 private:
  struct Saved {
    Rect area;
    std::vector<Cell> cells;
  };
  void SaveArea(Rect area);
  bool Inside(int row, int column) const {
    return row >= 1 && row <= rect_.height && column >= 1 && column <= rect_.width;
  }

  Rect rect_;
  std::vector<Rect> transparent_;
  std::vector<Saved> saved_;
  bool open_ = true;
};

// Rect clipped to the screen (empty when it lies wholly outside).
Rect ClipToScreen(Rect rect);

}  // namespace screen
