// A test on the headless terminal with a test clock: the screen draws on the terminal, the input
// reads the terminal's script, and the clock is the test's. Every test starts on a blank screen
// in the plain colour, overwrite mode, no keys that end fields, and lets it all go at its end, so
// that what one test leaves behind never reaches the next. Fixtures add their own layer's
// set-up on top (the framework's globals, the mouse kit, a program's files).
#pragma once

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"

namespace test_support {

class HeadlessTerminalTest : public ::testing::Test {
 protected:
  HeadlessTerminalTest() : terminal(&clock) {
    platform::SetClock(&clock);
    screen::AttachBackend(&terminal);
    input::Reset();
    screen::ClearEndingKeys();
    screen::SetInsertMode(false);
    screen::Current().SetColor(0x07);
    screen::Current().Clear(0x07);
    screen::Current().ClearOverlay();
  }
  ~HeadlessTerminalTest() override {
    screen::AttachBackend(nullptr);
    input::Reset();
    screen::ClearEndingKeys();
    platform::SetClock(nullptr);
  }

  platform::TestClock clock;
  term::HeadlessBackend terminal;
};

}  // namespace test_support
