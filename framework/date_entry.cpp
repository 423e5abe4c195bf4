#include "framework/date_entry.h"

#include <cstdio>

#include "framework/center_text.h"
#include "framework/globals.h"
#include "platform/dates/dates.h"
#include "platform/dates/typed_dates.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/picture.h"

namespace framework {
namespace {

bool IsValidDate(int32_t day_number) {
  return day_number >= dates::kFirstValidDay && day_number <= dates::kLastValidDay;
}

// One day forward or back; a field without a date stays without one and a move past the last or
// before the first valid date is refused, so no stored date ever turns into a value that shows as
// blanks.
int32_t StepDay(int32_t day_number, int step) {
  if (!IsValidDate(day_number)) return day_number;
  int32_t moved = day_number + step;
  return IsValidDate(moved) ? moved : day_number;
}

}  // namespace

int32_t DayNumberOfTypedDate(int32_t entry) {
  if (entry <= 0) return 0;
  if (entry < 10000) {
    int month = entry / 100;
    int day = entry % 100;
    return dates::DayNumber(month, day, dates::NearestYear(month, day));
  }
  int month = entry / 10000;
  int day = (entry / 100) % 100;
  return dates::DayNumber(month, day, dates::FullYearFromTwoDigits(entry % 100));
}

int DayStepOfKey(int key) {
  if (key == key::KeypadPlus || key == '+') return +1;
  if (key == key::KeypadMinus || key == '-') return -1;
  return 0;
}

DateEntryOutcome DecideDateEntry(int32_t day_number, int32_t entry, int ending_key) {
  if (int step = DayStepOfKey(ending_key); step != 0) {
    return {StepDay(day_number, step), entry, false};
  }
  // Six digits as they were shown: the year they were shown with stands, even where two digits
  // alone would read as another century (1920, 1801).
  if (entry != 0 && IsValidDate(day_number) && entry == dates::SixDigitForm(day_number)) {
    return {day_number, entry, false};
  }
  if (entry == 0) return {0, 0, false};
  if (entry > 0 && entry < 10000) {
    int month = entry / 100;
    int day = entry % 100;
    int year = dates::NearestYear(month, day);
    const int32_t number = dates::DayNumber(month, day, year);
    if (number == 0) return {day_number, dates::SixDigitForm(day_number), false, true};
    return {number, entry * 100 + year % 100, true};
  }
  const int32_t typed = DayNumberOfTypedDate(entry);
  if (typed == 0) return {day_number, dates::SixDigitForm(day_number), false, true};
  return {typed, entry, false};
}

bool StepDateByKeypad(int32_t& day_number, int key) {
  if (DayStepOfKey(key) == 0) return false;
  day_number = DecideDateEntry(day_number, 0, key).day_number;
  return true;
}

void DayNumberToEntry(int32_t& entry, int field, int32_t day_number) {
  entry = dates::SixDigitForm(day_number);
  screen::ShowFieldOnScreen(field);
}

bool EntryToDayNumber(int32_t& day_number, int32_t& entry, int ending_key) {
  DateEntryOutcome outcome = DecideDateEntry(day_number, entry, ending_key);
  if (outcome.refused) {
    kits::Chirp();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(entry % 1000000));
    static const screen::Picture kSixDigitDate = *screen::ParsePicture("@D1");
    MESSAGE_LINE = CenteredText(screen::RefusalReason(kSixDigitDate, digits), kMessageLineWidth);
    entry = outcome.entry;
    screen::ShowFieldsOnScreen();
    return false;
  }
  day_number = outcome.day_number;
  if (outcome.entry_changed) {
    entry = outcome.entry;
    screen::ShowFieldsOnScreen();
  }
  return true;
}

}  // namespace framework
