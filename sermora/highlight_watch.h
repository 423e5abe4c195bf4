// A guard in front of the framework's idle procedure for the main screen's cassette preview: the
// bar of a table moves inside its point field without the table's loop turning, so what the
// screen shows of the highlighted record would stay behind. A screen names a watch; when it
// reports that the highlight moved, the guard ends the accept step with a restart when no
// key is waiting (the highlight rests), and the table's loop then shows the new record before
// the screen is shown, so highlight and label appear in one frame.
#pragma once

#include <functional>

namespace sermora {

// Installs the guard around IdleWhileWaiting as the idle procedure (interval 0). Idempotent.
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
