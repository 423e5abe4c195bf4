// Running another program (RunProgramCommand): the screen, the mouse and the data files are handed
// over safely, the command runs and is waited for, and everything is restored afterwards.
#pragma once

#include <string_view>
#include <vector>

#include "platform/dos/run_command.h"

namespace framework {

// Shows the " Loading " box, lets go of the mouse kits (the floating cursor too while CURSOR_KIT
// is set), closes every data file, runs command_line through the platform and waits; then resets
// the kits (the cursor style stays CURSOR_ARROW while the floating cursor comes back on, the block
// cursor otherwise), opens the files again (rebuilding keys when needed, as at start) and counts
// the blanker's idle time from now. Record buffers keep their contents; the caller redraws its
// screen. A command that could not be run (not found, not executable) or that failed (an exit
// status other than 0, killed by a signal) is reported in a box naming the command and the reason,
// which waits for a key. A hang-up or termination request while the command ran ends the program
// (input::EndOfInput) once the command was told. Returns how the command ended. Without COMSPEC
// the line runs as `without` says (see dos::WithoutInterpreter). kept_open: descriptors the
// command keeps (dos::ChildLaunch::kept_open).
dos::CommandOutcome RunProgramCommand(
    std::string_view command_line,
    dos::WithoutInterpreter without = dos::WithoutInterpreter::kShell,
    const std::vector<int>& kept_open = {});

}  // namespace framework
