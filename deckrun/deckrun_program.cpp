#include "deckrun/deckrun_program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "deckrun/records.h"
#include "deckrun/report_table.h"
#include "deckrun/terminal_start.h"
#include "platform/screen/screen.h"

namespace deckrun {

const framework::ProgramDescription& DeckrunDescription() {
  static const framework::ProgramDescription description = [] {
    framework::ProgramDescription program;
    program.help_file = "DECKRUNG.HLP";
    program.keep_screen_on_reset = false;
    program.files = {{&RWSETUP, "RwSetup"}};
    program.blanker_title = "Ostrane Company";
    program.first_screens = {REPORTST1};
    return program;
  }();
  return description;
}

int DECKRUNG() { return framework::RunProgram(DeckrunDescription()); }

int RunDeckrung() {
  std::string error;
  std::unique_ptr<term::Backend> terminal = OpenTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "deckrung: %s\n", error.c_str());
    return term::kNoUsableTerminalStatus;
  }
  screen::AttachBackend(terminal.get());
  int status = DECKRUNG();
  screen::AttachBackend(nullptr);
  return status;
}

}  // namespace deckrun
