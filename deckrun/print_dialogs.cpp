#include "deckrun/print_dialogs.h"

#include <cstdint>
#include <vector>

#include "deckrun/deckrun_globals.h"
#include "deckrun/dialog_layouts.h"
#include "deckrun/help_key.h"
#include "deckrun/line_file.h"
#include "deckrun/records.h"
#include "deckrun/run_report.h"
#include "framework/accept_step.h"
#include "framework/date_entry.h"
#include "framework/file_failure_text.h"
#include "framework/form_action.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "framework/required_box.h"
#include "framework/station_check.h"
#include "platform/control/stop_window.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"

namespace deckrun {
namespace {

constexpr uint8_t kShadow = framework::kShadowRight | framework::kShadowBottom;

void Beep() { screen::Current().Beep(800, 150); }

// The steps every dialog loop takes for an event that is not its own: a clicked word that is no
// command here, and F1. True when the event was taken.
bool CommonEvent(const framework::AcceptResult& step) {
  if (step.key == key::PseudoHotWord) {
    int16_t handled = 0;
    framework::HandleProgramHotWords(step.key, handled);
    kits::HandleKitHotKeys(handled);
    if (handled == 0) kits::Chirp();
    return true;
  }
  return ShowHelpOnF1(step.key, step.field);
}

void PrepareAccept(const screen::OpenForm& form) {
  screen::ShowFieldsOnScreen();
  kits::ClearMouseEvent();
  kits::RegisterHotSpots(form.layout().hot_spots, form.rect().row, form.rect().column);
  AlertHelpKey();
}

bool IsConfirmKey(int key) { return key == key::Enter || key == key::CtrlEnter; }

// Writes the new range: the record is held and compared with the copy the dialog opened with.
// True when it is stored; otherwise the dialog stays open with the reason in its message line.
bool StoreRange(store::RecordIdentity shown, std::vector<uint8_t>& shown_image) {
  using framework::StationCheck;
  const int32_t typed_start = RWSETUP.START_DATE, typed_end = RWSETUP.END_DATE;
  framework::StationCheckResult check = framework::CheckChangedByAnotherStation(
      RWSETUP, shown, framework::kActionChange, shown_image);
  store::Status written;
  switch (check.outcome) {
    case StationCheck::kChanged:
      // The other station's definition is in the buffer now, but the range is what this user
      // typed for this print: it stays in the fields, and the next Ok stores and prints it.
      RWSETUP.START_DATE = typed_start;
      RWSETUP.END_DATE = typed_end;
      framework::SetText(framework::MESSAGE_LINE, "Changed By Another Station",
                         framework::kMessageLineWidth);
      Beep();
      return false;
    case StationCheck::kNotRead:
      framework::SetText(
          framework::MESSAGE_LINE,
          framework::ShortFileFailureText(check.status, framework::kMessageLineWidth),
          framework::kMessageLineWidth);
      Beep();
      return false;
    case StationCheck::kDeletedAlready:  // not for a change; nothing to write
      return true;
    case StationCheck::kAddInstead:
      written = RWSETUP.Add();
      break;
    case StationCheck::kWrite:
      written = RWSETUP.Put();
      break;
  }
  if (!written.ok()) {
    (void)RWSETUP.Release();  // fails only on a file that is not open
    control::Stop(framework::FileFailureText(written));
    return false;
  }
  return true;
}

}  // namespace

void PrintDirectionDialog() {
  framework::SetText(PRINT_DESTINATION, "", kDestinationWidth);
  screen::Rect rect;
  auto form = framework::OpenWindow(PrintDirectionLayout(), kShadow, &rect);
  int16_t target = 0;
  for (;;) {
    PrepareAccept(*form);
    const framework::AcceptResult step = framework::AcceptStep(target, "REPSETUP", rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return;
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    if (CommonEvent(step)) continue;
    int field = step.field;
    if (step.key == key::Esc) return;
    if (field == print_field::kCompletion) {
      if (WithoutTrailingBlanks(RWSETUP.ASKS_DATE_RANGE.GetString()) == "Y") {
        DateRangeDialog();
      } else {
        SendChosenReport();
      }
      return;
    }
  }
}

void DateRangeDialog() {
  int32_t start_entry = 0, end_entry = 0;
  screen::Rect rect;
  auto form = framework::OpenWindow(DateRangeLayout(start_entry, end_entry), kShadow, &rect);
  std::vector<uint8_t> shown_image(RWSETUP.Record().begin(), RWSETUP.Record().end());
  const store::RecordIdentity shown = RWSETUP.CurrentIdentity();
  framework::SetText(framework::MESSAGE_LINE, "", framework::kMessageLineWidth);
  int16_t target = 0;
  auto cancel = [&] {
    std::copy(shown_image.begin(), shown_image.end(), RWSETUP.Record().begin());
  };
  for (;;) {
    framework::DayNumberToEntry(start_entry, date_field::kStart, RWSETUP.START_DATE);
    framework::DayNumberToEntry(end_entry, date_field::kEnd, RWSETUP.END_DATE);
    PrepareAccept(*form);
    for (int day_step : framework::kDayStepKeys) screen::AddEndingKey(day_step);
    const framework::AcceptResult step = framework::AcceptStep(target, "DATEFORM", rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return cancel();
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    if (CommonEvent(step)) continue;
    const int field = step.field;
    const int key = step.key;
    if (key == key::Esc) return cancel();
    if (field == date_field::kStart || field == date_field::kEnd) {
      store::LongFieldRef& stored =
          field == date_field::kStart ? RWSETUP.START_DATE : RWSETUP.END_DATE;
      int32_t& entry = field == date_field::kStart ? start_entry : end_entry;
      int32_t day_number = stored;
      if (!framework::EntryToDayNumber(day_number, entry, key)) {
        target = 0;  // refused: the cursor stays for the date to be typed again
        screen::SelectField(field);
        continue;
      }
      stored = day_number;
      if (framework::DayStepOfKey(key) != 0) {
        screen::SelectField(field);
        continue;
      }
      // An empty date stops a run to completion, so the box is not shown again and again.
      if (framework::ShowRequiredBox("\x02\x03") != 0) target = 0;
      continue;
    }
    if (field == date_field::kCommands) {
      screen::SelectField(IsConfirmKey(key) ? date_field::kCompletion : date_field::kCommands);
      if (!IsConfirmKey(key)) Beep();
      continue;
    }
    if (field != date_field::kCompletion) continue;
    // Both dates are required before the range can be stored.
    if (static_cast<int32_t>(RWSETUP.START_DATE) == 0 ||
        static_cast<int32_t>(RWSETUP.END_DATE) == 0) {
      target = 0;
      screen::SelectField(static_cast<int32_t>(RWSETUP.START_DATE) == 0 ? date_field::kStart
                                                                        : date_field::kEnd);
      Beep();
      continue;
    }
    if (!StoreRange(shown, shown_image)) {
      target = 0;
      screen::SelectField(date_field::kStart);
      continue;
    }
    SendChosenReport();
    return;
  }
}

}  // namespace deckrun
