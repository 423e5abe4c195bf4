// Running the highlighted report (SendChosenReport): the "Sending " window, the parameter file and,
// for a serial printer, the batch file, then the runtime through RunProgramCommand, and the mouse
// set up again.
#pragma once

#include <string>
#include <string_view>

namespace deckrun {

// Shown instead of a serial printer's run when no COMSPEC names an interpreter for RWSER.BAT.
inline constexpr const char* kNoBatchInterpreterMessage =
    "A serial printer's report runs the batch file RWSER.BAT, which needs a DOS command "
    "interpreter. Set COMSPEC to one and print again.";

// How long a station waiting for another station's report run pauses between tries.
inline constexpr int kSendLockPollMs = 100;

// Sends the report whose definition is in the RWSETUP record buffer to PRINT_DESTINATION. Shows
// the "Sending " window while the files are written and the command runs; while another station
// in the same folder is still running a report the window grows to say so and the run waits (Esc
// gives up). Values that must not be sent, a file that cannot be written in full, a serial report
// without an interpreter for its batch file (no COMSPEC), or giving up the wait: a box says why
// and nothing runs.
void SendChosenReport();

// The waiting step of SendChosenReport between two tries for the send lock: shows the screen, takes
// a waiting key (Esc: false, stop waiting; other keys are dropped) and pauses kSendLockPollMs.
bool KeepWaitingForOtherStation();

}  // namespace deckrun
