// The locator of a table on a date key (like the tape table): digits typed become a date, the
// "/" appears as it is typed, and the table jumps to the first entry of that day.
#include <gtest/gtest.h>

#include "framework/calendar.h"
#include "platform/dates/dates.h"
#include "platform/keys/keycodes.h"
#include "table_screen_fixture.h"

namespace browse_test {
namespace {

// Runs a table over eight dated entries and checks which one the locator's digits bring under the
// bar. Keys, waits and Expect checks are queued first; RunTable then plays them in order, so each
// check sees the screen as it is at its place in the queue. Esc comes last in each script to end
// the table.
class DateLocatorTest : public TableScreenTest {
 protected:
  DateLocatorTest() {
    dated = OpenNew(folder.File("DATED.DAT"), DatedDecl());
    cursor = std::make_unique<framework::RecordCursor>(*dated, 0);
    struct Tape {
      int month, day, year;
      const char* time;
    };
    // Key order differs from this order of adding: times compare as text, so "10:30am" comes
    // before "7:00pm" on the same day. Two days have their evening entry added first, which shows
    // that the table follows the key.
    const Tape tapes[] = {{1, 12, 1993, "10:30am"}, {12, 25, 2026, "7:00pm"},
                          {1, 1, 2027, "7:00pm"},   {1, 1, 2027, "10:30am"},
                          {1, 5, 2027, "10:30am"},  {1, 12, 2027, "7:00pm"},
                          {1, 12, 2027, "10:30am"}, {1, 20, 2027, "10:30am"}};
    for (const Tape& tape : tapes) {
      dated->ClearRecord();
      dated->FieldAt(0).SetLong(dates::DayNumber(tape.month, tape.day, tape.year));
      dated->FieldAt(1).SetString(tape.time);
      EXPECT_TRUE(dated->Add().ok());
    }
  }
  framework::BrowseTableSetup DateTableSetup() {
    framework::BrowseTableSetup setup = TableSetup();
    setup.locator_picture = "@D1";
    setup.has_scroll_bar = false;
    // FormatDate pads a one-digit month to keep eight characters, and Highlighted leaves out the
    // blank put in front here, hence " 1/12/27" but "12/25/26" in the checks.
    setup.row_text = [this] {
      std::string time = dated->FieldAt(1).GetString();
      return " " + dates::FormatDate(static_cast<int32_t>(dated->FieldAt(0).GetLong()), 1) + "  " +
             time;
    };
    return setup;
  }
  std::string Locator() const { return terminal.ShownText(kWindowRow + 1, kWindowColumn + 3, 8); }

  std::unique_ptr<store::RecordFile> dated;
};

TEST_F(DateLocatorTest, TypingZeroOneOneTwoFindsTheFirstTapeOfTwelveJanuary) {
  terminal.PushText("0112");
  // The pause comes before the check of the highlighted row, which moves only once the search has
  // run.
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Locator(), "01/12/  ");
    // 12 January 1993 is in the file too, but without a typed year the nearest one is searched
    // for.
    EXPECT_EQ(Highlighted(), " 1/12/27  10:30am");
  });
  terminal.PushKey(key::Esc);
  RunTable(DateTableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(DateLocatorTest, MonthAloneFindsTheFirstOfTheMonth) {
  terminal.PushText("01");
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Locator(), "01/     ");
    EXPECT_EQ(Highlighted(), " 1/01/27  10:30am");
  });
  terminal.PushKey(key::Backspace);  // the automatic "/" goes with it
  Expect([&] { EXPECT_EQ(Locator(), "01      "); });
  terminal.PushKey(key::Esc);
  RunTable(DateTableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(DateLocatorTest, AFullDateWithItsYear) {
  terminal.PushText("011293");
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Locator(), "01/12/93");
    EXPECT_EQ(Highlighted(), " 1/12/93  10:30am");
    // The 1993 entry is the first in key order, so the bar stands on the top row.
    EXPECT_EQ(BarRow(), 1);
  });
  terminal.PushKey(key::Esc);
  RunTable(DateTableSetup());
  EXPECT_TRUE(left_normally);
}

TEST_F(DateLocatorTest, ADateChosenInTheCalendarGoesToTheLocatorWithoutAnEnter) {
  int32_t calendar_date = dates::DayNumber(1, 4, 2027);
  // The hot word keeps a reference to calendar_date, which therefore has to live until RunTable
  // returns.
  program.hot_words = {{"F9_KEY", [&] { framework::ShowCalendar(calendar_date); }}};
  terminal.PushKey(key::F(9));
  terminal.PushKey(key::Right);  // 5 January 2027
  terminal.PushKey(key::Enter);
  Expect([&] {
    EXPECT_EQ(Locator(), "01/05/27");
    EXPECT_EQ(Highlighted(), " 1/05/27  10:30am");
  });
  // Typing after it starts a new search rather than adding to the chosen date.
  terminal.PushText("12");
  terminal.PushWait(400);
  Expect([&] {
    EXPECT_EQ(Locator(), "12/     ");
    // Month 12 alone searches from 1 December 2026; no entry has that day, so the next one in key
    // order is found.
    EXPECT_EQ(Highlighted(), "12/25/26  7:00pm");
  });
  terminal.PushKey(key::Esc);
  RunTable(DateTableSetup());
  EXPECT_TRUE(left_normally);
  EXPECT_EQ(form_calls, 0) << "the calendar's Enter opened no form";
}

}  // namespace
}  // namespace browse_test
