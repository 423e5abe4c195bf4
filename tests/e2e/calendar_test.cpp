// The calendar pop-up: opened by F9 in the tape form's date field or by a click on "F9", moved
// by keys and by its words, and a chosen date typed into the field that had the cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kDateRow = 8, kDateColumn = 68;  // the tape form's date field on the screen

std::string MonthName(int month) {
  static const char* const kNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  return kNames[month - 1];
}

class E2eCalendar : public EndToEnd {
 protected:
  // Sermora with one tape, its tape form open on a new tape and the cursor in the date field,
  // where 040593 has been typed; then F9, or a click on the word "F9" at the bottom.
  void OpenOnApril1993(bool by_click = false) {
    CreateSermoraFiles();
    SeedCategories({"Youth"});
    SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "Youth", "", ""}});
    session_ = StartSermora();
    ASSERT_TRUE(session_->WaitFor("Watch Night")) << session_->Describe();
    session_->Key("IC");
    ASSERT_TRUE(session_->WaitFor("Label will be Added")) << session_->Describe();
    session_->Type("Easter Sunrise");
    session_->Keys({"Enter", "Enter"});
    ASSERT_TRUE(session_->WaitFor("Enter the service date")) << session_->Describe();
    session_->Type("040593");
    if (by_click) {
      session_->Click(24, 3);
    } else {
      session_->Key("F9");
    }
    ASSERT_TRUE(session_->WaitFor("April 1993")) << session_->Describe();
  }

  // Completes the tape (category Youth) and returns its stored date.
  std::string SaveAndReadDate() {
    session_->MoveMouse(25, 80);
    if (!session_->WaitFor("Enter the tape number in a set")) {
      ADD_FAILURE() << "the date field was not completed. " << session_->Describe();
      return "";
    }
    session_->Keys({"Enter", "Enter"});
    session_->Type("Youth");
    session_->Key(kCtrlEnter);
    if (!session_->WaitForGone("Label will be Added")) {
      ADD_FAILURE() << session_->Describe();
      return "";
    }
    for (const std::string& row : ExportRows("TAPES.DAT")) {
      if (row.find("Easter Sunrise") != std::string::npos) return row.substr(0, row.find(','));
    }
    return "";
  }

  bool ClickWord(const std::string& word) const {
    int row = 0, column = 0;
    if (!session_->Locate(word, row, column, 2)) return false;
    session_->Click(row, column + 1);
    return true;
  }

  std::unique_ptr<TmuxTerminal> session_;
};

TEST_F(E2eCalendar, KeysMoveTheDateAndEnterTypesItIntoTheField) {
  OpenOnApril1993();
  // Right: 6 April; Down: 13 April; PgDn: 13 May; Up: 6 May; Left: 5 May.
  session_->Keys({"Right", "Down", "PgDn"});
  ASSERT_TRUE(session_->WaitFor("May 1993")) << session_->Describe();
  session_->Keys({"Up", "Left", "Enter"});
  ASSERT_TRUE(session_->WaitForGone("May 1993")) << session_->Describe();
  EXPECT_TRUE(session_->WaitUntil([&] {
    return session_->TextAt(kDateRow, kDateColumn, 8) == " 5/05/93";
  })) << session_->Describe();
  EXPECT_EQ(SaveAndReadDate(), std::to_string(DayNumber(1993, 5, 5)));
}

TEST_F(E2eCalendar, EscapeClosesWithoutTypingAnything) {
  OpenOnApril1993();
  session_->Keys({"Right", "Right", "Escape"});
  ASSERT_TRUE(session_->WaitForGone("April 1993")) << session_->Describe();
  // The field still holds what was typed, and completes as typed.
  EXPECT_TRUE(session_->WaitFor("Enter the service date")) << session_->Describe();
  session_->Key("Enter");
  EXPECT_EQ(SaveAndReadDate(), std::to_string(DayNumber(1993, 4, 5)));
}

TEST_F(E2eCalendar, WordsMoveByMonthAndYearAndADoubleClickTakesADay) {
  OpenOnApril1993();
  ASSERT_TRUE(ClickWord("Next month")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("May 1993")) << session_->Describe();
  ASSERT_TRUE(ClickWord("next Year")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("May 1994")) << session_->Describe();
  ASSERT_TRUE(ClickWord("Last month")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("April 1994")) << session_->Describe();
  // 20 April 1994, clicked twice quickly.
  int row = 0, column = 0;
  ASSERT_TRUE(session_->Locate(" 20 ", row, column, 4)) << session_->Describe();
  session_->DoubleClick(row, column + 2);
  ASSERT_TRUE(session_->WaitForGone("April 1994")) << session_->Describe();
  EXPECT_EQ(SaveAndReadDate(), std::to_string(DayNumber(1994, 4, 20)));
}

TEST_F(E2eCalendar, PlusJumpsAheadByTheDaysTyped) {
  OpenOnApril1993();
  int row = 0, column = 0;
  ASSERT_TRUE(session_->Locate("next Year", row, column, 2)) << session_->Describe();
  int plus_row = row, plus_column = 0;
  for (int c = column; c <= 80; ++c) {
    if (session_->TextAt(row, c, 1) == "+") plus_column = c;
  }
  ASSERT_GT(plus_column, 0) << session_->Describe();
  session_->Click(plus_row, plus_column);
  ASSERT_TRUE(session_->WaitFor("ahead")) << session_->Describe();
  session_->Type("30");
  session_->Key("Enter");
  ASSERT_TRUE(session_->WaitForGone("ahead")) << session_->Describe();
  ASSERT_TRUE(session_->WaitFor("May 1993")) << session_->Describe();
  session_->Key("Enter");
  EXPECT_EQ(SaveAndReadDate(), std::to_string(DayNumber(1993, 5, 5)));
}

// Disabled: a click on the word "F9" while the tape form is open does not reach the form's
// global keys yet (it works on the main screen's table).
TEST_F(E2eCalendar, AClickOnF9FromTheDateFieldWorksAsTheKeyDoes) {
  OpenOnApril1993(true);
  session_->Keys({"Right", "Enter"});
  ASSERT_TRUE(session_->WaitForGone("April 1993")) << session_->Describe();
  EXPECT_EQ(SaveAndReadDate(), std::to_string(DayNumber(1993, 4, 6)));
}

TEST_F(E2eCalendar, AClickOnF9OpensItAtTodayOverTheMainScreen) {
  CreateSermoraFiles();
  SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  int year = 0, month = 0, day = 0;
  Today(year, month, day);
  session->Click(24, 3);
  ASSERT_TRUE(session->WaitFor(MonthName(month) + " " + std::to_string(year)))
      << session->Describe();
  EXPECT_TRUE(session->WaitFor("Su   Mo   Tu   We   Th   Fr   Sa")) << session->Describe();
  session->Key("Escape");
  ASSERT_TRUE(session->WaitForGone("Su   Mo   Tu")) << session->Describe();
  EXPECT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  EXPECT_EQ(ExportRows("TAPES.DAT").size(), 1u);
}

TEST_F(E2eCalendar, OnTheTapeListTheChosenDayMovesTheListAndOpensNoForm) {
  CreateSermoraFiles();
  int year = 0, month = 0, day = 0;
  Today(year, month, day);
  SeedTapes({{DayNumber(1993, 1, 5), "7:00pm", "Jones", "Watch Night", "", "", ""},
             {DayNumber(year, month, day), "10:30am", "Smith", "Todays Tape", "", "", ""}});
  auto session = StartSermora();
  ASSERT_TRUE(session->WaitFor("Todays Tape")) << session->Describe();  // the last, highlighted
  session->Key("Up");
  ASSERT_TRUE(session->WaitFor("Watch Night")) << session->Describe();
  session->Key("F9");
  ASSERT_TRUE(session->WaitFor(MonthName(month) + " " + std::to_string(year)))
      << session->Describe();
  session->Key("Enter");  // today, where it opened
  ASSERT_TRUE(session->WaitForGone("Su   Mo   Tu")) << session->Describe();
  // The list moved to today's tape, and the locator shows the day chosen.
  EXPECT_TRUE(session->WaitFor("Todays Tape")) << session->Describe();
  char shown[16];
  std::snprintf(shown, sizeof shown, "%02d/%02d/%02d", month, day, year % 100);
  EXPECT_TRUE(session->WaitFor(shown)) << session->Describe();
  // No form opened: Esc on the tape list ends the program (in a form it would only close it).
  session->Key("Escape");
  EXPECT_TRUE(session->WaitForProgramEnd()) << session->Describe();
  EXPECT_EQ(session->Screen().find("will be Changed"), std::string::npos);
}

}  // namespace
}  // namespace e2e
