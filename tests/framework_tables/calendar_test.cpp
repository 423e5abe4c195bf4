// The calendar pop-up on the headless terminal: where it starts, its keys and words, the Jump
// dialog, the double click, the selection typed into a date field, and the keyboard states and
// help topic it restores.
#include "framework/calendar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "platform/clock/clock.h"
#include "platform/control/help_context.h"
#include "platform/dates/dates.h"
#include "platform/dos/bios_memory.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"
#include "platform/term/headless/headless_backend.h"
#include "tests/framework_tables/headless_screen_fixture.h"

namespace {

using framework::kCalendarColumn;
using framework::kCalendarRow;

// Screen places of the calendar's parts.
int ScreenRow(int window_row) { return kCalendarRow + window_row - 1; }
int ScreenColumn(int window_column) { return kCalendarColumn + window_column - 1; }

class CalendarTest : public browse_test::HeadlessScreenTest {
 protected:
  CalendarTest() {
    dos::ResetKeyboardFlags();
    control::SetHelpFile("SERMORA.HLP");
    control::SetHelpTopic("003");
    form_layout.row = 3;
    form_layout.column = 2;
    form_layout.height = 3;
    form_layout.width = 20;
    form_layout.fields = {screen::EntryField(2, 3, "@D1", screen::BindNumber(field_date)),
                          screen::EntryField(3, 3, "@S5", screen::BindText(after, 5))};
  }
  ~CalendarTest() override { dos::ResetKeyboardFlags(); }

  // Opens the calendar over the form, with the script pushed so far and a hang-up after it.
  // Whatever of the script the calendar did not use is dropped afterwards.
  void RunCalendar() {
    terminal.PushHangUp();
    try {
      framework::ShowCalendar(date);
      returned = true;
    } catch (const input::EndOfInput&) {
      returned = false;
    }
    while (!terminal.ScriptEmpty()) terminal.ReadEvent(1000);
  }
  // The keys the calendar left in the keyboard buffer.
  std::vector<int> StuffedKeys() {
    std::vector<int> keys;
    try {
      while (input::KeyWaiting()) keys.push_back(input::AskKey());
    } catch (const input::EndOfInput&) {
    }
    return keys;
  }
  std::string Title() const {
    std::string row = terminal.ShownText(ScreenRow(2), ScreenColumn(2), 35);
    size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : row.substr(first, row.find_last_not_of(' ') - first + 1);
  }
  // The screen place of a day of the month shown, by its week and weekday.
  static int DayRow(int week) { return ScreenRow(5 + 2 * week); }
  static int DayColumn(int weekday) { return ScreenColumn(3 + 5 * weekday) + 1; }
  // The day that is highlighted, 0 when none (read at its second digit: the mouse pointer may
  // stand on the first after a click).
  int HighlightedDay() const {
    int found = 0;
    for (int week = 0; week < 6; ++week) {
      for (int weekday = 0; weekday < 7; ++weekday) {
        if (terminal.Shown(DayRow(week), DayColumn(weekday) + 1).attr == 0x1F) {
          found = std::stoi(terminal.ShownText(DayRow(week), DayColumn(weekday), 2));
        }
      }
    }
    return found;
  }
  void Expect(std::function<void()> check) { terminal.PushCall(std::move(check)); }
  void Click(int row, int column) {
    terminal.PushClick(row, column);
    terminal.PushWait(600);  // not a double click with the next one
  }

  screen::FormLayout form_layout;
  int32_t field_date = 0;
  std::string after;
  int32_t date = 0;
  bool returned = false;
};

int32_t Day(int month, int day, int year) { return dates::DayNumber(month, day, year); }

TEST_F(CalendarTest, StartsAtTheDateInTheFieldWithTheCursor) {
  struct Case {
    int32_t field;     // the field's day number (shown as mm/dd/yy)
    int32_t fallback;  // the date parameter
    int32_t start;
    std::string title;
  };
  const Case cases[] = {
      {Day(1, 5, 1993), 0, Day(1, 5, 1993), "January 1993"},
      {Day(1, 5, 1993), Day(3, 3, 2003), Day(1, 5, 1993), "January 1993"},
      {0, Day(3, 3, 2003), Day(3, 3, 2003), "March 2003"},
      {0, 0, Day(12, 22, 2026), "December 2026"},  // a blank field starts today
      // The day the field was shown with, not what its two-digit year would read as.
      {Day(1, 1, 1920), 0, Day(1, 1, 1920), "January 1920"},
      {Day(7, 4, 1801), 0, Day(7, 4, 1801), "July 1801"},
  };
  for (const Case& c : cases) {
    field_date = c.field;
    date = c.fallback;
    screen::OpenForm form(form_layout);
    form.Display();
    std::string title;
    Expect([&] { title = Title(); });
    terminal.PushKey(key::Esc);
    RunCalendar();
    EXPECT_TRUE(returned);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(date, c.start);  // Esc: the date parameter holds the current date
    EXPECT_TRUE(StuffedKeys().empty());
  }
}

TEST_F(CalendarTest, KeysMoveTheCurrentDate) {
  struct Step {
    int key;
    int32_t expected;
  };
  const Step steps[] = {
      {key::Right, Day(12, 23, 2026)}, {key::Down, Day(12, 30, 2026)},
      {key::PgDn, Day(1, 30, 2027)},   {key::PgDn, Day(2, 28, 2027)},
      {key::PgUp, Day(1, 28, 2027)},   {key::End, Day(12, 28, 2027)},
      {key::Home, Day(1, 28, 2027)},   {key::Up, Day(1, 21, 2027)},
      {key::Left, Day(1, 20, 2027)},
  };
  std::vector<int> highlighted;
  for (const Step& step : steps) {
    terminal.PushKey(step.key);
    Expect([&] { highlighted.push_back(HighlightedDay()); });
  }
  terminal.PushKey(key::Esc);
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(date, Day(1, 20, 2027));
  std::vector<int> expected;
  for (const Step& step : steps) expected.push_back(dates::DateOf(step.expected).day);
  EXPECT_EQ(highlighted, expected);
}

TEST_F(CalendarTest, TheGridPutsEachDayUnderItsWeekday) {
  std::vector<std::string> first_week, headings;
  Expect([&] {
    for (int weekday = 0; weekday < 7; ++weekday) {
      first_week.push_back(terminal.ShownText(DayRow(0), DayColumn(weekday), 2));
      headings.push_back(terminal.ShownText(ScreenRow(3), DayColumn(weekday), 2));
    }
  });
  terminal.PushKey(key::Esc);
  RunCalendar();
  // December 2026 begins on a Tuesday.
  EXPECT_EQ(first_week, (std::vector<std::string>{"  ", "  ", " 1", " 2", " 3", " 4", " 5"}));
  EXPECT_EQ(headings, (std::vector<std::string>{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}));
}

TEST_F(CalendarTest, WordsMoveByMonthAndYear) {
  struct Word {
    int row, column;  // window place of a letter of the word
    std::string title;
  };
  const Word words[] = {{17, 5, "January 2027"},     // "Next month"
                        {17, 22, "January 2028"},    // "next Year"
                        {19, 6, "December 2027"},    // "Last month"
                        {19, 24, "December 2026"}};  // "last yeaR"
  std::vector<std::string> titles;
  for (const Word& word : words) {
    Click(ScreenRow(word.row), ScreenColumn(word.column));
    Expect([&] { titles.push_back(Title()); });
  }
  terminal.PushKey(key::Esc);
  RunCalendar();
  ASSERT_TRUE(returned);
  std::vector<std::string> expected;
  for (const Word& word : words) expected.push_back(word.title);
  EXPECT_EQ(titles, expected);
}

TEST_F(CalendarTest, TheCancelWordClosesWithoutSelecting) {
  terminal.PushKey(key::Right);
  Click(ScreenRow(21), ScreenColumn(21));  // "Cancel"
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(date, Day(12, 23, 2026));
  EXPECT_TRUE(StuffedKeys().empty());
}

TEST_F(CalendarTest, JumpAheadAndBack) {
  Click(ScreenRow(17), ScreenColumn(33));  // "+"
  terminal.PushText("10");
  terminal.PushKey(key::Enter);
  Click(ScreenRow(19), ScreenColumn(32));  // the cell left of "-"
  terminal.PushText("40");
  terminal.PushKey(key::CtrlEnter);  // as the word "Ok" gives it
  Click(ScreenRow(17), ScreenColumn(33));
  terminal.PushText("99");
  terminal.PushKey(key::Esc);  // cancelled: no move
  terminal.PushKey(key::Esc);
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(date, Day(12, 22, 2026) + 10 - 40);
}

TEST_F(CalendarTest, ClicksOnDaysAndEmptyCells) {
  screen::OpenForm form(form_layout);  // the cursor in a date field, which a selection types into
  form.Display();
  Click(DayRow(2), DayColumn(3));  // Wednesday of the third week: the 16th
  Expect([&] { EXPECT_EQ(HighlightedDay(), 16); });
  size_t beeps = 0;
  Click(DayRow(0), DayColumn(0));  // empty cell before the 1st
  Expect([&] { beeps = terminal.beeps().size(); });
  // A second click on the same day within half a second selects it.
  terminal.PushClick(DayRow(3), DayColumn(4));
  terminal.PushWait(200);
  terminal.PushClick(DayRow(3), DayColumn(4));
  terminal.PushWait(10);
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(beeps, 1u);
  EXPECT_EQ(date, Day(12, 24, 2026));
  std::vector<int> expected;
  for (char c : std::string("122426")) expected.push_back(c);
  expected.push_back(key::Enter);
  EXPECT_EQ(StuffedKeys(), expected);
}

TEST_F(CalendarTest, ADateSixDigitsCannotStandForIsRefusedNotTypedAndTheCalendarSaysWhy) {
  // In 2026 a typed "50" is 1950, so 2050 cannot be typed into the date field; moving back into
  // the window can.
  screen::OpenForm form(form_layout);
  form.Display();
  date = Day(6, 1, 2050);
  size_t beeps_after_enter = 0;
  std::string notice, notice_later;
  terminal.PushKey(key::Enter);
  Expect([&] {
    beeps_after_enter = terminal.beeps().size();
    notice = terminal.ShownText(ScreenRow(20), ScreenColumn(2), 35);
  });
  Click(ScreenRow(19), ScreenColumn(24));  // "last yeaR", four times: 2046
  Expect([&] { notice_later = terminal.ShownText(ScreenRow(20), ScreenColumn(2), 35); });
  Click(ScreenRow(19), ScreenColumn(24));
  Click(ScreenRow(19), ScreenColumn(24));
  Click(ScreenRow(19), ScreenColumn(24));
  terminal.PushKey(key::Enter);
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(beeps_after_enter, 1u);
  EXPECT_NE(notice.find("Only 1947 to 2046 can be typed"), std::string::npos) << notice;
  EXPECT_EQ(notice_later, std::string(35, ' ')) << "the word goes with the next key";
  EXPECT_EQ(date, Day(6, 1, 2046));
  std::vector<int> expected;
  for (char c : std::string("060146")) expected.push_back(c);
  expected.push_back(key::Enter);
  EXPECT_EQ(StuffedKeys(), expected);
}

TEST_F(CalendarTest, ASelectionTypesIntoADateFieldOnlyElsewhereEnterJustCloses) {
  for (bool text_field : {false, true}) {
    date = 0;
    std::unique_ptr<screen::OpenForm> form;
    if (text_field) {
      form = std::make_unique<screen::OpenForm>(form_layout);
      form->Display();
      form->Select(2);  // the cursor in the text field
    }
    terminal.PushKey(key::Right);
    terminal.PushKey(key::Enter);
    RunCalendar();
    ASSERT_TRUE(returned);
    EXPECT_EQ(date, Day(12, 23, 2026));
    EXPECT_TRUE(StuffedKeys().empty()) << (text_field ? "a text field" : "no form");
  }
}

TEST_F(CalendarTest, TheMinusWordStartsTheBackJumpAsTheCellBesideItDoes) {
  Click(ScreenRow(19), ScreenColumn(33));  // "-"
  terminal.PushText("5");
  terminal.PushKey(key::Enter);
  terminal.PushKey(key::Esc);
  RunCalendar();
  ASSERT_TRUE(returned);
  EXPECT_EQ(date, Day(12, 17, 2026));
}

TEST_F(CalendarTest, TheHotLettersOfTheWordsWithAlt) {
  const std::pair<int, std::string> steps[] = {{key::Alt('N'), "January 2027"},
                                               {key::Alt('Y'), "January 2028"},
                                               {key::Alt('L'), "December 2027"},
                                               {key::Alt('R'), "December 2026"}};
  std::vector<std::string> titles;
  for (const auto& step : steps) {
    terminal.PushKey(step.first);
    Expect([&] { titles.push_back(Title()); });
  }
  terminal.PushKey(key::Alt('C'));  // "Cancel"
  RunCalendar();
  ASSERT_TRUE(returned);
  std::vector<std::string> expected;
  for (const auto& step : steps) expected.push_back(step.second);
  EXPECT_EQ(titles, expected);
  EXPECT_TRUE(StuffedKeys().empty());
}

TEST_F(CalendarTest, SelectionIsTypedIntoTheDateField) {
  for (bool typed_first : {false, true}) {
    field_date = 0;
    screen::OpenForm form(form_layout);
    form.Display();
    screen::AddEndingKey(key::F(9));
    // A date typed but not yet completed: the calendar starts there and its selection replaces
    // the typed text rather than adding to it.
    if (typed_first) terminal.PushText("010593");
    terminal.PushKey(key::F(9));
    terminal.PushKey(key::Right);
    terminal.PushKey(key::Right);
    terminal.PushKey(key::Enter);
    terminal.PushHangUp();
    int calendars = 0;
    try {
      for (;;) {
        form.Accept();
        if (input::CurrentKeyCode() == key::F(9)) {
          ++calendars;
          framework::ShowCalendar(date);
          continue;
        }
        if (form.Field() == 1) break;
      }
    } catch (const input::EndOfInput&) {
    }
    while (!terminal.ScriptEmpty()) terminal.ReadEvent(1000);
    screen::ClearEndingKeys();
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(field_date, typed_first ? Day(1, 7, 1993) : Day(12, 24, 2026)) << typed_first;
    EXPECT_EQ(form.CurrentField(), 2);
  }
}

TEST_F(CalendarTest, NumLockIsOffWhileOpenAndRestoredCapsLockKept) {
  struct Case {
    uint8_t before;
    bool toggle_caps_inside;
    uint8_t after;
  };
  const Case cases[] = {
      {dos::kNumLock | dos::kCapsLock, false, dos::kNumLock | dos::kCapsLock},
      {dos::kNumLock, true, dos::kNumLock | dos::kCapsLock},
      {0, false, 0},
      {dos::kCapsLock, true, 0},
  };
  for (const Case& c : cases) {
    dos::ResetKeyboardFlags();
    dos::SetKeyboardFlags(c.before);
    uint8_t inside = 0xFF;
    std::string topic_inside;
    Expect([&] {
      inside = dos::KeyboardFlags();
      topic_inside = control::HelpTopic();
      if (c.toggle_caps_inside) {
        dos::SetKeyboardFlags(inside ^ dos::kCapsLock);
      }
    });
    terminal.PushKey(key::Esc);
    RunCalendar();
    ASSERT_TRUE(returned);
    EXPECT_EQ(inside & dos::kNumLock, 0);
    EXPECT_EQ(topic_inside, "MTCAL");
    EXPECT_EQ(dos::KeyboardFlags() & (dos::kNumLock | dos::kCapsLock), c.after);
    EXPECT_EQ(control::HelpTopic(), "003");
    EXPECT_EQ(control::HelpFileName(), "SERMORA.HLP");
  }
}

}  // namespace
