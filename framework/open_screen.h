// Opening a window for a screen, form or dialog (OpenWindow): placement, shadow and the
// rectangle that the accept step is given.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/screen/form.h"
#include "platform/screen/open_form.h"

namespace framework {

// Shadow options of OpenWindow; further bits go to the kit's shadow drawing as they are.
inline constexpr uint8_t kShadowRight = 1;
inline constexpr uint8_t kShadowBottom = 2;

// Opens window. A window declared without a position (row or column 0) opens at the accept
// step's next_window place when it is set, clamped so that it stays on the 80 by 25 screen; the
// cursor is hidden, the menu bar's hot letters are cleared and the kit draws the shadow that
// options ask for. rectangle, when given, receives the window's row, column, height (less 1 with a
// bottom shadow) and width (less 1 with a right shadow).
// The window closes when the returned object is destroyed.
std::unique_ptr<screen::OpenForm> OpenWindow(screen::FormLayout window, uint8_t options = 0,
                                             screen::Rect* rectangle = nullptr);

// The placement of one axis: 0 keeps the window's own place; below 1 becomes 1; a window that
// would reach the last line (row + size >= limit) is moved to end on it (limit + 1 - size).
int ClampPlacement(int place, int size, int limit);

}  // namespace framework
