// The one-time check of the floating mouse cursor (ShowMouseCheck): the first time the program runs
// with a mouse it asks whether the floating arrow works; if not, later runs use a block cursor.
#pragma once

namespace framework {

// Discards waiting keys; without a mouse, or when the marker file "CHECKAKA" exists, returns at
// once. Otherwise creates "CHECKAKA", shows the check window and waits for a key or a click:
// Enter or Ctrl-Enter ("Ok") returns; anything else (Esc, the right button) creates "NOAKAM" and
// ends the program. A marker that cannot be created is passed over without a message.
void ShowMouseCheck();

}  // namespace framework
