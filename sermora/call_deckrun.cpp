#include "framework/main_procedure.h"
#include "framework/run_program.h"
#include "sermora/screens.h"

namespace sermora {

void RunDeckrun() {
  framework::RunProgramCommand("DECKRUN");
  // The marker files may have been made or removed while Deckrun ran: decide as at start.
  framework::SetUpMouse();
}

}  // namespace sermora
