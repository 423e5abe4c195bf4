// The Sermora program as a whole: what its main procedure does differently from Deckrun's, and
// running it on a terminal.
#pragma once

#include "framework/main_procedure.h"
#include "platform/term/backend.h"

namespace sermora {

// What sets Sermora apart from Deckrun at start-up: SERMORA with "SERMORA.HLP", the kit's
// keep-screen request set, the files TAPES, CATEGORY and NAME, the hot word "F9_KEY" for the
// calendar, "Sermora!" for the screen blanker, and ShowMouseCheck then MainScreen as the first
// screens.
const framework::ProgramDescription& SermoraProgram();

// The main procedure on the given terminal: runs until the main screen is left or the program is
// ended, and returns the exit code. The terminal is attached for the run and detached after.
int SermoraMain(term::Backend& terminal);

}  // namespace sermora
