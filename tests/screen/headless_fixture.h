// A screen and input wired to a headless terminal and a test clock, fresh for every test.
#pragma once

#include "platform/screen/open_form.h"
#include "tests/support/headless_terminal_test.h"

class HeadlessTest : public test_support::HeadlessTerminalTest {
 protected:
  HeadlessTest() {
    screen::Current().ShowCursor(false);
    screen::Current().Present();
    terminal.ResetCounters();
  }

  // What the program's screen buffer holds.
  static std::string Row(int row, int column, int width) {
    return screen::Current().Text(row, column, width);
  }
};
