#include "sermora/global_keys.h"

#include <cstdint>

#include "framework/main_procedure.h"
#include "platform/kits/mouse_trap.h"

namespace sermora {

bool GlobalKeysTookEvent() {
  int16_t handled = 0;
  framework::GLOBALHOT2(handled);
  kits::GLOBALHOT(handled);
  return handled == 1;
}

}  // namespace sermora
