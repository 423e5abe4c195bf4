// A guard in front of the framework's idle procedure for the main screen's cassette preview: the
// bar of a table moves inside its point field without the table's loop turning, so what the
// screen shows of the highlighted record would stay behind. A screen names a watch; when it
// reports that the highlight moved, the guard ends the accept step with a restart when no
// key is waiting (the highlight rests), and the table's loop then shows the new record before
// the screen is shown, so highlight and label appear in one frame.
#pragma once

#include <functional>

#include "framework/accept_step.h"

namespace sermora {

// Installs the guard around IdleWhileWaiting as the idle procedure (interval 0), for the accept
// step whose state it is handed. Idempotent.
void InstallIdleGuard(framework::AcceptState& accept);

// While a screen is open: moved(accept) says whether the highlight left the record last shown,
// while a form waits in the accept step described by accept.
class HighlightWatch {
 public:
  using Moved = std::function<bool(const framework::AcceptState& accept)>;
  explicit HighlightWatch(Moved moved);
  ~HighlightWatch();
  HighlightWatch(const HighlightWatch&) = delete;
  HighlightWatch& operator=(const HighlightWatch&) = delete;

 private:
  Moved previous_;
};

}  // namespace sermora
