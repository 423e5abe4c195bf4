/*
 * Shows a month in a window over the current form, lets the user move about by key or mouse, and
 * passes a chosen day to whatever lies beneath. ShowCalendar notes the form below and what it can
 * take before opening the window, then loops: draw, wait for input, and let Calendar turn that
 * input into a new current day and an Outcome. Drawing and click lookup share the same cell
 * arithmetic, so a layout change reaches both. CalendarSession holds the borrowed help and
 * keyboard state and has ended, with the window closed, by the time the date is handed on.
 */
#include "framework/calendar.h"

#include <string>
#include <vector>

#include "framework/calendar_jump.h"
#include "framework/calendar_month.h"
#include "framework/calendar_target.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "platform/control/help_context.h"
#include "platform/control/help_request.h"
#include "platform/dates/dates.h"
#include "platform/dates/time_of_day.h"
#include "platform/dos/bios_memory.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/open_form.h"
#include "platform/screen/window.h"

namespace framework {
namespace {

using screen::colour::Attr;
namespace colour = screen::colour;

constexpr uint8_t kWindowAttr = Attr(colour::White, colour::Cyan);
constexpr uint8_t kHeadingAttr = Attr(colour::Black, colour::Cyan);
constexpr uint8_t kGridAttr = Attr(colour::Yellow, colour::Cyan);
constexpr uint8_t kJumpWordAttr = Attr(colour::Red, colour::LightGrey);
constexpr uint8_t kCurrentDayAttr = Attr(colour::White, colour::Blue);
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kJumpBackCell = 0xFF;  // shown as a blank; the click spot of the back jump

// Window coordinates of the parts (the last column and row are the shadow's).
constexpr int kFrameHeight = kCalendarHeight - 1, kFrameWidth = kCalendarWidth - 1;
constexpr int kTitleRow = 2, kHeadingRow = 3, kGridTop = 4;
// Cells are four columns wide and start five apart, which leaves one column between neighbours for
// the dividing line: the first cell covers columns 3 to 6, the line stands in 7 and the next cell
// starts at 8.
constexpr int kFirstCellColumn = 3, kCellWidth = 4, kCellStep = 5;
// These places are used twice, to draw the words and jump signs and to recognise clicks on the
// signs in HandleWord.
constexpr int kNextRow = 17, kLastRow = 19, kWordColumn = 4;
constexpr int kJumpColumn = 33, kJumpBackColumn = 32;
constexpr int kButtonsRow = 21, kButtonsColumn = 7;
constexpr int kNoticeRow = 20;
constexpr int32_t kDoubleClickHundredths = 50;

// Day rows alternate with grid lines: weeks 0 to 5 fall on rows 5, 7, 9, 11, 13 and 15, between
// lines on rows 4 to 16.
int WeekRow(int week) { return kGridTop + 1 + 2 * week; }
int CellColumn(int weekday) { return kFirstCellColumn + kCellStep * weekday; }

// The digits of what the field with the cursor shows, read as one number (0 without a form).
int64_t FieldDigits() {
  screen::OpenForm* form = screen::OpenForm::Top();
  if (form == nullptr) return 0;
  int64_t value = 0;
  int digits = 0;
  for (char c : form->ScreenText(form->CurrentField())) {
    // Separators are skipped, so 12/31/99 reads as 123199. Digits after the twelfth are dropped,
    // which keeps the value well within 64 bits however long the field is.
    if (c < '0' || c > '9' || digits == 12) continue;
    value = value * 10 + (c - '0');
    ++digits;
  }
  return value;
}

void DrawGridLines(screen::Window& window) {
  for (int line = 0; line <= 6; ++line) {
    int row = kGridTop + 2 * line;
    window.Repeat(row, 2, 0xC4, kFrameWidth - 2, kGridAttr);
    // The top and bottom lines take junctions of their own because the dividers meet them from one
    // side; the five lines between are crossed.
    uint8_t junction = line == 0 ? 0xC2 : line == 6 ? 0xC1 : 0xC5;
    for (int weekday = 1; weekday < 7; ++weekday) {
      window.Put(row, CellColumn(weekday) - 1, {junction, kGridAttr});
    }
  }
  for (int week = 0; week < 6; ++week) {
    for (int weekday = 1; weekday < 7; ++weekday) {
      window.Put(WeekRow(week), CellColumn(weekday) - 1, {0xB3, kGridAttr});
    }
  }
}

// Repaints the whole window from the current day, so a move needs no erasing of the old month. The
// clearing has to come first, since the frame, grid and text are laid over it.
void DrawCalendar(screen::Window& window, int32_t current, const std::string& notice) {
  window.Clear(kWindowAttr);
  window.Repeat(1, 1, kFullBlock, kFrameWidth, kWindowAttr);
  window.Repeat(kFrameHeight, 1, kFullBlock, kFrameWidth, kWindowAttr);
  window.Repeat(1, 1, kFullBlock, kFrameHeight, kWindowAttr, true);
  window.Repeat(1, kFrameWidth, kFullBlock, kFrameHeight, kWindowAttr, true);
  dates::Date date = dates::DateOf(current);
  std::string title = MonthName(date.month) + " " + std::to_string(date.year);
  window.Write(kTitleRow, 2 + (kFrameWidth - 2 - static_cast<int>(title.size())) / 2, title,
               kWindowAttr);
  static const char* const kHeadings[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (int weekday = 0; weekday < 7; ++weekday) {
    window.Write(kHeadingRow, CellColumn(weekday) + 1, kHeadings[weekday], kHeadingAttr);
  }
  DrawGridLines(window);
  MonthGrid grid = GridOfMonth(current);
  for (int week = 0; week < 6; ++week) {
    for (int weekday = 0; weekday < 7; ++weekday) {
      int day = grid[static_cast<size_t>(week)][static_cast<size_t>(weekday)];
      // Zero marks a cell outside the month; it keeps the blank background from the clearing.
      if (day == 0) continue;
      char cell[8];
      // The text is padded to the full cell width of four, so the current day's colour fills the
      // cell: day 5 becomes two blanks, the 5 and a blank.
      std::snprintf(cell, sizeof cell, " %2d ", day);
      window.Write(WeekRow(week), CellColumn(weekday), cell,
                   day == date.day ? kCurrentDayAttr : kWindowAttr);
    }
  }
  window.Write(kNextRow, kWordColumn, "Next month     next Year", kWindowAttr);
  window.Write(kNextRow, kJumpColumn, "+", kJumpWordAttr);
  window.Write(kLastRow, kWordColumn, "Last month     last yeaR", kWindowAttr);
  window.Put(kLastRow, kJumpBackColumn, {kJumpBackCell, kWindowAttr});
  window.Write(kLastRow, kJumpColumn, "-", kJumpWordAttr);
  window.Write(kButtonsRow, kButtonsColumn, "Help         Cancel", kWindowAttr);
  if (!notice.empty()) {
    window.Write(kNoticeRow, 2 + (kFrameWidth - 2 - static_cast<int>(notice.size())) / 2, notice,
                 kWindowAttr);
  }
}

// Why a date cannot be typed into the field: six digits reach only the years of the two-digit
// window around this year.
std::string UntypableNotice() {
  const int this_year = dates::DateOf(dates::Today()).year;
  // The range begins at the full year that the two digits of the year 21 years ahead stand for,
  // and runs 100 years. In 2030 those digits are 51.
  const int first = dates::FullYearFromTwoDigits((this_year + 21) % 100);
  return "Only " + std::to_string(first) + " to " + std::to_string(first + 99) + " can be typed";
}

// The day of the month under a screen cell of the grid, 0 for an empty cell, -1 off the grid.
int DayAt(int32_t current, int screen_row, int screen_column) {
  // Screen positions become 1-based window positions here, the reverse of the sum in ClickedAt. A
  // click on a grid line or between two cells matches no cell and ends as -1.
  int row = screen_row - kCalendarRow + 1;
  int column = screen_column - kCalendarColumn + 1;
  for (int week = 0; week < 6; ++week) {
    if (row != WeekRow(week)) continue;
    for (int weekday = 0; weekday < 7; ++weekday) {
      int first = CellColumn(weekday);
      if (column >= first && column < first + kCellWidth) {
        return GridOfMonth(current)[static_cast<size_t>(week)][static_cast<size_t>(weekday)];
      }
    }
  }
  return -1;
}

bool ClickedAt(int row, int column) {
  const kits::ClickPlace& click = kits::LastClick();
  return click.row == kCalendarRow + row - 1 && click.column == kCalendarColumn + column - 1;
}

// Keeps the help file and topic, NumLock and the starting date for the time the calendar is
// open; puts the first three back however it is left.
class CalendarSession {
 public:
  // The members are filled before the body runs, so they hold the caller's settings and not the
  // calendar's. NumLock goes off so that the keypad gives cursor keys instead of digits.
  CalendarSession()
      : help_file_(control::HelpFileName()),
        help_topic_(control::HelpTopic()),
        num_lock_(dos::KeyboardFlags() & dos::kNumLock) {
    control::SetHelpTopic("MTCAL");
    SetNumLock(false);
  }
  ~CalendarSession() {
    control::SetHelpFile(help_file_);
    control::SetHelpTopic(help_topic_);
    SetNumLock(num_lock_ != 0);
  }
  // A copy would put the saved settings back a second time, at the end of its own life.
  CalendarSession(const CalendarSession&) = delete;
  CalendarSession& operator=(const CalendarSession&) = delete;

 private:
  static void SetNumLock(bool on) {
    // The flags are read afresh for each change, so the other keyboard states keep their present
    // values when NumLock is put back.
    uint8_t flags = dos::KeyboardFlags();
    dos::SetKeyboardFlags(on ? (flags | dos::kNumLock) : (flags & ~dos::kNumLock));
  }

  std::string help_file_;
  std::string help_topic_;
  uint8_t num_lock_;
};

// Stay keeps the loop in ShowCalendar going. Select and Close both end it and both leave the
// current day in the caller's date; Select alone passes the day on to the form.
enum class Outcome { Stay, Select, Close };

class Calendar {
 public:
  explicit Calendar(int32_t start) : current_(start) {}
  int32_t current() const { return current_; }
  Outcome Handle(int key);

 private:
  Outcome HandleWord();
  Outcome ClickDay(int day);

  int32_t current_;
  // -1 means no first click is waiting for its second.
  int32_t last_day_click_time_ = -1;
  int32_t last_day_clicked_ = 0;
};

// Moves change the current day and stay; the caller redraws afterwards. A year's move is made as
// twelve months, so it follows the same rules as a month's move.
Outcome Calendar::Handle(int key) {
  switch (key) {
    case key::Left:
      current_ = MoveDays(current_, -1);
      return Outcome::Stay;
    case key::Right:
      current_ = MoveDays(current_, +1);
      return Outcome::Stay;
    case key::Up:
      current_ = MoveDays(current_, -7);
      return Outcome::Stay;
    case key::Down:
      current_ = MoveDays(current_, +7);
      return Outcome::Stay;
    case key::PgUp:
      current_ = MoveMonths(current_, -1);
      return Outcome::Stay;
    case key::PgDn:
      current_ = MoveMonths(current_, +1);
      return Outcome::Stay;
    case key::Home:
      current_ = ToMonthOfYear(current_, 1);
      return Outcome::Stay;
    case key::End:
      current_ = ToMonthOfYear(current_, 12);
      return Outcome::Stay;
    case key::Enter:
      return Outcome::Select;
    case key::Esc:
    case key::PseudoExit:
      return Outcome::Close;
    case key::PseudoHotWord:
    case kits::kMouseEventKey:
      return HandleWord();
    // The hot letters of the words: "Next month", "next Year", "Last month", "last yeaR",
    // "Help", "Cancel".
    case key::Alt('N'):
      current_ = MoveMonths(current_, +1);
      return Outcome::Stay;
    case key::Alt('L'):
      current_ = MoveMonths(current_, -1);
      return Outcome::Stay;
    case key::Alt('Y'):
      current_ = MoveMonths(current_, +12);
      return Outcome::Stay;
    case key::Alt('R'):
      current_ = MoveMonths(current_, -12);
      return Outcome::Stay;
    case key::Alt('C'):
      return Outcome::Close;
    default:
      if (key == key::F(1) || key == key::Alt('H')) {
        control::ShowHelp();
      } else {
        kits::Chirp();
      }
      return Outcome::Stay;
  }
}

Outcome Calendar::HandleWord() {
  const kits::ClickPlace& click = kits::LastClick();
  int day = DayAt(current_, click.row, click.column);
  // The grid is tried before the words. Zero counts as a hit too, so a click on an empty cell
  // reaches ClickDay and chirps there instead of being looked up as a word.
  if (day >= 0) return ClickDay(day);
  std::string_view word = Trimmed(HOTWORD);
  // The words are compared in capitals, unlike the mixed case drawn in the window. Rewording one
  // in DrawCalendar needs the same change here.
  if (word == "NEXT MONTH") {
    current_ = MoveMonths(current_, +1);
  } else if (word == "LAST MONTH") {
    current_ = MoveMonths(current_, -1);
  } else if (word == "NEXT YEAR") {
    current_ = MoveMonths(current_, +12);
  } else if (word == "LAST YEAR") {
    current_ = MoveMonths(current_, -12);
  } else if (word == "+" || ClickedAt(kNextRow, kJumpColumn)) {
    current_ = MoveDays(current_, CalendarJump(true));
  } else if (word == "\xFF" || word == "-" || ClickedAt(kLastRow, kJumpBackColumn) ||
             ClickedAt(kLastRow, kJumpColumn)) {
    // The jump's result is added as it comes, here as in the forward case, so a backward jump has
    // to arrive as a negative number of days.
    current_ = MoveDays(current_, CalendarJump(false));
  } else {
    kits::Chirp();
  }
  return Outcome::Stay;
}

Outcome Calendar::ClickDay(int day) {
  if (day == 0) {
    kits::Chirp();
    return Outcome::Stay;
  }
  dates::Date date = dates::DateOf(current_);
  int32_t clicked = dates::DayNumber(date.month, day, date.year);
  int32_t now = dates::TimeOfDay();
  // Full day numbers are compared, so the same cell in another month is no second click. Two
  // clicks on one day at 1000 and 1040 are 40 hundredths apart and select it; at 1000 and 1060 the
  // later one counts as a new first click.
  bool second_click = clicked == last_day_clicked_ && last_day_click_time_ >= 0 &&
                      dates::ElapsedHundredths(last_day_click_time_, now) <= kDoubleClickHundredths;
  current_ = clicked;
  last_day_clicked_ = clicked;
  // A completed double click clears the time, so a quick third click starts a new pair instead of
  // selecting again.
  last_day_click_time_ = second_click ? -1 : now;
  return second_click ? Outcome::Select : Outcome::Stay;
}

}  // namespace

void ShowCalendar(int32_t& date) {
  // Taken before the calendar's window opens, and used again after it closes as the form that
  // receives the date.
  screen::OpenForm* const under = screen::OpenForm::Top();
  const CalendarTarget target = CalendarTargetOf(under);
  // A date field starts the calendar at the day it stands for, in whatever century.
  // Only a date field's digits are a date: elsewhere the calendar starts where it was last left.
  const bool date_field = target == CalendarTarget::kDateField;
  // The form is touched only when the target is a date field. Zero means the field gave no day,
  // and then its digits and the caller's earlier date decide the start.
  const int32_t field_day = date_field ? DateFieldDayNumber(*under) : 0;
  Calendar calendar(field_day != 0 ? field_day
                                   : CalendarStart(date_field ? FieldDigits() : 0, date));
  Outcome outcome = Outcome::Stay;
  {
    // Declared before the window, so on leaving the block the window closes first and the help
    // settings and NumLock return after it.
    CalendarSession session;
    const screen::Rect place{kCalendarRow, kCalendarColumn, kCalendarHeight, kCalendarWidth};
    // The shadow's column and row keep what lies beneath; the kit darkens them.
    screen::Window window(
        place, {{1, kCalendarWidth, kCalendarHeight, 1}, {kCalendarHeight, 1, 1, kCalendarWidth}});
    std::string notice;
    while (outcome == Outcome::Stay) {
      DrawCalendar(window, calendar.current(), notice);
      // A notice is drawn once and then dropped, so it stays in view until the next key or click.
      notice.clear();
      kits::DrawShadow(place.row, place.column, place.height, place.width,
                       kits::kShadowRight | kits::kShadowBottom);
      kits::RegisterHotSpots({}, place.row, place.column);
      // Clears the event of the previous turn before waiting, so that it is not taken for a new
      // one.
      kits::ClearMouseEvent();
      WaitForKeyWithPointer();
      // HandleWord reads the word from HOTWORD, so it has to be copied before the key is handled.
      SetText(HOTWORD, kits::Exchange().report.hot_word, kHotWordWidth);
      outcome = calendar.Handle(input::CurrentKeyCode());
      // Only six digits reach a date field; a date they would not stand for is refused, not
      // typed, and the calendar says why.
      if (outcome == Outcome::Select && target == CalendarTarget::kDateField &&
          !SelectionReadsBack(calendar.current())) {
        kits::Chirp();
        notice = UntypableNotice();
        outcome = Outcome::Stay;
      }
    }
  }
  // Stored even when the calendar was closed without a choice, so a later opening can start from
  // the day last shown.
  date = calendar.current();
  if (outcome != Outcome::Select) return;
  switch (target) {
    case CalendarTarget::kDateField:
      // The keys are queued for the field beneath, which reads them after this returns; the Enter
      // after the digits completes the entry.
      for (char c : SelectionKeys(date)) input::StuffKey(c);
      input::StuffKey(key::Enter);
      break;
    case CalendarTarget::kDateLocator:
      // In a browse table this ends in JumpToDate, which shows the date in the locator and finds
      // the first record on or after it, or the last record if there is none.
      JumpDateLocator(under, date);
      break;
    case CalendarTarget::kNone:
      break;  // looked at only: Enter just closes it
  }
}

}  // namespace framework
