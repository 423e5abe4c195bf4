#include "sermora/dialogs.h"

#include <cstdint>

#include "framework/accept_step.h"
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
    screen::SelectField(1);
    screen::ShowFieldsOnScreen();
    const int result = framework::AcceptStep(target, procedure_name, rect);
    if (result == framework::kAcceptLeave) return BoxAnswer::kNo;
    if (result == framework::kAcceptRestart) continue;
    const int key = framework::LASTKEY;
    if (IsConfirmKey(key)) return BoxAnswer::kYes;
    if (key == key::Esc) return BoxAnswer::kNo;
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent()) continue;
    if (key != 0) kits::Chirp();
  }
}

}  // namespace

void ConfirmCategoryDelete() {
  CONFIRMATION = 1;
  HelpTopicScope help("VERIFYDE");
  screen::Rect rect;
  auto box = framework::OpenWindow(VerifyDeleteLayout(), 0, &rect);
  SoundWarning();
  if (RunBox("VERIFYDELETE", rect) == BoxAnswer::kYes) CONFIRMATION = 0;
}

void AskCopyCount() {
  COPY_COUNT = 0;
  HelpTopicScope help("009");
  screen::Rect rect;
  auto box = framework::OpenWindow(HowManyLayout(COPY_COUNT), 0, &rect);
  int16_t target = 0;
  AlertHelpAndCalendarKeys();
  for (;;) {
    screen::ShowFieldsOnScreen();
    const int result = framework::AcceptStep(target, "HOWMANY", rect);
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
    if (screen::AcceptedField() != copies_field::kCopies) continue;
    screen::ReadFieldFromScreen(copies_field::kCopies);
    if (COPY_COUNT < 0 || COPY_COUNT > kMostCopies) {
      // More than two digits: refused, typed again.
      kits::Chirp();
      COPY_COUNT = 0;
      screen::SelectField(copies_field::kCopies);
      continue;
    }
    if (IsConfirmKey(key) || key == key::Down || key == 0) return;
    screen::SelectField(copies_field::kCopies);
  }
}

void ShowAbout() {
  HelpTopicScope help("008");
  screen::Rect rect;
  auto box = framework::OpenWindow(AboutLayout(), 0, &rect);
  RunBox("ABOUT", rect);
}

void PrintLabels() {
  // An empty catalog has no tape to print: nothing is sent, and the copies box is not worth
  // opening.
  store::Result<int64_t> tapes = TAPES.RecordCount();
  if (!tapes.ok() || tapes.value == 0) {
    kits::Chirp();
    return;
  }
  AskCopyCount();
  SendLabels(COPY_COUNT, CurrentLabelFields());
}

}  // namespace sermora
