// The Deckrun program as a whole: the main procedure with its start-up (what differs from
// Sermora is in its program description), the report table as its only screen, and the way out.
#pragma once

#include "framework/main_procedure.h"
#include "platform/term/backend.h"

namespace deckrun {

// What sets Deckrun apart from Sermora at start-up: main procedure DeckrunMain, help file
// "DECKRUNG.HLP", the kit paints its own background at reset, RWSETUP ("RwSetup") is the only
// file, HandleProgramHotWords handles nothing, the blanker shows "Ostrane Company", ReportTable is
// the first screen.
const framework::ProgramDescription& DeckrunDescription();

// The main procedure: the start-up of both programs with Deckrun's description, on the terminal
// attached now; returns the exit code once the exit procedure has run.
int DeckrunMain();

// Runs the program on the given terminal and returns its exit status. The terminal is attached
// for the run and detached after.
int RunDeckrung(term::Backend& terminal);

}  // namespace deckrun
