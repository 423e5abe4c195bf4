// The screen runtime on a headless terminal with a test clock, every global at its start value
// and the mouse kit reset with the programs' own blocks, which the accept step reads the clicked
// word from; all of it let go again when the test ends.
#pragma once

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "platform/kits/mouse_trap.h"
#include "tests/support/headless_terminal_test.h"

namespace browse_test {

class HeadlessScreenTest : public test_support::HeadlessTerminalTest {
 protected:
  HeadlessScreenTest() {
    framework::ResetGlobals();
    framework::MOUSE_KIT_EXCHANGE.requests.keep_screen = true;
    framework::ResetMouseKit();
  }
  ~HeadlessScreenTest() override {
    kits::EndMouseTrap();
    framework::ResetGlobals();
  }
};

}  // namespace browse_test
