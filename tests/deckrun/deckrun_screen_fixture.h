// Deckrun on the headless terminal: a fresh working folder with RWSETUP.DAT, the program's
// description in force, the mouse kit reset, a test clock, and a stand-in for the report-writer
// runtime on the search path that records what it was given.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "deckrun/deckrun_globals.h"
#include "deckrun/deckrun_program.h"
#include "deckrun/records.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/mouse_idle.h"
#include "platform/control/help_context.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/environment.h"
#include "platform/kits/floating_pointer.h"
#include "platform/screen/open_form.h"
#include "platform/store/record_file.h"
#include "tests/support/headless_terminal_test.h"
#include "tests/support/scratch_folder.h"

namespace deckrun::testing {

// One definition as a test writes it.
struct Definition {
  std::string name{}, file = "DEPOSIT.RPT", parport = "LPT1", output = "PAR";
  std::string serport{}, baud{}, databits{}, parity{}, stopbits{};
  std::string range = "N", date_format{};
  int32_t start = 0, end = 0;
};

class DeckrunScreenTest : public test_support::HeadlessTerminalTest {
 protected:
  DeckrunScreenTest() {
    framework::ResetGlobals();
    ResetDeckrunGlobals();
    framework::SetProgram(DeckrunDescription());
    control::SetHelpFile("DECKRUNG.HLP");
    framework::ResetMouseKit();
    // The idle procedure the program runs with.
    input::SetIdleProcedure(framework::IdleProcedureFor(framework::AcceptStepState()), 0);
    framework::LAST_KEY_TIME = dates::TimeOfDay();  // as at start: the blanker counts from now
    EXPECT_TRUE(RWSETUP.Create().ok());
    EXPECT_TRUE(RWSETUP.Open(store::Access::kShared).ok());
    WriteStandInRuntime();
    environment.Set("PATH", folder.File("bin") + ":/usr/bin:/bin");
    environment.Unset("COMSPEC");
    dos::SetEnvironment(&environment);
  }
  ~DeckrunScreenTest() override {
    dos::SetEnvironment(nullptr);
    EXPECT_TRUE(RWSETUP.Close().ok());
    kits::SwitchFloatingPointerOff();  // the floating cursor is the kit's, shared by every test
    framework::ResetGlobals();
  }

  int32_t Add(const Definition& d) {
    RWSETUP.ClearRecord();
    RWSETUP.REPDESC = d.name;
    RWSETUP.REPDEF = d.file;
    RWSETUP.PARPORT = d.parport;
    RWSETUP.OUTPUTPORT = d.output;
    RWSETUP.SERPORT = d.serport;
    RWSETUP.BAUDRATE = d.baud;
    RWSETUP.DATABITS = d.databits;
    RWSETUP.PARITY = d.parity;
    RWSETUP.STOPBITS = d.stopbits;
    RWSETUP.ASKS_DATE_RANGE = d.range;
    RWSETUP.DATE_FORMAT = d.date_format;
    RWSETUP.START_DATE = d.start;
    RWSETUP.END_DATE = d.end;
    EXPECT_TRUE(RWSETUP.Add().ok());
    return RWSETUP.CurrentPosition();
  }

  // Closes the program's file and removes it with its key files, so that a case starts afresh.
  void RemoveDefinitionsFile() {
    ASSERT_TRUE(RWSETUP.Close().ok());
    std::filesystem::remove(folder.File("RWSETUP.DAT"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      if (entry.path().extension() == ".KEY") std::filesystem::remove(entry.path());
    }
  }

  // The stored records in key order, read through a second view of the file (another station's).
  std::vector<std::vector<std::string>> Stored() {
    RwSetupFile other;
    EXPECT_TRUE(other.Open(store::Access::kShared).ok());
    std::vector<std::vector<std::string>> records;
    EXPECT_TRUE(other.SetKeyStart(RwSetupFile::BY_DESC).ok());
    while (other.Next().ok()) {
      records.push_back({other.REPDESC.Trimmed(), other.REPDEF.Trimmed(), other.PARPORT.Trimmed(),
                         other.OUTPUTPORT.Trimmed(), other.SERPORT.Trimmed(),
                         other.BAUDRATE.Trimmed(), other.DATABITS.Trimmed(), other.PARITY.Trimmed(),
                         other.STOPBITS.Trimmed(), other.ASKS_DATE_RANGE.Trimmed(),
                         other.DATE_FORMAT.Trimmed(),
                         std::to_string(static_cast<int32_t>(other.START_DATE)),
                         std::to_string(static_cast<int32_t>(other.END_DATE))});
    }
    return records;
  }

  // Remembers the field the form is waiting on at this point of the script.
  void NoteField() {
    terminal.PushCall([this] { visited.push_back(screen::CurrentField()); });
  }
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) terminal.PushKey(key);
  }
  void At(std::function<void()> call) { terminal.PushCall(std::move(call)); }

  // The screen buffer's text.
  static std::string Text(int row, int column, int width) {
    return screen::Current().Text(row, column, width);
  }
  static bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= screen::kRows; ++row) {
      if (screen::Current().RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // What the stand-in runtime was given, one line per run: its arguments, then the parameter
  // file as it stood.
  std::string RuntimeLog() const { return folder.Read("RRUN.LOG"); }

  void WriteStandInRuntime() {
    folder.Subfolder("bin");
    folder.Script("bin/RRUN",
                  "echo \"args: $*\" >> RRUN.LOG\n"
                  "cat RWARF.ARF >> RRUN.LOG");
  }

  test_support::WorkingFolder folder{"deckrun"};
  dos::TestEnvironment environment;
  std::vector<int> visited;
};

}  // namespace deckrun::testing
