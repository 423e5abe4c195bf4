/*
 * Builds the program's description and runs the shared framework on it, with the caller's terminal
 * attached around that run.
 */
#include "deckrun/deckrun_program.h"

#include "deckrun/records.h"
#include "deckrun/report_table.h"
#include "platform/screen/screen.h"

namespace deckrun {

const framework::ProgramDescription& DeckrunDescription() {
  // Built on the first call; later calls return the same object.
  static const framework::ProgramDescription description = [] {
    framework::ProgramDescription program;
    program.help_file = "DECKRUNG.HLP";
    program.keep_screen_on_reset = false;
    program.files = {{&RWSETUP, "RwSetup"}};
    program.blanker_title = "Ostrane Company";
    program.first_screens = {ReportTable};
    return program;
  }();
  return description;
}

int DeckrunMain() { return framework::RunProgram(DeckrunDescription()); }

int RunDeckrung(term::Backend& terminal) {
  screen::AttachBackend(&terminal);
  int status = DeckrunMain();
  // Detached before returning, so the screen layer keeps no pointer to a terminal the caller may
  // destroy.
  screen::AttachBackend(nullptr);
  return status;
}

}  // namespace deckrun
