// Where the screen goes in a terminal of any size the kernel can report, and the request that
// asks a terminal that opens too small to grow.
#include "platform/term/ncurses/terminal_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace term {
namespace {

TEST(TerminalSize, ASizeTooLargeForCursesIsBounded) {
  struct Case {
    int rows, columns;
    TerminalSize taken;
  };
  const std::vector<Case> cases = {
      {25, 80, {25, 80}},
      {60, 200, {60, 200}},
      {kMostTerminalRows, kMostTerminalColumns, {kMostTerminalRows, kMostTerminalColumns}},
      {32768, 80, {kMostTerminalRows, 80}},
      {25, 32768, {25, kMostTerminalColumns}},
      {32768, 32768, {kMostTerminalRows, kMostTerminalColumns}},
      {20000, 20000, {kMostTerminalRows, kMostTerminalColumns}},
      {65535, 65535, {kMostTerminalRows, kMostTerminalColumns}},
      {0, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoundedTerminalSize(c.rows, c.columns), c.taken) << c.rows << "x" << c.columns;
  }
}

TEST(TerminalSize, TheScreenIsCentredInWhatFits) {
  struct Case {
    int rows, columns;
    bool too_small;
    int origin_row, origin_column;
  };
  const std::vector<Case> cases = {
      {25, 80, false, 0, 0},
      {24, 80, true, 0, 0},
      {25, 79, true, 0, 0},
      {27, 90, false, 1, 5},
      {32768, 32768, false, (kMostTerminalRows - 25) / 2, (kMostTerminalColumns - 80) / 2},
  };
  for (const Case& c : cases) {
    const ScreenPlacement placement = PlaceScreen(BoundedTerminalSize(c.rows, c.columns));
    EXPECT_EQ(placement.too_small, c.too_small) << c.rows << "x" << c.columns;
    EXPECT_EQ(placement.origin_row, c.origin_row) << c.rows << "x" << c.columns;
    EXPECT_EQ(placement.origin_column, c.origin_column) << c.rows << "x" << c.columns;
    // The whole screen lies inside the part of the terminal curses knows.
    if (!placement.too_small) {
      const TerminalSize taken = BoundedTerminalSize(c.rows, c.columns);
      EXPECT_LE(placement.origin_row + 25, taken.rows);
      EXPECT_LE(placement.origin_column + 80, taken.columns);
    }
  }
}

TEST(TerminalSize, ATerminalThatOpensTooSmallIsAskedToGrow) {
  struct Case {
    const char* term;
    int rows, columns;
    const char* request;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", 24, 80, "\x1b[8;25;80t"},  // most emulators' default size
      {"xterm", 20, 70, "\x1b[8;25;80t"},
      {"xterm", 24, 132, "\x1b[8;25;132t"},  // never narrower than it is
      {"xterm", 40, 60, "\x1b[8;40;80t"},
      {"tmux-256color", 24, 80, "\x1b[8;25;80t"},
      {"xterm", 25, 80, ""},  // fits already
      {"xterm", 50, 200, ""},
      {"linux", 24, 80, ""},  // the console does not know the request
      {"vt100", 24, 80, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowSizeRequest(c.term, {c.rows, c.columns}), c.request)
        << c.term << " " << c.rows << "x" << c.columns;
  }
}

}  // namespace
}  // namespace term
