#include "sermora/dialogs.h"

#include <cstdint>

#include "framework/accept_test.h"
#include "framework/globals.h"
#include "framework/open_screen.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "sermora/dialog_layouts.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/label_printer.h"
#include "sermora/records.h"
#include "sermora/sermora_globals.h"

namespace sermora {
namespace {

bool IsConfirmKey(int key) { return key == key::Enter || key == key::CtrlEnter; }

// The tone pairs of the warning box.
void SoundWarning() {
  for (int pair = 0; pair < 2; ++pair) {
    screen::Current().Beep(500, 40);
    screen::Current().Beep(1000, 40);
  }
}

// What a one-button or yes/no box does with an accepted event.
enum class BoxAnswer { kYes, kNo, kNone };

// Runs the accept loop of a box whose only field waits for one key: Enter and Ctrl-Enter answer
// yes, every way out answers no, global keys are run, anything else chirps.
BoxAnswer RunBox(const char* procedure_name, const screen::Rect& rect) {
  int16_t target = 0;
  for (;;) {
    screen::SELECT(1);
    screen::DISPLAY();
    const int result = framework::ACCEPT_TEST(target, procedure_name, rect);
    if (result == framework::kAcceptLeave) return BoxAnswer::kNo;
    if (result == framework::kAcceptRestart) continue;
    const int key = framework::LASTKEY;
    if (IsConfirmKey(key)) return BoxAnswer::kYes;
    if (key == key::Esc) return BoxAnswer::kNo;
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent()) continue;
    if (key != 0) kits::CHIRP();
  }
}

}  // namespace

void VERIFYDELETE() {
  CONFIRMATION = 1;
  HelpTopicScope help("VERIFYDE");
  screen::Rect rect;
  auto box = framework::OPENSCREEN(VerifyDeleteLayout(), 0, &rect);
  SoundWarning();
  if (RunBox("VERIFYDELETE", rect) == BoxAnswer::kYes) CONFIRMATION = 0;
}

void HOWMANY() {
  COPY_COUNT = 0;
  HelpTopicScope help("009");
  screen::Rect rect;
  auto box = framework::OPENSCREEN(HowManyLayout(COPY_COUNT), 0, &rect);
  int16_t target = 0;
  AlertHelpAndCalendarKeys();
  for (;;) {
    screen::DISPLAY();
    const int result = framework::ACCEPT_TEST(target, "HOWMANY", rect);
    if (result == framework::kAcceptLeave) {
      COPY_COUNT = 0;
      return;
    }
    if (result == framework::kAcceptRestart) continue;
    const int key = framework::LASTKEY;
    if (key == key::Esc) {
      COPY_COUNT = 0;
      return;
    }
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent()) continue;
    if (screen::FIELD() != copies_field::kCopies) continue;
    screen::UPDATE(copies_field::kCopies);
    if (COPY_COUNT < 0 || COPY_COUNT > kMostCopies) {
      // More than two digits: refused, typed again.
      kits::CHIRP();
      COPY_COUNT = 0;
      screen::SELECT(copies_field::kCopies);
      continue;
    }
    if (IsConfirmKey(key) || key == key::Down || key == 0) return;
    screen::SELECT(copies_field::kCopies);
  }
}

void ABOUT() {
  HelpTopicScope help("008");
  screen::Rect rect;
  auto box = framework::OPENSCREEN(AboutLayout(), 0, &rect);
  RunBox("ABOUT", rect);
}

void PRNLABEL() {
  // An empty catalog has no tape to print: nothing is sent, and the copies box is not worth
  // opening.
  store::Result<int64_t> tapes = TAPES.RecordCount();
  if (!tapes.ok() || tapes.value == 0) {
    kits::CHIRP();
    return;
  }
  HOWMANY();
  SendLabels(COPY_COUNT, CurrentLabelFields());
}

}  // namespace sermora
