// The stop window: a diagnostic the user can end the program from. It is titled "Program Stop",
// shows the message in single quotes and "Press Esc to quit program, Enter to continue".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace control {

// The exit code of a program ended from the stop window.
inline constexpr int kStopExitCode = 1;

inline constexpr std::string_view kStopTitle = "Program Stop";
inline constexpr std::string_view kStopPrompt = "Press Esc to quit program, Enter to continue";

// The message as the window shows it: in single quotes, wrapped to at most 70 columns.
std::vector<std::string> StopMessageLines(std::string_view message);

// Shows the stop window and waits: Esc ends the program (EndProgram(kStopExitCode), so every
// window and file closes on the way out); Enter closes the window and returns. Other keys are
// ignored. The screen beneath, the cursor and the current key code are as they were afterwards.
void Stop(std::string_view message);

// The stop window for an error the program cannot go on after (a file that cannot be used):
// Esc and Enter both end the program with kStopExitCode, so a script or the shell sees that
// it failed.
[[noreturn]] void FatalStop(std::string_view message);

}  // namespace control
