// Where the 80x25 screen goes in a terminal of a given size, and what the program asks of a
// terminal that starts too small.
#pragma once

#include <string>
#include <string_view>

namespace term {

// The largest terminal the backend lays out: a window past it is taken as this size and the
// screen drawn centred in that part of it. curses keeps several cells for every cell of the
// terminal, and a size near 32768 overflows its counters.
inline constexpr int kMostTerminalRows = 300;
inline constexpr int kMostTerminalColumns = 1000;

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The size the backend takes for a terminal of rows x columns (as the kernel reports it).
TerminalSize BoundedTerminalSize(int rows, int columns);

// The screen's place in a terminal of the given (bounded) size: its top-left cell, 0-based;
// too_small when it does not fit, and the notice is shown instead.
struct ScreenPlacement {
  bool too_small = false;
  int origin_row = 0;
  int origin_column = 0;
};
ScreenPlacement PlaceScreen(TerminalSize terminal);

// The request that asks a terminal of this size to grow so the screen fits (xterm's window
// operation, honoured by xterm and the VTE terminals), for the terminal named term; empty when
// the screen fits already or the terminal does not speak xterm's sequences.
std::string WindowSizeRequest(std::string_view term, TerminalSize terminal);

}  // namespace term
