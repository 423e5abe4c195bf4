#include "framework/main_procedure.h"

#include "framework/child_cascade.h"
#include "framework/globals.h"
#include "framework/kit_settings.h"
#include "framework/mouse_idle.h"
#include "framework/open_files.h"
#include "framework/refused_character.h"
#include "platform/control/help_context.h"
#include "platform/control/program_control.h"
#include "platform/dates/time_of_day.h"
#include "platform/input/input.h"
#include "platform/kits/floating_pointer.h"
#include "platform/kits/mouse_trap.h"

namespace framework {

namespace {

// Returns the pointer itself by reference, so SetProgram and ClearProgram can assign through it;
// it is null until a program is set.
const ProgramDescription*& ProgramInForce() {
  static const ProgramDescription* program = nullptr;
  return program;
}

constexpr double kOpeningLockWaitSeconds = 120;

// Puts the lock-wait back to none however the opening ends.
struct LockWaitWhileOpening {
  LockWaitWhileOpening() { store::SetLockWait(kOpeningLockWaitSeconds); }
  ~LockWaitWhileOpening() { store::SetLockWait(0); }
};

}  // namespace

// Only the address is kept, and RunProgram does not clear it on return. Call ClearProgram before
// destroying a description if Program() may still be read.
void SetProgram(const ProgramDescription& description) { ProgramInForce() = &description; }

void ClearProgram() { ProgramInForce() = nullptr; }

// The empty fallback has no files, hot words or screens, so loops over it do nothing and callers
// need no null test.
const ProgramDescription& Program() {
  static const ProgramDescription none;
  return ProgramInForce() ? *ProgramInForce() : none;
}

void ResetMouseKit() {
  kits::ResetMouseTrap(MOUSE_KIT_EXCHANGE, MOUSE_HOT_WORDS, LAST_CLICK_PLACE, LAST_CLICKED_WORD,
                       MOUSE_SETTINGS);
  // Besides the kit's chirp, the message line says which character was refused and why.
  input::SetRefusedKeyHandler(TellRefusedCharacter);
}

void SetUpMouse() {
  ResetMouseKit();
  // Decided afresh each time: the marker files may have come or gone while another program ran.
  CURSOR_KIT = kits::Exchange().report.mouse_present && kits::MarkerFileExists("NOAKA") != 1;
  CURSOR_ARROW = kits::MarkerFileExists("NOAKAM") != 1;
  if (CURSOR_KIT && kits::SwitchFloatingPointerOn(CursorCharacterSet()) == 1) {
    kits::Exchange().requests.floating_arrow = CURSOR_ARROW;
    RADIO_OFF_MARK = std::string(kFloatingRadioOff);
    RADIO_ON_MARK = std::string(kFloatingRadioOn);
    CHECK_OFF_MARK = std::string(kFloatingCheckOff);
    CHECK_ON_MARK = std::string(kFloatingCheckOn);
    return;
  }
  // A floating cursor that another program's run switched back on must not outlive the decision,
  // or its glyphs would stand beside plain marks.
  if (kits::FloatingPointerOn()) kits::SwitchFloatingPointerOff();
  RADIO_OFF_MARK = "( )";
  RADIO_ON_MARK = std::string("(") + '\x07' + ")";
  CHECK_OFF_MARK = "[ ]";
  CHECK_ON_MARK = "[X]";
}

void MainProcedure() {
  const ProgramDescription& program = Program();
  input::SetAlias(key::Tab, key::Down);
  input::SetAlias(key::ShiftTab, key::Up);
  control::SetExitProcedure(ShutDownKits);
  if (program.keep_screen_on_reset) MOUSE_KIT_EXCHANGE.requests.keep_screen = true;
  kits::SetToggleFieldTest(IsToggleField);
  SetUpMouse();
  control::SetHelpFile(program.help_file);
  OpenProgramFiles();
  LAST_KEY_TIME = dates::TimeOfDay();
  input::SetIdleProcedure(IdleProcedureFor(AcceptStepState()), 0);
  for (const auto& screen_procedure : program.first_screens) {
    if (screen_procedure) screen_procedure();
  }
  BailOut();
}

int RunProgram(const ProgramDescription& description) {
  SetProgram(description);
  return control::RunMainProcedure(MainProcedure);
}

void OpenProgramFiles(uint8_t close_only) {
  USE_CACHE = false;
  if (kits::Exchange().report.debug_mode) return;
  std::vector<store::RecordFile*> opened;
  {
    LockWaitWhileOpening lock_wait;
    for (const ProgramFile& entry : Program().files) {
      if (entry.file == nullptr) continue;
      CREATE_MISSING = true;
      OpenOneFile(*entry.file, entry.title, close_only);
      if (entry.file->IsOpen()) opened.push_back(entry.file);
    }
  }
  // A cascade a station left unfinished (killed, power cut) is finished before anyone works on.
  if (close_only == 0) FinishInterruptedCascades(opened);
}

void HandleProgramHotWords(int key, int16_t& handled) {
  handled = 0;
  if (key != key::PseudoHotWord) return;
  std::string_view word = Trimmed(HOTWORD);
  for (const ProgramHotWord& hot : Program().hot_words) {
    if (hot.word == word && hot.action) {
      hot.action();
      handled = 1;
      return;
    }
  }
}

void WaitForKeyWithPointer() {
  kits::ShowMousePointer();
  input::AskKey();
  kits::HideMousePointer();
}

void ShutDownKits() {
  kits::ReleaseMouse();
  kits::EndMouseTrap();
  kits::SwitchFloatingPointerOff();
  ResetMouseKit();
}

void BailOut() {}

}  // namespace framework
