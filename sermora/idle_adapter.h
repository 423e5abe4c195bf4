// Guards in front of the framework's idle procedure, for two things the framework's table does
// not do by itself yet:
//  - When an accept step starts on a display field, the step edits the next field, but the idle
//    procedure still compares against the display field, takes the difference for a mouse move
//    and stuffs a key that makes the table act on its own (a change form opening by itself). The
//    guard moves the noted field on to the one really being edited before the idle procedure
//    runs; a real mouse move happens inside the idle procedure, after this, and is still seen.
//  - The bar of a table moves inside the point field without the table's loop turning, so what
//    the screen shows of the highlighted record would stay behind. A screen can name a watch:
//    when it reports that the highlight moved, the guard ends the accept step with a restart,
//    once the keyboard is idle (the highlight rests), so the table's loop shows the new record.
#pragma once

#include <functional>

namespace sermora {

// Installs the guard around MOUSEIDLE as the idle procedure (interval 0). Idempotent.
void InstallIdleGuard();

// While a screen is open: moved() says whether the highlight left the record last shown.
class HighlightWatch {
 public:
  explicit HighlightWatch(std::function<bool()> moved);
  ~HighlightWatch();
  HighlightWatch(const HighlightWatch&) = delete;
  HighlightWatch& operator=(const HighlightWatch&) = delete;

 private:
  std::function<bool()> previous_;
};

}  // namespace sermora
