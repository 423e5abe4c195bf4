#include <string>

#include "framework/globals.h"
#include "framework/kit_blocks.h"
#include "framework/main_procedure.h"
#include "framework/run_program.h"
#include "platform/kits/akamouse.h"
#include "platform/kits/mouse_trap.h"
#include "sermora/screens.h"

namespace sermora {
namespace {

void PlainMarks() {
  framework::RADIO_OFF_MARK = "( )";
  framework::RADIO_ON_MARK = std::string("(") + char{7} + ")";
  framework::CHECK_OFF_MARK = "[ ]";
  framework::CHECK_ON_MARK = "[X]";
}

void FloatingMarks() {
  framework::RADIO_OFF_MARK = std::string(framework::kFloatingRadioOff);
  framework::RADIO_ON_MARK = std::string(framework::kFloatingRadioOn);
  framework::CHECK_OFF_MARK = std::string(framework::kFloatingCheckOff);
  framework::CHECK_ON_MARK = std::string(framework::kFloatingCheckOn);
}

}  // namespace

void CALLDECKRUN() {
  framework::MTRUN("DECKRUN");
  framework::ResetMouseKit();
  // The marker files may have been made or removed while Deckrun ran: decide as at start.
  const bool was_floating = framework::CURSOR_KIT != 0;
  framework::CURSOR_KIT = 1;
  framework::CURSOR_ARROW = 1;
  if (framework::MOUSE_BLOCK.mouse_present == 0 || kits::EXISTFILE("NOAKA") == 1) {
    framework::CURSOR_KIT = 0;
  }
  if (kits::EXISTFILE("NOAKAM") == 1 || framework::HOST_WINDOWS == 1 || framework::HOST_OS2 == 1) {
    framework::CURSOR_ARROW = 0;
  }
  if (framework::CURSOR_KIT == 1) {
    if (kits::AKAMOUSE_ON(framework::CursorCharacterSet()) == 1) {
      framework::MOUSE_BLOCK.cursor_style = framework::CURSOR_ARROW;
      FloatingMarks();
    } else {
      PlainMarks();
    }
    return;
  }
  // No floating cursor now: the one the run switched back on goes off, the marks turn plain.
  if (was_floating) kits::AKAMOUSE_OFF();
  PlainMarks();
}

}  // namespace sermora
