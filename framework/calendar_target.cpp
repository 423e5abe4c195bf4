/*
 * Finds out what a chosen date is for and delivers it to a table's locator. The shared map ties a
 * form's address to its jump function; DateLocatorScope fills and clears the entry, while
 * CalendarTargetOf and JumpDateLocator look it up. DateFieldDayNumber serves the other case,
 * reading the current date field.
 */
#include "framework/calendar_target.h"

#include <map>
#include <string>

#include "platform/screen/picture.h"

namespace framework {
namespace {

std::map<const screen::OpenForm*, std::function<void(int32_t)>>& DateLocators() {
  static std::map<const screen::OpenForm*, std::function<void(int32_t)>> locators;
  return locators;
}

bool IsDateEntryField(const screen::OpenForm& form, int field) {
  const screen::Picture* picture = form.FieldPicture(field);
  return form.Kind(field) == screen::FieldKind::Entry && picture != nullptr &&
         picture->kind == screen::Picture::Kind::Date;
}

}  // namespace

CalendarTarget CalendarTargetOf(const screen::OpenForm* form) {
  if (form == nullptr) return CalendarTarget::kNone;
  // Asked before the field, so a form with a registered locator counts as one even when its cursor
  // is in a date field.
  if (DateLocators().count(form) != 0) return CalendarTarget::kDateLocator;
  if (IsDateEntryField(*form, form->CurrentField())) return CalendarTarget::kDateField;
  return CalendarTarget::kNone;
}

int32_t DateFieldDayNumber(const screen::OpenForm& form) {
  const int field = form.CurrentField();
  if (!IsDateEntryField(form, field)) return 0;
  const screen::Picture& picture = *form.FieldPicture(field);
  const int64_t stored = screen::ReadNumber(form.Layout(field)->value);
  const std::string text = form.ScreenText(field);
  // Unchanged text yields the stored number itself, since parsing could lose something: a picture
  // with a two-digit year does not show the century.
  std::optional<int64_t> typed = text == screen::FormatNumber(picture, stored)
                                     ? std::optional<int64_t>(stored)
                                     : screen::ParseNumber(picture, text);
  return typed ? static_cast<int32_t>(*typed) : 0;
}

DateLocatorScope::DateLocatorScope(const screen::OpenForm* form, std::function<void(int32_t)> jump)
    : form_(form) {
  // A form has one entry, so only one scope per form may be alive at a time.
  DateLocators()[form_] = std::move(jump);
}

DateLocatorScope::~DateLocatorScope() { DateLocators().erase(form_); }

bool JumpDateLocator(const screen::OpenForm* form, int32_t day_number) {
  auto found = DateLocators().find(form);
  // An entry with an empty function counts as no locator, since calling it would throw.
  if (found == DateLocators().end() || !found->second) return false;
  found->second(day_number);
  return true;
}

}  // namespace framework
