// What the backend decides from the terminal's description and the environment, kept as plain
// functions of their inputs so they can be checked without a terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/term/ncurses/input_decoder.h"

namespace term {

// Looks up a string capability of the terminal description by its short name ("kf1",
// "kpADD"); nothing when the terminal lacks it.
using CapabilityLookup = std::function<std::optional<std::string>(const char* name)>;

// The decoder set-up for a terminal: its own key strings and what its Backspace sends.
DecoderOptions DecoderOptionsFor(const CapabilityLookup& lookup, bool utf8);

// True when the terminal named term reports the mouse in xterm's way. has_mouse_capability:
// its description has a mouse key ("kmous"). The Linux console never does without gpm.
bool TerminalReportsMouse(std::string_view term, bool has_mouse_capability);

// True for the Linux console itself (not a terminal emulator).
bool IsLinuxConsole(std::string_view term);

// The Esc wait in milliseconds: the ESCDELAY environment value when it is a sound number
// (0..10000), else 75.
int EscapeDelayMs(const char* environment_value);

// The lines of the message shown while the terminal is smaller than the screen, each at most
// columns wide.
std::vector<std::string> TooSmallMessage(int columns, int rows);

}  // namespace term
