#include "framework/date_entry.h"

#include "framework/globals.h"
#include "platform/dates/dates.h"
#include "platform/dates/typed_dates.h"
#include "platform/input/keycodes.h"
#include "platform/screen/accept.h"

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
  if (entry == 0) return {0, 0, false};
  if (entry > 0 && entry < 10000) {
    int month = entry / 100;
    int day = entry % 100;
    int year = dates::NearestYear(month, day);
    int32_t completed = entry * 100 + year % 100;
    return {dates::DayNumber(month, day, year), completed, true};
  }
  return {DayNumberOfTypedDate(entry), entry, false};
}

void J2S(int32_t& entry, int field, int32_t day_number) {
  entry = dates::SixDigitForm(day_number);
  screen::DISPLAY(field);
}

void S2J(int32_t& day_number, int32_t& entry) {
  DateEntryOutcome outcome = DecideDateEntry(day_number, entry, LASTKEY);
  day_number = outcome.day_number;
  if (outcome.entry_changed) {
    entry = outcome.entry;
    screen::DISPLAY();
  }
}

}  // namespace framework
