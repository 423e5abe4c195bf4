/*
 * Resets the mouse kit, then chooses the cursor and the marks that go with it.
 */
#include "deckrun/mouse_setup.h"

#include <string>

#include "framework/globals.h"
#include "framework/kit_blocks.h"
#include "framework/main_procedure.h"
#include "platform/kits/akamouse.h"
#include "platform/kits/mouse_trap.h"

namespace deckrun {

void SetUpMouseAgain() {
  using namespace framework;
  ResetMouseKit();
  CURSOR_KIT = (MOUSE_BLOCK.mouse_present == 0 || kits::EXISTFILE("NOAKA") == 1) ? 0 : 1;
  CURSOR_ARROW = (kits::EXISTFILE("NOAKAM") == 1 || HOST_WINDOWS == 1 || HOST_OS2 == 1) ? 0 : 1;
  // AKAMOUSE_ON is tried only when CURSOR_KIT is 1; if it does not return 1, the plain marks below
  // are set.
  if (CURSOR_KIT == 1 && kits::AKAMOUSE_ON(CursorCharacterSet()) == 1) {
    MOUSE_BLOCK.cursor_style = CURSOR_ARROW;
    RADIO_OFF_MARK = std::string(kFloatingRadioOff);
    RADIO_ON_MARK = std::string(kFloatingRadioOn);
    CHECK_OFF_MARK = std::string(kFloatingCheckOff);
    CHECK_ON_MARK = std::string(kFloatingCheckOn);
    return;
  }
  RADIO_OFF_MARK = "( )";
  // The std::string makes + join text; a bare literal plus a char would move a pointer.
  RADIO_ON_MARK = std::string("(") + '\x07' + ")";
  CHECK_OFF_MARK = "[ ]";
  CHECK_ON_MARK = "[X]";
}

}  // namespace deckrun
