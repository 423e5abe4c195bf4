// The framework on a headless terminal, a test clock and a fresh temporary working folder, with
// every global back at its start value.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/mouse_idle.h"
#include "platform/control/program_control.h"
#include "platform/kits/floating_pointer.h"
#include "platform/kits/mouse_trap.h"
#include "platform/store/record_file.h"
#include "tests/support/headless_terminal_test.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_text.h"

namespace framework_test {

class FrameworkTest : public test_support::HeadlessTerminalTest {
 protected:
  FrameworkTest() {
    input::SetAlias(key::Tab, key::Down);  // as the main procedure sets them
    input::SetAlias(key::ShiftTab, key::Up);
    framework::ResetGlobals();
    framework::ResetIdleClocks();
    framework::LAST_KEY_TIME = platform::TimeOfDayHundredths();  // as at start: no blanking yet
    framework::MOUSE_KIT_EXCHANGE.requests.keep_screen = true;
    framework::ResetMouseKit();
    framework::MOUSE_KIT_EXCHANGE.report.debug_mode = false;
    store::SetLockWait(0);
  }
  ~FrameworkTest() override {
    kits::SwitchFloatingPointerOff();
    kits::EndMouseTrap();
    kits::SetToggleFieldTest(nullptr);
    control::SetExitProcedure(nullptr);
    store::SetLockWait(0);
  }

  // True when the terminal shows text somewhere.
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= term::kRows; ++row) {
      if (terminal.ShownRow(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // True when the screen buffer (not yet presented) holds text somewhere.
  static bool ScreenHolds(const std::string& text) { return test_support::ScreenShows(text); }
  // Text without blanks around it.
  static std::string Stripped(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  const std::string& folder() const { return folder_.path(); }

 private:
  test_support::WorkingFolder folder_{"framework_program"};
};

// A small category file: one 20-character name, one key over it (duplicates allowed unless
// unique is asked for).
inline store::FileDecl CategoryDecl(bool unique = false) {
  store::FileDecl decl;
  decl.prefix = "CAT";
  decl.record_length = 20;
  decl.fields = {store::StringField("CATEGORY", 0, 20)};
  store::KeyDecl key;
  key.name = "CATEGORYK1";
  key.components = {"CATEGORY"};
  key.duplicates = !unique;
  decl.keys = {key};
  return decl;
}

// A tape-like file: a date, a category and a title, keyed by category then date.
inline store::FileDecl TapeDecl() {
  store::FileDecl decl;
  decl.prefix = "TAP";
  decl.record_length = 44;
  decl.fields = {store::LongField("DATE", 0), store::StringField("CATEGORY", 4, 20),
                 store::StringField("TITLE", 24, 20)};
  store::KeyDecl by_category;
  by_category.name = "CATEGORYK1";
  by_category.components = {"CATEGORY", "DATE"};
  decl.keys = {by_category};
  return decl;
}

}  // namespace framework_test
