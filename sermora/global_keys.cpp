/*
 * Passes a key to the program's hot words and then the mouse kit through one shared flag, with F1
 * and F9 singled out for forms.
 */
#include "sermora/global_keys.h"

#include <cstdint>

#include "framework/main_procedure.h"
#include "platform/control/help_request.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"

namespace sermora {

bool GlobalKeysTookEvent(int key) {
  int16_t handled = 0;
  framework::HandleProgramHotWords(key, handled);
  kits::HandleKitHotKeys(handled);
  return handled == 1;
}

void AlertHelpAndCalendarKeys() {
  screen::AddEndingKey(key::F(1));
  screen::AddEndingKey(key::F(9));
}

bool HandleHelpOrCalendarKey(int key) {
  if (key == key::F(1)) {
    control::ShowHelp();
    return true;
  }
  if (key == key::F(9)) {
    // The result is dropped, so F9 counts as handled even when neither handler took it.
    GlobalKeysTookEvent(key);
    return true;
  }
  return false;
}

}  // namespace sermora
