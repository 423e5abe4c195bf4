// What a pop-up window (help, stop, printer error) puts back when it closes, however it is left:
// the cursor's place and visibility and the current key code, so the form beneath carries on as
// if nothing had come between.
#pragma once

#include "platform/input/input.h"
#include "platform/screen/screen.h"

namespace help {

class KeptScreenState {
 public:
  KeptScreenState()
      : row_(screen::Current().CursorRow()),
        column_(screen::Current().CursorColumn()),
        visible_(screen::Current().CursorVisible()),
        key_(input::CurrentKeyCode()) {}
  ~KeptScreenState() {
    screen::Current().SetCursor(row_, column_);
    screen::Current().ShowCursor(visible_);
    input::SetKeyCode(key_);
  }
  KeptScreenState(const KeptScreenState&) = delete;
  KeptScreenState& operator=(const KeptScreenState&) = delete;

 private:
  int row_, column_;
  bool visible_;
  int key_;
};

}  // namespace help
