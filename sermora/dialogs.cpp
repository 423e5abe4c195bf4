#include "sermora/dialogs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/accept_step.h"
#include "framework/date_entry.h"
#include "framework/form_message.h"
#include "framework/globals.h"
#include "framework/open_screen.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/screen.h"
#include "sermora/category_tape_count.h"
#include "sermora/dialog_layouts.h"
#include "sermora/global_keys.h"
#include "sermora/help_topic_scope.h"
#include "sermora/label_printer.h"
#include "sermora/label_selection.h"
#include "sermora/records.h"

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
    const framework::AcceptResult step = framework::AcceptStep(target, procedure_name, rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return BoxAnswer::kNo;
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    const int key = step.key;
    if (IsConfirmKey(key)) return BoxAnswer::kYes;
    if (key == key::Esc) return BoxAnswer::kNo;
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent(key)) continue;
    if (key != 0) kits::Chirp();
  }
}

// Keys alerted while a box is open and taken off again when it closes, unless they were alerted
// before it opened.
class AlertedWhileOpen {
 public:
  explicit AlertedWhileOpen(std::vector<int> keys) {
    for (int key : keys) {
      if (screen::IsAlerted(key)) continue;
      screen::AddEndingKey(key);
      added_.push_back(key);
    }
  }
  ~AlertedWhileOpen() {
    for (int key : added_) screen::RemoveEndingKey(key);
  }
  AlertedWhileOpen(const AlertedWhileOpen&) = delete;
  AlertedWhileOpen& operator=(const AlertedWhileOpen&) = delete;

 private:
  std::vector<int> added_;
};

// F5 or F6, pressed or clicked on the copies box's frame (a clicked key name comes as a word).
std::optional<LabelChoice> ManyLabelsChoice(int key) {
  const std::string word =
      key == key::PseudoHotWord ? std::string(framework::Trimmed(framework::HOTWORD)) : "";
  if (key == kWholeSetKey || word == "F5_KEY") return LabelChoice::kWholeSet;
  if (key == kDateRangeKey || word == "F6_KEY") return LabelChoice::kDateRange;
  return std::nullopt;
}

}  // namespace

bool ConfirmCategoryDelete() {
  HelpTopicScope help("VERIFYDE");
  screen::Rect rect;
  auto box = framework::OpenWindow(VerifyDeleteLayout(TapesDeletedLine()), 0, &rect);
  SoundWarning();
  return RunBox("VERIFYDELETE", rect) == BoxAnswer::kYes;
}

CopiesAnswer AskCopyCount() {
  int16_t copies = 0;  // what the box's field shows and takes
  HelpTopicScope help("009");
  screen::Rect rect;
  auto box = framework::OpenWindow(HowManyLayout(copies), 0, &rect);
  int16_t target = 0;
  AlertHelpAndCalendarKeys();
  AlertedWhileOpen many_keys({kWholeSetKey, kDateRangeKey});
  for (;;) {
    screen::ShowFieldsOnScreen();
    const framework::AcceptResult step = framework::AcceptStep(target, "HOWMANY", rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return CopiesAnswer{};
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    const int key = step.key;
    if (key == key::Esc) return CopiesAnswer{};
    // Before the global keys, which would take a function key for a clicked word.
    if (const std::optional<LabelChoice> many = ManyLabelsChoice(key)) {
      if (step.field == copies_field::kCopies) {
        screen::ReadFieldFromScreen(copies_field::kCopies);
      }
      if (copies < 0 || copies > kMostCopies) copies = 0;
      return CopiesAnswer{*many, copies};
    }
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent(key)) continue;
    if (step.field != copies_field::kCopies) continue;
    screen::ReadFieldFromScreen(copies_field::kCopies);
    if (copies < 0 || copies > kMostCopies) {
      // More than two digits: refused, typed again.
      kits::Chirp();
      copies = 0;
      screen::SelectField(copies_field::kCopies);
      continue;
    }
    if (IsConfirmKey(key) || key == key::Down || key == 0) {
      return CopiesAnswer{LabelChoice::kCopies, copies};
    }
    screen::SelectField(copies_field::kCopies);
  }
}

bool AskLabelDates(int32_t& first, int32_t& last, std::string& category) {
  first = last = 0;
  category.clear();
  int32_t first_entry = 0, last_entry = 0;
  HelpTopicScope help("009");
  screen::Rect rect;
  auto box = framework::OpenWindow(LabelDatesLayout(first_entry, last_entry, category), 0, &rect);
  framework::SetText(framework::MESSAGE_LINE, "", framework::kMessageLineWidth);
  int16_t target = 0;
  AlertHelpAndCalendarKeys();
  std::vector<int> day_steps(framework::kDayStepKeys.begin(), framework::kDayStepKeys.end());
  AlertedWhileOpen step_keys(day_steps);
  AlertedWhileOpen ctrl_enter({key::CtrlEnter});
  for (;;) {
    framework::DayNumberToEntry(first_entry, label_dates_field::kFirst, first);
    framework::DayNumberToEntry(last_entry, label_dates_field::kLast, last);
    screen::ShowFieldsOnScreen();
    const framework::AcceptResult step = framework::AcceptStep(target, "LABELDATES", rect);
    if (step.outcome == framework::AcceptOutcome::kLeave) return false;
    if (step.outcome == framework::AcceptOutcome::kRestart) continue;
    const int key = step.key;
    if (key == key::Esc) return false;
    if (HandleHelpOrCalendarKey(key) || GlobalKeysTookEvent(key)) continue;
    const int field = step.field;
    if (field == 0) continue;
    screen::ReadFieldFromScreen(field);
    if (field == label_dates_field::kFirst || field == label_dates_field::kLast) {
      int32_t& day_number = field == label_dates_field::kFirst ? first : last;
      int32_t& entry = field == label_dates_field::kFirst ? first_entry : last_entry;
      if (!framework::EntryToDayNumber(day_number, entry, key) ||
          framework::DayStepOfKey(key) != 0) {
        target = 0;
        screen::SelectField(field);
        continue;
      }
      // The last date starts as the first, the usual range being one day or a few.
      if (field == label_dates_field::kFirst && last == 0) last = first;
      if (key != key::CtrlEnter) continue;
    } else if (field != label_dates_field::kCategory) {
      continue;
    }
    // Both dates, in order, before anything is printed.
    const int missing = first == 0                  ? label_dates_field::kFirst
                        : last == 0 || last < first ? label_dates_field::kLast
                                                    : 0;
    if (missing != 0) {
      kits::Chirp();
      target = 0;
      screen::SelectField(missing);
      continue;
    }
    return true;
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
  const CopiesAnswer asked = AskCopyCount();
  const LabelChoice choice = asked.choice;
  if (choice == LabelChoice::kCopies) {
    SendLabels(asked.copies, CurrentLabelFields());
    return;
  }
  const int copies_each = asked.copies > 0 ? asked.copies : 1;
  std::vector<LabelFields> labels;
  if (choice == LabelChoice::kWholeSet) {
    labels = LabelsOfSet(StoredChurchName());
  } else {
    int32_t first = 0, last = 0;
    std::string category;
    if (!AskLabelDates(first, last, category)) return;
    labels = LabelsOfDates(first, last, category, StoredChurchName());
  }
  // No tape in the range: nothing to print, said as a refused key says it.
  if (labels.empty()) {
    kits::Chirp();
    return;
  }
  SendLabelsOf(labels, copies_each);
}

}  // namespace sermora
