/*
 * Keeps a copy of the cells beneath each open window and puts it back on closing. The constructor
 * saves the window's rectangle and adds the window to one shared list, drawing nothing;
 * AlsoRestore adds further saves, and Close plays them back and takes the window off the list.
 * Drawing calls turn window coordinates into screen coordinates and clip to the window. A save
 * holds the cells as they were when it was made, so overlapping windows should close newest first.
 */
#include "platform/screen/window.h"

#include <algorithm>
#include <utility>

namespace screen {
namespace {

// Open windows, oldest first (not owned).
std::vector<Window*>& OpenWindows() {
  static std::vector<Window*> windows;
  return windows;
}

}  // namespace

Rect ClipToScreen(Rect rect) {
  const int top = std::max(rect.row, 1);
  const int left = std::max(rect.column, 1);
  const int bottom = std::min(rect.row + rect.height - 1, kRows);
  const int right = std::min(rect.column + rect.width - 1, kColumns);
  // Zero height and width make loops over the result run no times and Contains false everywhere.
  // When something remains, column 78 with width 6 becomes width 3, ending at column 80.
  if (bottom < top || right < left) {
    return Rect{top, left, 0, 0};
  }
  return Rect{top, left, bottom - top + 1, right - left + 1};
}

Window::Window(Rect rect, std::vector<Rect> transparent)
    : rect_(rect), transparent_(std::move(transparent)) {
  SaveArea(rect_);
  OpenWindows().push_back(this);
}

Window::~Window() { Close(); }

void Window::SaveArea(Rect area) {
  // The clipped area is stored with its cells, so Close can walk it row by row in the same order
  // and match them by a running count.
  Saved saved{ClipToScreen(area), {}};
  const Screen& screen = Current();
  saved.cells.reserve(static_cast<size_t>(saved.area.height) * saved.area.width);
  for (int r = saved.area.row; r < saved.area.row + saved.area.height; ++r) {
    for (int c = saved.area.column; c < saved.area.column + saved.area.width; ++c) {
      saved.cells.push_back(screen.CellAt(r, c));
    }
  }
  saved_.push_back(std::move(saved));
}

// Call it before drawing on the area, or the drawing itself is saved as what lies beneath.
void Window::AlsoRestore(Rect area) {
  if (open_) {
    SaveArea(area);
  }
}

void Window::Close() {
  if (!open_) {
    return;
  }
  // Set first, so a second call, such as the destructor's, returns at once.
  open_ = false;
  Screen& screen = Current();
  // Latest saves first, so the oldest (the true contents beneath) win where areas overlap.
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    size_t i = 0;
    for (int r = saved->area.row; r < saved->area.row + saved->area.height; ++r) {
      for (int c = saved->area.column; c < saved->area.column + saved->area.width; ++c) {
        screen.Put(r, c, saved->cells[i++]);
      }
    }
  }
  saved_.clear();
  auto& windows = OpenWindows();
  // The window need not be the newest, so it is searched for by address; a pointer left behind
  // would let Top return a destroyed window.
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

bool Window::IsTransparent(int row, int column) const {
  return std::any_of(transparent_.begin(), transparent_.end(),
                     [&](const Rect& t) { return t.Contains(row, column); });
}

void Window::Clear(uint8_t attr) {
  for (int r = 1; r <= rect_.height; ++r) {
    for (int c = 1; c <= rect_.width; ++c) {
      // Both sides use window coordinates, so the transparent rectangles need no shifting.
      if (!IsTransparent(r, c)) {
        Put(r, c, Cell{' ', attr});
      }
    }
  }
}

void Window::Put(int row, int column, Cell cell) {
  if (Inside(row, column)) {
    // Window cell (1, 1) falls on rect_'s own corner, hence the -1: in a window at row 5, row 3 is
    // screen row 7. Screen::Put then clips to the screen.
    Current().Put(rect_.row + row - 1, rect_.column + column - 1, cell);
  }
}

void Window::Write(int row, int column, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(row, column + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

void Window::Repeat(int row, int column, uint8_t ch, int count, uint8_t attr, bool vertical) {
  for (int i = 0; i < count; ++i) {
    Put(vertical ? row + i : row, vertical ? column : column + i, Cell{ch, attr});
  }
}

void Window::Fill(Rect area, uint8_t ch, uint8_t attr) {
  for (int r = area.row; r < area.row + area.height; ++r) {
    Repeat(r, area.column, ch, area.width, attr);
  }
}

void Window::Box(Rect area, BoxStyle style, uint8_t attr) {
  // Drawn on the screen, then cut back to the window: a frame never leaks outside.
  const Rect on_screen{rect_.row + area.row - 1, rect_.column + area.column - 1, area.height,
                       area.width};
  const Rect inside = ClipToScreen(rect_);
  Screen& screen = Current();
  std::vector<std::pair<int, Cell>> outside;
  for (int r = on_screen.row; r < on_screen.row + on_screen.height; ++r) {
    for (int c = on_screen.column; c < on_screen.column + on_screen.width; ++c) {
      if (!inside.Contains(r, c)) {
        outside.emplace_back((r - 1) * kColumns + (c - 1), screen.CellAt(r, c));
      }
    }
  }
  screen.Box(on_screen, style, attr);
  for (const auto& [index, cell] : outside) {
    screen.Put(index / kColumns + 1, index % kColumns + 1, cell);
  }
}

Window* Window::Top() {
  auto& windows = OpenWindows();
  return windows.empty() ? nullptr : windows.back();
}

}  // namespace screen
