// Where a date chosen in the calendar goes: typed into the date field that has the cursor, handed
// to the date locator of the table on screen, or nowhere (the calendar was only looked at).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/screen/open_form.h"

namespace framework {

enum class CalendarTarget { kDateField, kDateLocator, kNone };

// What a chosen date would do on this form (the one in front; nullptr: none).
CalendarTarget CalendarTargetOf(const screen::OpenForm* form);

// The day number the date field with the cursor stands for: the one it was shown with while its
// text is unchanged, else what its typed text reads as. 0 when the current field is no date
// field or holds no date.
int32_t DateFieldDayNumber(const screen::OpenForm& form);

// A table whose locator searches a date registers its form for as long as it runs; a date chosen
// in the calendar over it is handed to jump.
class DateLocatorScope {
 public:
  DateLocatorScope(const screen::OpenForm* form, std::function<void(int32_t day_number)> jump);
  ~DateLocatorScope();
  DateLocatorScope(const DateLocatorScope&) = delete;
  DateLocatorScope& operator=(const DateLocatorScope&) = delete;

 private:
  const screen::OpenForm* form_;
};

// Hands day_number to the date locator registered for form; false when it has none.
bool JumpDateLocator(const screen::OpenForm* form, int32_t day_number);

}  // namespace framework
