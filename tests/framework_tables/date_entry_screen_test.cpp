// DayNumberToEntry and EntryToDayNumber on a date entry field of a form (the six-digit pattern of
// the date range dialog).
#include <gtest/gtest.h>

#include "framework/date_entry.h"
#include "framework/globals.h"
#include "platform/clock/clock.h"
#include "platform/dates/dates.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"
#include "platform/term/headless/headless_backend.h"
#include "tests/framework_tables/headless_screen_fixture.h"

namespace {

// Runs the date entry conversions against a real form field on the headless terminal, so that both
// the stored numbers and the characters on the screen are checked. The field is bound to the
// six-digit number, while the day number is kept beside it and changes only through the
// conversions. A test opens the form first, since typing and reading the screen both work on the
// current form.
class DateEntryScreen : public browse_test::HeadlessScreenTest {
 protected:
  DateEntryScreen() {
    layout.row = 5;
    layout.column = 10;
    layout.height = 3;
    layout.width = 20;
    layout.fields = {screen::EntryField(2, 3, "@P##/##/##P", screen::BindNumber(entry))};
  }
  // Types keys into the field until it completes, then runs EntryToDayNumber as a form does.
  void TypeAndConvert(std::string_view text, int ending_key) {
    terminal.PushText(text);
    terminal.PushKey(ending_key);
    // The keypad keys must be registered before the accept, so that they end the field and arrive
    // as its key code.
    screen::AddEndingKey(key::KeypadPlus);
    screen::AddEndingKey(key::KeypadMinus);
    screen::AcceptInput();
    framework::EntryToDayNumber(day_number, entry, input::CurrentKeyCode());
  }
  // The form starts at row 5, column 10 and the field at 2, 3 within it: 5 + 2 - 1 = 6 and 10 + 3
  // - 1 = 12.
  std::string Shown() { return screen::Current().Text(6, 12, 8); }

  screen::FormLayout layout;
  int32_t entry = 0;
  int32_t day_number = 0;
};

TEST_F(DateEntryScreen, TheEntryShowsTheDayAndAnEmptyFieldForNoDate) {
  screen::OpenForm form(layout);
  framework::DayNumberToEntry(entry, 1, dates::DayNumber(1, 5, 1993));
  // 1 * 10000 + 5 * 100 + 93; the month's leading zero is lost in the number.
  EXPECT_EQ(entry, 10593);
  EXPECT_EQ(Shown(), " 1/05/93");  // digits fill from the right
  framework::DayNumberToEntry(entry, 1, 0);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(Shown(), "  /  /  ");
}

TEST_F(DateEntryScreen, MonthAndDayGetTheNearestYearOnTheScreenToo) {
  screen::OpenForm form(layout);
  form.Display();
  // With today at 12/22/2026, this year's December 25 is 3 days ahead and last year's 362 days
  // back.
  TypeAndConvert("1225", key::Enter);
  EXPECT_EQ(day_number, dates::DayNumber(12, 25, 2026));
  EXPECT_EQ(entry, 122526);
  EXPECT_EQ(Shown(), "12/25/26");
}

TEST_F(DateEntryScreen, TypedTwoDigitYearsFollowTheWindow) {
  screen::OpenForm form(layout);
  form.Display();
  TypeAndConvert("122226", key::Enter);
  EXPECT_EQ(day_number, dates::DayNumber(12, 22, 2026));
  // The window around 2026 runs from 1947 to 2046, so 47 falls in the past century.
  TypeAndConvert("010547", key::Enter);
  EXPECT_EQ(day_number, dates::DayNumber(1, 5, 1947));
}

TEST_F(DateEntryScreen, KeypadPlusMovesTheStoredDateWithoutReadingTheText) {
  screen::OpenForm form(layout);
  day_number = dates::DayNumber(12, 31, 2026);
  framework::DayNumberToEntry(entry, 1, day_number);
  TypeAndConvert("", key::KeypadPlus);
  EXPECT_EQ(day_number, dates::DayNumber(1, 1, 2027));
  // Two steps back from 1/1/2027 cross the year end again, each starting from the day the last one
  // stored.
  TypeAndConvert("", key::KeypadMinus);
  TypeAndConvert("", key::KeypadMinus);
  EXPECT_EQ(day_number, dates::DayNumber(12, 30, 2026));
}

}  // namespace
