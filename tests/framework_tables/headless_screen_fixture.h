// The screen runtime on a headless terminal with a test clock, every global at its start value
// and the mouse kit reset with the programs' own blocks, which the accept step reads the clicked
// word from; all of it let go again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"

namespace browse_test {

class HeadlessScreenTest : public ::testing::Test {
 protected:
  HeadlessScreenTest() : terminal(&clock) {
    platform::SetClock(&clock);
    framework::ResetGlobals();
    screen::AttachBackend(&terminal);
    input::Reset();
    screen::ClearEndingKeys();
    screen::Current().Clear(0x07);
    framework::MOUSE_BLOCK.keep_screen = 1;
    framework::ResetMouseKit();
  }
  ~HeadlessScreenTest() override {
    kits::EndMouseTrap();
    screen::AttachBackend(nullptr);
    input::Reset();
    screen::ClearEndingKeys();
    framework::ResetGlobals();
    platform::SetClock(nullptr);
  }

  platform::TestClock clock;
  term::HeadlessBackend terminal;
};

}  // namespace browse_test
